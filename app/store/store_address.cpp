#include "store_address.h"

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

namespace velmor {

QString ServerAddress::shown() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString ServerAddress::connectOptions() const
{
    // A server that does not answer is said after ten seconds, not the
    // system's two minutes.
    return QStringLiteral("sslmode=%1;connect_timeout=10").arg(tlsMode);
}

QString ServerAddress::toUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    url.setUserName(user);
    url.setPassword(password);
    url.setQuery(QStringLiteral("sslmode=") + tlsMode);
    return url.toString(QUrl::FullyEncoded);
}

const QStringList &ServerAddress::tlsModes()
{
    static const QStringList modes
        = {QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
           QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

std::optional<ServerAddress> ServerAddress::fromUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid()
        || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres")))
        return std::nullopt;
    ServerAddress address;
    address.host = url.host();
    address.port = url.port(5432);
    address.database = url.path().mid(1);
    address.user = url.userName(QUrl::FullyDecoded);
    address.password = url.password(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("sslmode")))
        address.tlsMode = query.queryItemValue(QStringLiteral("sslmode"), QUrl::FullyDecoded);
    if (address.host.isEmpty() || address.database.isEmpty() || address.user.isEmpty()
        || address.database.contains(QLatin1Char('/')) || !tlsModes().contains(address.tlsMode))
        return std::nullopt;
    return address;
}

StoreAddress StoreAddress::file(const QString &path)
{
    StoreAddress address;
    address.filePath = path;
    return address;
}

StoreAddress StoreAddress::onServer(const ServerAddress &server)
{
    StoreAddress address;
    address.engine = StoreEngine::postgresql;
    address.server = server;
    return address;
}

QString StoreAddress::shown() const
{
    return isServer() ? server.shown() : QDir::toNativeSeparators(filePath);
}

} // namespace velmor
