#pragma once

#include "main.h"
#include "models.h"

#include <QString>

#include <optional>

namespace velmor {

// A client as typed in the client dialog or the picker's new client: `client`
// (keeping its id) holding the four texts, each trimmed at both ends. None
// while the trimmed name is empty: such a form stores nothing.
VELMOR_APP_EXPORT std::optional<Client> typedClient(Client client, const QString &name,
                                                    const QString &phone, const QString &email,
                                                    const QString &address);

} // namespace velmor
