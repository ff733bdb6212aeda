/*
 * Drives ClientsController against a fresh store and a FakeUi that answers dialogs, choices and
 * confirmations from queues filled beforehand. A test saves clients straight into the store, calls
 * reload() so that the list reads them, queues its answers, then acts on the controller. It then
 * compares the rows the model gives with the records AppDb holds and with the dialogs and messages
 * FakeUi recorded. Answers have to be queued before the gesture, since the dialog opens and closes
 * within it.
 */
#include "await.h"
#include "client_list_model.h"
#include "client_row.h"
#include "clients_screen.h"
#include "db.h"
#include "fake_ui.h"
#include "quote_fixtures.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace velmor;
using namespace velmor::test;

namespace {

// Saves straight through AppDb, so the list shows the client only once it reads the store again.
// The returned client carries the id the save filled in, which editing() compares and deleting()
// puts on a quote.
Client storedClient(const QString &name, const QString &phone = {}, const QString &email = {},
                    const QString &address = {})
{
    Client client {{}, name, phone, email, address};
    AppDb::instance().saveClient(client);
    return client;
}

// What the client dialog closes with on "Enregistrer": the texts as typed.
QVariantMap typed(const QString &name, const QString &phone = {}, const QString &email = {},
                  const QString &address = {})
{
    // The keys are also the names of the properties the dialog opens with, so editing() uses the
    // same kind of map for what it expects.
    return {{"name", name}, {"phone", phone}, {"email", email}, {"address", address}};
}

} // namespace

class TestClientsScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FreshStore> m_store;
    std::unique_ptr<FakeUi> m_ui;
    std::unique_ptr<ClientsController> m_list;

    // Reads the rows the model has loaded so far, not the whole store: beyond a hundred clients,
    // readToTheEnd() has to come first. Comparing the whole list checks the number of rows and
    // their order at once.
    QStringList column(int role) const
    {
        QStringList texts;
        ClientListModel *clients = m_list->clients();
        for (int row = 0; row < clients->rowCount(); ++row)
            texts << clients->data(clients->index(row), role).toString();
        return texts;
    }

    QList<Client> shown() const
    {
        QList<Client> clients;
        for (int row = 0; row < m_list->clients()->rowCount(); ++row)
            clients << m_list->clients()->clientAt(row);
        return clients;
    }

    // Asks for pages as a scrolling view does, until the model says there are none left. The {} is
    // the invalid parent index, which stands for the top level of a flat list.
    void readToTheEnd() const
    {
        ClientListModel *clients = m_list->clients();
        while (clients->canFetchMore({}))
            clients->fetchMore({});
    }

private slots:
    // Qt Test calls this before each data row, not just each function: search() can count exactly
    // four clients on each of its rows because the store is empty again.
    void init()
    {
        m_store = std::make_unique<FreshStore>();
        m_ui = std::make_unique<FakeUi>();
        m_list = std::make_unique<ClientsController>();
        m_list->setUi(m_ui.get());
    }

    void cleanup()
    {
        // The controller holds a bare pointer to the UI, so it goes first, while the UI and the
        // store still exist.
        m_list.reset();
        m_ui.reset();
        m_store.reset();
    }

    void row_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("phone and e-mail") << "Dupont SARL"
                                          << "06 12 34 56 78"
                                          << "contact@dupont.example"
                                          << "D"
                                          << "06 12 34 56 78 · contact@dupont.example";
        QTest::newRow("accented initial") << "élodie"
                                          << "0700"
                                          << ""
                                          << "É"
                                          << "0700";
        // Here the first letter is two code points, e and the combining acute U+0301. The initial
        // has to take both and upper-case the e; the first QChar alone would give a bare E.
        QTest::newRow("accent typed as a mark") << "e\u0301lodie"
                                                << ""
                                                << ""
                                                << "E\u0301"
                                                << "";
        // With one of the two texts empty, the subtitle is the other alone, without the middle dot
        // that joins them in the first row.
        QTest::newRow("e-mail only") << "Awa"
                                     << ""
                                     << "awa@example.com"
                                     << "A"
                                     << "awa@example.com";
        QTest::newRow("no name") << ""
                                 << "0811"
                                 << ""
                                 << "?"
                                 << "0811";
    }

    // Each row as drawn: the avatar's letter, the name and the subtitle.
    void row()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, initial);
        QFETCH(QString, subtitle);
        storedClient(name, phone, email);
        m_list->reload();
        QCOMPARE(column(ClientInitialRole), QStringList {initial});
        QCOMPARE(column(ClientNameRole), QStringList {name});
        QCOMPARE(column(ClientSubtitleRole), QStringList {subtitle});
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        // The order ignores case: sorted by code point, alain would come last, after the capitals.
        const QStringList everyone {"alain", "Bruno Kasa", "Mamadou Diallo", "Martin Électricité"};
        QTest::newRow("everyone, by name in any case") << "" << everyone;
        // Bruno Kasa is found by his phone text, which ends in "poste Mathieu"; the other two
        // match by name.
        QTest::newRow("name or phone")
            << "ma" << QStringList({"Bruno Kasa", "Mamadou Diallo", "Martin Électricité"});
        QTest::newRow("any case") << "MA"
                                  << QStringList(
                                         {"Bruno Kasa", "Mamadou Diallo", "Martin Électricité"});
        QTest::newRow("phone digits") << "06" << QStringList({"alain", "Martin Électricité"});
        QTest::newRow("phone with its blanks") << "07 22" << QStringList {"Mamadou Diallo"};
        QTest::newRow("blanks are searched as typed") << " d" << QStringList {"Mamadou Diallo"};
        QTest::newRow("nothing") << "xyz" << QStringList();
    }

    // Searched on the name or the phone as typed; clearing the search lists
    // everyone again.
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        // Saved in exactly the reverse of the expected order, so a list that kept the order of
        // insertion would fail.
        storedClient("Martin Électricité", "06 12 34 56 78");
        storedClient("Mamadou Diallo", "+225 07 22 33 44");
        storedClient("Bruno Kasa", "+243 81 000 00 00 poste Mathieu");
        storedClient("alain", "0611", "alain@example.com");
        // Attached before the first load, so that it checks each reset and row change against the
        // rules of Qt's item models and fails the test on a breach.
        QAbstractItemModelTester tester(m_list->clients());
        m_list->reload();
        m_list->setSearch(search);
        QCOMPARE(m_list->search(), search);
        QCOMPARE(column(ClientNameRole), names);
        m_list->setSearch("");
        QCOMPARE(column(ClientNameRole).size(), 4);
    }

    // Pages of a hundred clients in the list's order, read as the view asks
    // for more: a page may start between two clients of the same name (any
    // case) and among clients without a name, stored as NULL or as ''.
    void pagesAsThePersonScrolls()
    {
        // Plain SQL decides between NULL and an empty string in the name: even i gives NULL and
        // odd i '', 60 of each. One transaction holds all 250 insertions, so there is a single
        // commit.
        AppDb::instance().transaction([] {
            for (int i = 0; i < 120; ++i)
                AppDb::instance().execute("INSERT INTO clients (name) VALUES (?)",
                                          {i % 2 ? QVariant("") : QVariant()});
            // i / 2 gives two neighbours the same number: i = 2 is "Client 001" and i = 3 is
            // "client 001". After the 120 nameless rows, i = 80 and i = 81 land at rows 199 and
            // 200, so the second page ends between "Client 040" and "client 040". The first page
            // ends at row 99, among the nameless ones.
            for (int i = 1; i <= 130; ++i) {
                const QString name
                    = QString("%1lient %2").arg(i % 2 ? 'c' : 'C').arg(i / 2, 3, 10, QChar('0'));
                AppDb::instance().execute("INSERT INTO clients (name) VALUES (?)", {name});
            }
        });
        ClientListModel *clients = m_list->clients();
        QAbstractItemModelTester tester(clients);
        QSignalSpy resets(clients, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(clients, &QAbstractItemModel::rowsInserted);
        m_list->reload();
        QCOMPARE(clients->rowCount(), 100);
        QCOMPARE(resets.size(), 1);
        readToTheEnd();
        QCOMPARE(clients->rowCount(), 250);
        QCOMPARE(resets.size(), 1);
        // 100 rows, then 200, then 250: each further page arrives as an insertion. A reset would
        // make a view lose its place in the list.
        QCOMPARE(inserted.size(), 2);

        const QList<Client> rows = shown();
        QCOMPARE(rows, AppDb::instance().clients());
        QSet<qint64> ids;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            // The order expected is the lower-cased name, then the id. NULL and '' both come out
            // as an empty name, so the nameless clients follow their ids, the two kinds mixed. The
            // strict < also rules out a client listed twice.
            const auto key
                = [](const Client &client) { return std::pair(client.name.toLower(), *client.id); };
            QVERIFY2(key(rows[i - 1]) < key(rows[i]), qPrintable(QString::number(i)));
            ids << *rows[i].id;
        }
        // The loop starts at 1 to compare each row with the one before it, so the first id is not
        // collected: 250 - 1.
        QCOMPARE(ids.size(), 249);
        QCOMPARE(rows[120].name, "client 000");
        QCOMPARE(rows[121].name, "Client 001");
        QCOMPARE(rows[122].name, "client 001");
    }

    // A list that cannot be read keeps the rows it showed.
    void aFailedQueryKeepsTheRows()
    {
        storedClient("Awa");
        m_list->reload();
        QVERIFY(m_list->isReady());
        // Makes the query run by setSearch() fail. A model cleared on failure would then show no
        // row instead of one.
        AppDb::instance().execute("DROP TABLE clients");
        m_list->setSearch("a");
        QVERIFY(m_list->isReady());
        QCOMPARE(shown().size(), 1);
    }

    void editing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QList<Client>>("stored"); // ids left out

        // The same client that editing() stores first; the two have to be changed together.
        const Client before {{}, "Dupont", "0612", "", "Goma"};
        QTest::newRow("new, trimmed")
            << false
            << QVariant(typed("  Dupont SARL ", " 06 12 ", " contact@dupont.example\t",
                              " 12, avenue du Lac\n "))
            << QList<Client> {
                   before,
                   {{}, "Dupont SARL", "06 12", "contact@dupont.example", "12, avenue du Lac"}};
        QTest::newRow("new, blank name")
            << false << QVariant(typed("   ", "0612")) << QList<Client> {before};
        QTest::newRow("new, dismissed") << false << QVariant() << QList<Client> {before};
        QTest::newRow("renamed, trimmed")
            << true << QVariant(typed(" Dupont SARL ", "0612", "", "Goma"))
            << QList<Client> {{{}, "Dupont SARL", "0612", "", "Goma"}};
        // Nothing of the answer is kept when the name is blank: the phone stays 0612, not 0999.
        QTest::newRow("renamed to blanks")
            << true << QVariant(typed(" ", "0999")) << QList<Client> {before};
        // Only the name is required: a phone of one blank is trimmed to nothing and replaces the
        // stored 0612.
        QTest::newRow("emptied fields") << true << QVariant(typed("Dupont", " ", "", ""))
                                        << QList<Client> {{{}, "Dupont", "", "", ""}};
    }

    // The client dialog: its title and texts, and what "Enregistrer" stores.
    void editing()
    {
        QFETCH(bool, existing);
        QFETCH(QVariant, answer);
        QFETCH(QList<Client>, stored);
        const Client dupont = storedClient("Dupont", "0612", "", "Goma");
        m_list->reload();
        // The checks start right after the click, without waiting: they rely on the queued answer
        // letting the whole flow finish inside it.
        m_ui->openAnswers["ClientDialog"] << answer;
        if (existing)
            m_list->rowClicked(0);
        else
            m_list->newClientClicked();

        QCOMPARE(m_ui->opened.size(), 1);
        QCOMPARE(m_ui->opened[0].component, "ClientDialog");
        const QVariantMap given = m_ui->opened[0].properties;
        const QVariantMap expected = existing ? typed("Dupont", "0612", "", "Goma") : typed("");
        QCOMPARE(given.value("title").toString(),
                 existing ? "Modifier le client" : "Nouveau client");
        for (const QString &key : expected.keys())
            QCOMPARE(given.value(key).toString(), expected.value(key).toString());

        QList<Client> found = AppDb::instance().clients();
        // Checked before the ids are dropped below. The client stays first in each case: "Dupont"
        // sorts before "Dupont SARL", and renaming keeps the id.
        QCOMPARE(found.first().id, dupont.id);
        for (Client &client : found)
            client.id.reset();
        QCOMPARE(found, stored);
        // No reload() is called after the edit, so the list has to have refreshed itself.
        QCOMPARE(column(ClientNameRole).size(), stored.size());
        QCOMPARE(column(ClientNameRole).first(), stored.first().name);
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void changedElsewhereWhileOpen_data()
    {
        QTest::addColumn<bool>("deletedElsewhere");
        QTest::addColumn<int>("choice"); // 0: the stored version, 1: mine as a new client
        QTest::addColumn<QStringList>("names");
        QTest::newRow("changed, stored version shown")
            << false << 0 << QStringList {"Dupont Frères"};
        QTest::newRow("changed, mine kept as a copy")
            << false << 1 << QStringList {"Dupont Frères", "Dupont SARL"};
        QTest::newRow("deleted, mine kept as a copy") << true << 1 << QStringList {"Dupont SARL"};
    }

    // Another workstation saves or deletes the client while its dialog is
    // open here: the save is refused, nothing typed overwrites the other's,
    // and the person chooses the stored version (the dialog opens again on
    // it) or keeps theirs as a new client.
    void changedElsewhereWhileOpen()
    {
        QFETCH(bool, deletedElsewhere);
        QFETCH(int, choice);
        QFETCH(QStringList, names);
        storedClient("Dupont", "0612");
        m_list->reload();
        m_ui->whileOpen = [&](const QString &) {
            m_ui->whileOpen = nullptr;
            AppDb &elsewhere = AppDb::instance();
            Client other = elsewhere.clients().first();
            if (deletedElsewhere) {
                elsewhere.deleteClient(*other.id);
                return;
            }
            // Read just before saving, so this save is accepted and moves the revision on. The
            // dialog here was opened on the earlier one, which makes its own save stale.
            qint64 revision = elsewhere.revision("clients", *other.id);
            other.name = "Dupont Frères";
            elsewhere.saveClient(other, &revision);
        };
        m_ui->openAnswers["ClientDialog"] << QVariant(typed("Dupont SARL", "0612"));
        m_ui->chooseAnswers << choice;
        // Calls edit() itself rather than rowClicked(), because the test can wait on what it
        // returns.
        test::await(m_list->edit(m_list->clients()->clientAt(0)));

        QTRY_COMPARE(m_ui->sheets.size(), 1);
        QTRY_COMPARE(storedClientNames(), names);
        if (choice == 0) {
            QTRY_COMPARE(m_ui->opened.size(), 2);
            QCOMPARE(m_ui->opened[1].properties.value("name").toString(), "Dupont Frères");
        }
        QTRY_COMPARE(column(ClientNameRole), names);
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("confirmed") << true << QStringList {"Mamadou Diallo"};
        QTest::newRow("refused") << false << QStringList({"Awa Traoré", "Mamadou Diallo"});
    }

    // Deleting asks first; a quote made for the client keeps its copy.
    void deleting()
    {
        QFETCH(bool, confirmed);
        QFETCH(QStringList, names);
        const Client awa = storedClient("Awa Traoré", "0700");
        storedClient("Mamadou Diallo");
        Quote quote = storedQuote("DEV-2026-0001", {}, "Awa Traoré");
        // Ties the quote to the client by id, besides the copied name and phone, so that the
        // deletion has a link to act on.
        quote.clientId = awa.id;
        quote.clientPhone = awa.phone;
        AppDb::instance().saveQuote(quote);
        m_list->reload();
        m_ui->confirmAnswers << confirmed;
        m_list->deleteClicked(0);

        QCOMPARE(m_ui->confirmations, QStringList {"Supprimer Awa Traoré ?"});
        QCOMPARE(m_ui->confirmButtons, QStringList {"Supprimer"});
        QCOMPARE(column(ClientNameRole), names);
        QCOMPARE(AppDb::instance().clients().size(), names.size());
        QCOMPARE(AppDb::instance().quote(*quote.id), quote);
    }

    void storeRefusals_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("row"); // -1: a new client
        QTest::addColumn<bool>("deleting");
        QTest::newRow("new client") << "INSERT" << -1 << false;
        QTest::newRow("changed client") << "UPDATE" << 0 << false;
        QTest::newRow("deleted client") << "DELETE" << 0 << true;
    }

    // A store that refuses a change: its reason in a message, the list as it
    // was, and nothing reaches the event loop.
    void storeRefusals()
    {
        QFETCH(QString, event);
        QFETCH(int, row);
        QFETCH(bool, deleting);
        storedClient("Awa Traoré", "0700");
        // Created after the first client is saved, or the INSERT case would refuse that one too.
        // RAISE(ABORT) makes SQLite undo the statement and give the text as its error, which is
        // the message expected below.
        AppDb::instance().execute(QString("CREATE TRIGGER refuse BEFORE %1 ON clients BEGIN "
                                          "SELECT RAISE(ABORT, 'le fichier est en lecture seule'); "
                                          "END")
                                      .arg(event));
        m_list->reload();
        m_ui->openAnswers["ClientDialog"] << QVariant(typed("Awa Traoré SARL", "0700"));
        m_ui->confirmAnswers << true;
        // A Client() without an id makes edit() insert, which sets off the INSERT trigger; row 0
        // gives the stored client and so an UPDATE.
        if (deleting)
            test::await(m_list->remove(m_list->clients()->clientAt(row)));
        else
            test::await(m_list->edit(row < 0 ? Client() : m_list->clients()->clientAt(row)));

        QCOMPARE(m_ui->toasts, QStringList {"le fichier est en lecture seule"});
        QCOMPARE(column(ClientNameRole), QStringList {"Awa Traoré"});
        QCOMPARE(AppDb::instance().clients().size(), 1);
        QCOMPARE(AppDb::instance().clients().first().name, "Awa Traoré");
    }
};

VELMOR_TEST_MAIN(TestClientsScreen)
#include "test_clients_screen.moc"
