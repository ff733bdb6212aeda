#include "client_row.h"

#include "format.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace velmor {

QString clientInitial(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // The first character as the person sees it: an accent typed as a mark of
    // its own, or a letter beyond the basic plane, stays with its letter.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    return name.left(characters.toNextBoundary()).toUpper();
}

QString clientSubtitle(const Client &client)
{
    QStringList parts {client.phone, client.email};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString clientOwedText(const QList<Receivable> &owed)
{
    QStringList sums;
    for (const Receivable &receivable : owed)
        sums << money(receivable.owed, receivable.currency);
    if (sums.isEmpty())
        return {};
    return QStringLiteral("Doit ") + sums.join(QStringLiteral(" · "));
}

QVariant clientRoleData(const Client &client, int role)
{
    switch (role) {
    case ClientNameRole:
        return client.name;
    case ClientInitialRole:
        return clientInitial(client.name);
    case ClientSubtitleRole:
        return clientSubtitle(client);
    case ClientOwedRole:
        return QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> clientRoleNames()
{
    return {{ClientNameRole, "name"},
            {ClientInitialRole, "initial"},
            {ClientSubtitleRole, "subtitle"},
            {ClientOwedRole, "owed"}};
}

} // namespace velmor
