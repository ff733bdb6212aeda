#pragma once

#include "invoice_db.h"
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
    // What the client owes ("Doit 1 276,00 USD"); empty when nothing, and in
    // the lists that do not read it.
    ClientOwedRole,
};

// The avatar's letter: the name's first character in upper case, or "?" for a
// client without a name.
VELMOR_APP_EXPORT QString clientInitial(const QString &name);
// The phone and the e-mail joined by " · ", leaving out an empty one.
VELMOR_APP_EXPORT QString clientSubtitle(const Client &client);

// "Doit 1 276,00 USD", one sum per currency ("Doit 1 276,00 USD · 50 000 CDF");
// empty when nothing is owed.
VELMOR_APP_EXPORT QString clientOwedText(const QList<Receivable> &owed);

VELMOR_APP_EXPORT QVariant clientRoleData(const Client &client, int role);
VELMOR_APP_EXPORT QHash<int, QByteArray> clientRoleNames();

} // namespace velmor
