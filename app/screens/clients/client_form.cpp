#include "client_form.h"

namespace velmor {

std::optional<Client> typedClient(Client client, const QString &name, const QString &phone,
                                  const QString &email, const QString &address)
{
    if (name.trimmed().isEmpty())
        return std::nullopt;
    client.name = name.trimmed();
    client.phone = phone.trimmed();
    client.email = email.trimmed();
    client.address = address.trimmed();
    return client;
}

} // namespace velmor
