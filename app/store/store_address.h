#pragma once

#include "main.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmor {

// The two engines the store runs on: the file on this computer (SQLite, the
// default) or a database on a server the firm shares (PostgreSQL).
enum class StoreEngine { sqlite, postgresql };

// A PostgreSQL database and how to reach it. `tlsMode` is libpq's sslmode:
// "disable", "prefer", "require", "verify-ca" or "verify-full". An address
// that names none checks the server's certificate and name (verify-full):
// with a weaker mode, a machine posing as the server can read the password.
struct VELMOR_APP_EXPORT ServerAddress
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString tlsMode = QStringLiteral("verify-full");

    // "user@host:port/database", never the password: for messages and titles.
    QString shown() const;
    // What the driver needs besides the host, port, names and password.
    QString connectOptions() const;

    // The address written as a URL, the form an administrator gives in one
    // environment variable: postgresql://user:password@host:port/database?sslmode=verify-full
    // (port, password and sslmode may be left out). None when it is not one.
    static std::optional<ServerAddress> fromUrl(const QString &url);
    // The address as fromUrl reads it, password included: for handing it to
    // another process, never for showing.
    QString toUrl() const;
    // The modes libpq knows, in the order of the settings page.
    static const QStringList &tlsModes();

    bool operator==(const ServerAddress &) const = default;
};

// Where the store lives: a file, or a database on a server.
struct VELMOR_APP_EXPORT StoreAddress
{
    StoreEngine engine = StoreEngine::sqlite;
    QString filePath; // the file's, for SQLite
    ServerAddress server; // for PostgreSQL

    static StoreAddress file(const QString &path);
    static StoreAddress onServer(const ServerAddress &server);

    bool isServer() const { return engine == StoreEngine::postgresql; }
    // The file's path or the server's address, for messages.
    QString shown() const;
};

} // namespace velmor
