#include "client_row.h"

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

QVariant clientRoleData(const Client &client, int role)
{
    switch (role) {
    case ClientNameRole:
        return client.name;
    case ClientInitialRole:
        return clientInitial(client.name);
    case ClientSubtitleRole:
        return clientSubtitle(client);
    default:
        return {};
    }
}

QHash<int, QByteArray> clientRoleNames()
{
    return {
        {ClientNameRole, "name"}, {ClientInitialRole, "initial"}, {ClientSubtitleRole, "subtitle"}};
}

} // namespace velmor
