#pragma once

#include "main.h"
#include "store_address.h"

#include <QString>

namespace velmor {

// Which store this workstation opens. It is kept on the workstation, in the
// file "poste.ini" of the data folder, never in the store it chooses: the
// engine and the server's address. The password is not there either: the
// system's keychain keeps it (serverPassword). An administrator may set it all
// at once with the environment variable VELMOR_DATABASE, a URL such as
// postgresql://user:password@host:5432/database?sslmode=verify-full, which
// then wins over the settings page's choice.
struct VELMOR_APP_EXPORT StoreChoice
{
    StoreEngine engine = StoreEngine::sqlite;
    // The password is empty unless the environment gave it.
    ServerAddress server;
    bool fromEnvironment = false;

    static constexpr const char *environmentVariable = "VELMOR_DATABASE";

    // The environment's choice, else the one saved in `folder`, else the file.
    // Throws DbError when the environment variable is set but is not a
    // server's address.
    static StoreChoice read(const QString &folder);
    // Keeps the choice in `folder` for the next start, without the password.
    // Throws DbError when it cannot be written.
    void save(const QString &folder) const;

    // The data folder of this run, where its choice is kept: set at start.
    static QString dataFolder();
    static void setDataFolder(const QString &folder);
};

// The password of `server`'s user as the system's keychain keeps it; empty
// when it keeps none or no keychain answers.
VELMOR_APP_EXPORT QString keptPassword(const ServerAddress &server);
// Gives the keychain `server`'s password (its `password`); false when no
// keychain answers, and the password is then kept nowhere.
VELMOR_APP_EXPORT bool keepPassword(const ServerAddress &server);

} // namespace velmor
