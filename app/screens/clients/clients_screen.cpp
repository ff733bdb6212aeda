#include "clients_screen.h"

#include "client_form.h"
#include "db.h"

namespace velmor {

ClientsController::ClientsController(QObject *parent)
    : QObject(parent)
    , m_clients(this)
{
    connect(&m_clients, &ClientListModel::readyChanged, this, &ClientsController::readyChanged);
    m_clients.followTables({QStringLiteral("clients"), QStringLiteral("invoices"),
                            QStringLiteral("payments"), QStringLiteral("credit_notes")});
}

void ClientsController::setUi(Ui *ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
}

void ClientsController::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit searchChanged();
    reload();
}

void ClientsController::reload()
{
    m_clients.load(m_search);
}

QCoro::Task<> ClientsController::edit(Client client)
{
    const QString title
        = client.id ? QStringLiteral("Modifier le client") : QStringLiteral("Nouveau client");
    const QVariantMap fields {{QStringLiteral("title"), title},
                              {QStringLiteral("name"), client.name},
                              {QStringLiteral("phone"), client.phone},
                              {QStringLiteral("email"), client.email},
                              {QStringLiteral("address"), client.address}};
    QPointer self(this);
    const QVariantMap typed = (co_await m_ui->open(QStringLiteral("ClientDialog"), fields)).toMap();
    if (!self)
        co_return;
    emit dialogClosed();
    const auto text = [&](const char *key) { return typed.value(QLatin1String(key)).toString(); };
    // Dismissed, or closed with a blank name: nothing is stored.
    std::optional<Client> edited
        = typedClient(client, text("name"), text("phone"), text("email"), text("address"));
    if (edited)
        store([&] { AppDb::instance().saveClient(*edited); });
}

QCoro::Task<> ClientsController::remove(Client client)
{
    QPointer self(this);
    const QString question = QStringLiteral("Supprimer ") + client.name + QStringLiteral(" ?");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Supprimer"));
    if (!self)
        co_return;
    emit dialogClosed();
    if (confirmed)
        store([&] { AppDb::instance().deleteClient(*client.id); });
}

void ClientsController::store(const std::function<void()> &change)
{
    try {
        change();
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        return;
    }
    reload();
}

void ClientsController::newClientClicked()
{
    edit(Client());
}

void ClientsController::rowClicked(int row)
{
    edit(m_clients.clientAt(row));
}

void ClientsController::deleteClicked(int row)
{
    remove(m_clients.clientAt(row));
}

} // namespace velmor
