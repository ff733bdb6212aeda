/*
 * Turns the gestures of the client page into dialogs, writes to the store and reloads of the list.
 * A gesture starts a coroutine working on its own copy of a Client: it awaits the person's answer,
 * checks through a QPointer that the controller still exists, and only then writes through AppDb.
 * An edit carries the revision read before the dialog opened, which lets a change made elsewhere
 * in the meantime be noticed. setUi() has to come before the first gesture.
 */
#include "clients_screen.h"

#include "client_form.h"
#include "db.h"
#include "stale_record.h"

namespace velmor {

namespace {

const QString clientsTable = QStringLiteral("clients");

} // namespace

ClientsController::ClientsController(QObject *parent)
    : QObject(parent)
    , m_clients(this)
{
    connect(&m_clients, &ClientListModel::readyChanged, this, &ClientsController::readyChanged);
    // What a client owes moves with invoices, payments and credit notes, so the list follows those
    // tables as well as its own.
    m_clients.followTables({clientsTable, QStringLiteral("invoices"), QStringLiteral("payments"),
                            QStringLiteral("credit_notes")});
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
    qint64 revision = 0;
    if (!readForEditing(*m_ui, clientsTable, client, revision)) {
        reload();
        co_return;
    }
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
    if (!edited)
        co_return;
    // Without its id the copy is stored as a new client and the existing one stays as it is. The
    // edited client is captured by value, so this does not depend on the coroutine's frame when
    // the person takes time to choose.
    const auto saveAsCopy = [this, copy = *edited]() mutable {
        copy.id.reset();
        if (store([&] { AppDb::instance().saveClient(copy); }))
            m_ui->toast(QStringLiteral("Votre version est enregistrée comme nouveau client."));
    };
    if (saveEdited(
            *m_ui, *this, [&] { AppDb::instance().saveClient(*edited, &revision); },
            [this, client] {
                // Shows the stored version: edit() reads the client again, so the dialog reopens
                // on fresh values and a fresh revision.
                reload();
                edit(client);
            },
            saveAsCopy))
        reload();
}

QCoro::Task<> ClientsController::remove(Client client)
{
    QPointer self(this);
    const QString question = QStringLiteral("Supprimer ") + client.name + QStringLiteral(" ?");
    const bool confirmed = co_await m_ui->confirm(question, QStringLiteral("Supprimer"));
    if (!self)
        co_return;
    // Sent for a refusal as well as a confirmation, since the question is gone either way.
    emit dialogClosed();
    if (confirmed)
        store([&] { AppDb::instance().deleteClient(*client.id); });
}

bool ClientsController::store(const std::function<void()> &change)
{
    try {
        change();
    } catch (const DbError &error) {
        m_ui->toast(refusalReason(error));
        // The list is left as it was, and false keeps saveAsCopy from announcing a client that was
        // not stored.
        return false;
    }
    reload();
    return true;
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
