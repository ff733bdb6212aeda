#pragma once

#include "main.h"
#include "product_search.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmor {

// The product picker: the whole catalogue, narrowed by a category and a search
// text, from which several articles are ticked at once. The ticks survive any
// change of the category or the search, and keep the order they were made in.
class VELMOR_APP_EXPORT ProductPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // "" for every category.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QStringList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY selectionChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SubtitleRole,
        PriceRole, // the article's own price and unit, unconverted
        SelectedRole,
    };

    explicit ProductPickerModel(QObject *parent = nullptr);

    // Starts reading the catalogue and its categories on a worker thread;
    // the articles show once they have arrived (loaded).
    Q_INVOKABLE void load();
    bool isLoaded() const { return m_loaded; }

    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString category() const { return m_category; }
    void setCategory(const QString &category);
    QStringList categories() const { return m_categories; }
    int selectedCount() const { return int(m_selection.size()); }
    QString addLabel() const;

    // Ticks the article on `row`, or unticks it; a row not shown (-1) is ignored.
    Q_INVOKABLE void toggle(int row);
    // The ticked articles in the order they were ticked (a QList<Product>).
    Q_INVOKABLE QVariant result() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void searchChanged();
    void categoryChanged();
    void categoriesChanged();
    void countChanged();
    void selectionChanged();
    void loaded();

private:
    QCoro::Task<> read();
    void filter();

    ProductCatalog m_catalog;
    QStringList m_categories;
    QString m_search;
    QString m_category;
    QList<qsizetype> m_visible; // indexes into the catalogue, in its order
    QList<qsizetype> m_selection; // in the order ticked
    bool m_loaded = false;
};

} // namespace velmor
