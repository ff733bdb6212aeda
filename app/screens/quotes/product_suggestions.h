#pragma once

#include "forms.h"
#include "main.h"
#include "product_search.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace velmor {

// The articles offered under a line's designation while it is typed: the first
// eight of the catalogue, in catalogue order, whose name or reference holds the
// typed text (two characters at least). One list serves every line: only the
// line being typed into shows it.
class VELMOR_APP_EXPORT ProductSuggestions : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by QuoteEditController")
    // The line whose designation the suggestions are for; -1 for none.
    Q_PROPERTY(int line READ line NOTIFY lineChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    static constexpr int limit = 8;
    static constexpr int minimumLength = 2;

    enum Role {
        NameRole = ProductNameRole,
        SubtitleRole = ProductSubtitleRole,
        PriceRole = ProductPriceRole,
        MakerRole = ProductMakerRole,
    };

    // `price` gives the text of an article's price in the quote's currency.
    ProductSuggestions(const ProductCatalog &catalog, std::function<QString(const Product &)> price,
                       QObject *parent = nullptr);

    int line() const { return m_line; }
    // The suggestions for `text` typed in the designation of `line`.
    void search(int line, const QString &text);
    // Searches the last text again, for the same line, once the catalogue has
    // changed: the articles arrive a moment after the editor opens, and what
    // was typed meanwhile is then answered.
    void refresh();
    Q_INVOKABLE void clear();
    const Product &productAt(int index) const { return m_catalog.at(m_matches.at(index)); }
    // The prices after a change of the quote's currency.
    void refreshPrices();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void lineChanged();
    void countChanged();

private:
    void show(int line, QList<qsizetype> matches);

    const ProductCatalog &m_catalog;
    std::function<QString(const Product &)> m_price;
    int m_line = -1;
    QString m_text; // as typed in that line
    QList<qsizetype> m_matches; // indexes into the catalogue
};

} // namespace velmor
