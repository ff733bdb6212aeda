/*
 * Decides when typed client texts can be kept, with one blank test shared by the stored result and
 * the mark under the name field.
 */
#include "client_form.h"

namespace velmor {

namespace {

bool blankName(const QString &name)
{
    return name.trimmed().isEmpty();
}

} // namespace

std::optional<Client> typedClient(Client client, const QString &name, const QString &phone,
                                  const QString &email, const QString &address)
{
    if (blankName(name))
        return std::nullopt;
    client.name = name.trimmed();
    client.phone = phone.trimmed();
    client.email = email.trimmed();
    client.address = address.trimmed();
    return client;
}

void ClientForm::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit changed();
}

QString ClientForm::nameError() const
{
    return m_saveAsked && blankName(m_name) ? QStringLiteral("Nom obligatoire") : QString();
}

bool ClientForm::accept()
{
    m_saveAsked = true;
    // Emitted at each call, after the flag is set, so nameError is read again even though the name
    // is unchanged.
    emit changed();
    return !blankName(m_name);
}

} // namespace velmor
