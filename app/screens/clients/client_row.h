#pragma once

#include "main.h"
#include "models.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>

namespace velmor {

// The roles of every list of clients, as ClientRow.qml draws them: the client
// list and the quote editor's client picker show a client alike.
enum ClientRole {
    ClientNameRole = Qt::UserRole + 1,
    ClientInitialRole,
    ClientSubtitleRole,
};

// The avatar's letter: the name's first character in upper case, or "?" for a
// client without a name.
VELMOR_APP_EXPORT QString clientInitial(const QString &name);
// The phone and the e-mail joined by " · ", leaving out an empty one.
VELMOR_APP_EXPORT QString clientSubtitle(const Client &client);

VELMOR_APP_EXPORT QVariant clientRoleData(const Client &client, int role);
VELMOR_APP_EXPORT QHash<int, QByteArray> clientRoleNames();

} // namespace velmor
