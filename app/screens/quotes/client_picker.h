#pragma once

#include "main.h"
#include "models.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmor {

// The client picker of the quote editor: the clients it was given, narrowed
// by their name, and the making of a new client. Its answers are Client
// values (in QVariants) that the editor stores and copies into the quote.
// Roles as in client_row.h.
class VELMOR_APP_EXPORT ClientPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // A QList<Client>, in the order to show.
    Q_PROPERTY(QVariant clients READ clients WRITE setClients NOTIFY clientsChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    explicit ClientPickerModel(QObject *parent = nullptr);

    QVariant clients() const { return QVariant::fromValue(m_clients); }
    void setClients(const QVariant &clients);
    QString search() const { return m_search; }
    void setSearch(const QString &search);

    // The client shown on `row`; nothing (an invalid QVariant) for a row not
    // shown, such as the current row -1 after a search.
    Q_INVOKABLE QVariant clientAt(int row) const;
    // A new client from the four texts, trimmed; nothing (an invalid QVariant)
    // while the name is blank.
    Q_INVOKABLE QVariant newClient(const QString &name, const QString &phone, const QString &email,
                                   const QString &address) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void clientsChanged();
    void searchChanged();
    void countChanged();

private:
    void filter();

    QList<Client> m_clients;
    QStringList m_foldedNames; // of m_clients, folded once for the searches
    QString m_search;
    QList<qsizetype> m_visible;
};

} // namespace velmor
