/*
 * Runs imports and downloads from start to end against scripted surroundings: queued answers for
 * the file picker and the confirmation, and a local HTTP server for the catalogue. The tests queue
 * the answers first, then start the work on the controller or on the sync service, wait for its
 * coroutine or poll, and compare the toasts, the stored articles and the list. Whether a download
 * runs is known to all sync services together, while the spinner belongs to the page that asked. A
 * test that starts a download therefore sees it through to its end before it returns.
 */
#include "await.h"
#include "catalog_import.h"
#include "catalog_screen_fixture.h"
#include "db.h"
#include "forms.h"
#include "local_http_server.h"
#include "settings.h"
#include "sync_service.h"
#include "test_main.h"
#include "workbook.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <qcorotask.h>

using namespace velmor;
using namespace velmor::test;

namespace {

// What the import says of `file` when it cannot read it.
QString unreadableReason(const PickedFile &file)
{
    // Asks the parser itself, so that the expected toast follows its wording instead of repeating
    // it.
    try {
        CatalogImport::parse(file.bytes, file.name, "USD");
    } catch (const CatalogImportError &error) {
        return QString::fromUtf8(error.what());
    }
    // Reached when the file could be read after all. The empty reason would make the expected
    // message end in "()", which importing() rejects.
    return {};
}

// Expected when no server answers; the text promises that the articles already stored remain,
// which downloading() checks next to it.
const QString noConnection = "Pas de connexion. Le dernier catalogue téléchargé reste utilisé.";

} // namespace

// Articles by the hundred on the catalogue page: a file of the person's
// own imported, and the maker's catalogue downloaded, on request or at
// start-up, with the status line that dates it.
class TestCatalogUpdates : public CatalogScreenTestCase
{
    Q_OBJECT

private slots:
    // The import is stored in one transaction: an article the store refuses
    // leaves out those before it too.
    void aRefusedImportStoresNothing()
    {
        // RAISE(ABORT) undoes only the statement that failed. Abri is inserted before Robinet and
        // would stay in the table if each article were stored on its own, so the empty table at
        // the end proves that the whole import was rolled back.
        AppDb::instance().execute("CREATE TRIGGER refuse BEFORE INSERT ON products "
                                  "WHEN NEW.name = 'Robinet' BEGIN SELECT RAISE(ABORT, 'disque "
                                  "plein'); END");
        m_ui->fileAnswers << QList<PickedFile> {
            {"articles.csv", csv({"Désignation;Prix", "Abri;5", "Robinet;7", "Tuile;1"})}};
        m_ui->confirmAnswers << true;
        test::await(m_catalog->importCatalog());
        // The text given by the trigger reaches the person as it is, and no message of success
        // follows.
        QCOMPARE(m_ui->toasts, QStringList {"disque plein"});
        QVERIFY(AppDb::instance().products().isEmpty());
    }

    // From the file picked to the articles stored: what the person is told
    // at each step, and what is stored.
    void importing_data()
    {
        QTest::addColumn<QList<PickedFile>>("picked");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("stored");
        // The price 7,5 is written with a decimal comma, which is possible because the semicolon
        // separates the columns.
        const PickedFile twoArticles {
            "mes articles.csv", csv({"Désignation;Prix;Unité", "Robinet;7,5;pce", "Tube;2;m"})};
        const QStringList question {
            "2 produits trouvés dans « mes articles.csv » (2 lignes lues).\n\nIls seront ajoutés "
            "à « Mes articles » (les articles identiques sont mis à jour)."};
        // The imported articles have no category and so come before Prise, which has one; the
        // order in the file plays no part.
        QTest::newRow("confirmed")
            << QList<PickedFile> {twoArticles} << true << question
            << QStringList {"2 produits importés."} << QStringList({"Robinet", "Tube", "Prise"});
        QTest::newRow("cancelled") << QList<PickedFile> {twoArticles} << false << question
                                   << QStringList() << QStringList {"Prise"};
        // The blank line is not counted at all, whereas the row with a price and no name is: three
        // rows read, one left out, two found.
        const PickedFile oneLeftOut {"tarif.csv",
                                     csv({"Désignation;Prix", "Robinet;7", ";5", "", "Tube;2"})};
        QTest::newRow("one row left out")
            << QList<PickedFile> {oneLeftOut} << true
            << QStringList {"2 produits trouvés dans « tarif.csv » (3 lignes lues, 1 ligne "
                            "ignorée : désignation vide).\n\nIls seront ajoutés à « Mes articles » "
                            "(les articles identiques sont mis à jour)."}
            << QStringList {"2 produits importés."} << QStringList({"Robinet", "Tube", "Prise"});
        // A name made of spaces counts as empty, and a row with nothing but separators is passed
        // over like a blank line. Of the five rows four are read, three of them are left out, and
        // Tube remains. The singular forms of the question and the toast are covered here as well.
        const PickedFile threeLeftOut {
            "tarif.csv", csv({"Désignation;Prix", ";5", "Tube;2", " ;3", ";;", "  ;4"})};
        QTest::newRow("one article, rows left out")
            << QList<PickedFile> {threeLeftOut} << true
            << QStringList {"1 produit trouvé dans « tarif.csv » (4 lignes lues, 3 lignes "
                            "ignorées : désignation vide).\n\nIl sera ajouté à « Mes articles » "
                            "(les articles identiques sont mis à jour)."}
            << QStringList {"1 produit importé."} << QStringList({"Tube", "Prise"});
        // An empty list is the answer of a person who closes the picker. It ends the import
        // without a question or a message.
        QTest::newRow("nothing picked") << QList<PickedFile>() << true << QStringList()
                                        << QStringList() << QStringList {"Prise"};
        // With its only row left out the file has nothing to store, so the explanation replaces
        // the question.
        const PickedFile noArticle {"vide.csv", csv({"Désignation;Prix", ";5"})};
        QTest::newRow("no article")
            << QList<PickedFile> {noArticle} << true << QStringList()
            << QStringList {"Aucun produit trouvé. La 1re ligne doit contenir : Désignation, "
                            "Référence, Catégorie, Unité, Prix, Devise."}
            << QStringList {"Prise"};
        // One row above the limit of 100 000. The file is refused as a whole, before any question,
        // and not cut off at the limit.
        const PickedFile tooMany {"tarif.csv",
                                  "Désignation\n" + QByteArray("Tube\n").repeated(100'001)};
        QTest::newRow("too many articles")
            << QList<PickedFile> {tooMany} << true << QStringList()
            << QStringList {"Le fichier dépasse 100 000 articles."} << QStringList {"Prise"};
        // The content is plain CSV under a workbook's name. It is refused because the reader goes
        // by the name and does not fall back to reading text.
        const PickedFile notAWorkbook {"catalogue.xlsx", "Désignation;Prix\r\nRobinet;7"};
        QTest::newRow("unreadable")
            << QList<PickedFile> {notAWorkbook} << true << QStringList()
            << QStringList {"Fichier illisible. Enregistrez-le en Excel (.xlsx) ou CSV. ("
                            + unreadableReason(notAWorkbook) + ")"}
            << QStringList {"Prise"};
    }

    void importing()
    {
        QFETCH(QList<PickedFile>, picked);
        QFETCH(bool, confirmed);
        QFETCH(QStringList, questions);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, stored);
        // Guards the table itself: the "unreadable" row must carry a real reason. value(0) gives
        // an empty string when no message is expected, so the other rows pass.
        QVERIFY(!messages.value(0).endsWith("()"));
        ownArticle("Prise");
        m_catalog->setTab(CatalogController::ownTab);
        m_ui->fileAnswers << picked;
        // Queued for every row of the table, also for those where the import ends before it asks.
        m_ui->confirmAnswers << confirmed;
        test::await(m_catalog->importCatalog());
        QCOMPARE(m_ui->fileRequests.size(), 1);
        QCOMPARE(m_ui->fileRequests[0].extensions, QStringList({"xlsx", "csv", "txt"}));
        QVERIFY(!m_ui->fileRequests[0].images);
        QCOMPARE(m_ui->confirmations, questions);
        if (!questions.isEmpty())
            QCOMPARE(m_ui->confirmButtons, QStringList {"Importer"});
        QCOMPARE(m_ui->toasts, messages);
        QCOMPARE(storedNames(), stored);
        // The own tab was chosen above, so the list must agree with the table without a reload()
        // from the test.
        QCOMPARE(names(), stored);
        // A remote id would make the article one of the maker's; imported ones must be stored
        // without it.
        for (const Product &product : AppDb::instance().products())
            QVERIFY(!product.remoteId);
    }

    // The file is read and the articles stored on workers: the page says
    // what runs meanwhile and takes no second import, then asks and tells.
    void anImportShowsWhatItDoes()
    {
        QStringList texts;
        // Records the text at each change, since the short stages could slip by between two polls.
        connect(m_catalog.get(), &CatalogController::importTextChanged, this,
                [&] { texts << m_catalog->importText(); });
        m_ui->fileAnswers << QList<PickedFile> {{"tarif.csv", csv({"Désignation", "Tube"})}};
        m_ui->confirmAnswers << true;
        m_catalog->importClicked();
        // importClicked() returns while the file is still being read. No event loop has run since,
        // so the state seen here is the one set before the first wait.
        QVERIFY(m_catalog->isImporting());
        QCOMPARE(m_catalog->importText(), "Lecture de « tarif.csv »…");
        QVERIFY(m_ui->confirmations.isEmpty());
        // The click during a running import must be dropped before the picker opens; the count of
        // requests stays at one.
        m_catalog->importClicked();
        QCOMPARE(m_ui->fileRequests.size(), 1);

        QTRY_COMPARE(m_ui->toasts, QStringList {"1 produit importé."});
        QVERIFY(!m_catalog->isImporting());
        QCOMPARE(m_ui->confirmations.size(), 1);
        // The text is cleared between reading and storing, because nothing runs while the question
        // is open, and once more at the end.
        QCOMPARE(texts, QStringList({"Lecture de « tarif.csv »…", "",
                                     "Enregistrement de 1 produit…", ""}));
        QCOMPARE(storedNames(), QStringList {"Tube"});
        QCOMPARE(names(), QStringList {"Tube"});
    }

    // The imported articles are own articles: the page shows them on their
    // tab, whichever it showed before.
    void anImportShowsTheOwnArticles()
    {
        // A maker's article on the starting tab makes the change visible: without the switch the
        // list would still show Câble.
        makerArticle("Câble");
        m_catalog->reload();
        QCOMPARE(m_catalog->tab(), int(CatalogController::makerTab));
        QSignalSpy categories(m_catalog.get(), &CatalogController::categoriesChanged);
        m_ui->fileAnswers << QList<PickedFile> {
            {"a.csv", csv({"Désignation;Catégorie", "Tube;Zinguerie"})}};
        m_ui->confirmAnswers << true;
        test::await(m_catalog->importCatalog());
        QCOMPARE(m_catalog->tab(), int(CatalogController::ownTab));
        QCOMPARE(names(), QStringList {"Tube"});
        // The list is right as soon as the import ends, but the category bar may be refreshed a
        // little later, hence the polling.
        QTRY_VERIFY(m_catalog->categories().contains("Zinguerie"));
    }

    void importedArticlesAreInTheDefaultCurrency()
    {
        // The file has no currency column, so each article takes the one from the settings. It is
        // set before the import starts and differs from the USD used elsewhere, which rules out a
        // fixed value.
        Settings::instance().set("default_currency", "XAF");
        m_ui->fileAnswers << QList<PickedFile> {{"a.csv", csv({"Désignation;Prix", "Tube;2"})}};
        m_ui->confirmAnswers << true;
        test::await(m_catalog->importCatalog());
        QCOMPARE(AppDb::instance().products().first().currency, "XAF");
    }

    // The maker's catalogue downloaded on request: the spinner while it
    // runs, then what the download says, and the list and the status line
    // as it left them.
    void downloading()
    {
        LocalHttpServer server;
        // The server sends a real workbook, so the download passes through the same kind of
        // parsing as a file that was picked.
        server.answers << LocalHttpServer::Answer {
            200,
            {},
            makeWorkbook({{"Désignation", "Référence", "Prix"}, {"Câble 3G2,5", "C3G", "1.2"}})};
        QNetworkAccessManager network;
        SyncService sync(&network, server.url());
        m_catalog->setSyncService(&sync);
        m_catalog->reload();
        QSignalSpy syncing(m_catalog.get(), &CatalogController::syncingChanged);
        m_catalog->syncClicked();
        QVERIFY(m_catalog->isSyncing());
        QTRY_VERIFY(!m_catalog->isSyncing());
        // One signal as the spinner starts and one as it stops. The toast, the list and the status
        // line are compared right after, without further waiting.
        QCOMPARE(syncing.size(), 2);
        QCOMPARE(m_ui->toasts, QStringList {"Catalogue ZELMAQ mis à jour : 1 produit."});
        QCOMPARE(names(), QStringList {"Câble 3G2,5"});
        // Comparing an exact minute works only because the tests run under a clock that stands
        // still.
        QCOMPARE(m_catalog->statusLine(), "Catalogue ZELMAQ mis à jour le 05/03/2026 à 10:00");

        // Nothing listens on the closed port, so this attempt fails. The article from the first
        // download must still be listed afterwards.
        SyncService unreachable(&network, LocalHttpServer::closedPort());
        m_catalog->setSyncService(&unreachable);
        test::await(m_catalog->syncCatalog());
        QCOMPARE(m_ui->toasts.last(), noConnection);
        QCOMPARE(names(), QStringList {"Câble 3G2,5"});
        QVERIFY(!m_catalog->isSyncing());
    }

    // A download the page did not ask for (the one at start-up) shows on the
    // page as it ends: the maker's articles, their categories, the status
    // line. One that changes nothing leaves the page as it is.
    void aDownloadFromElsewhereShowsOnThePage()
    {
        LocalHttpServer server;
        // The answers are used in order: the first request gets the workbook, the second a 304,
        // which tells the client that its copy is still current.
        server.answers << LocalHttpServer::Answer {
            200,
            {},
            makeWorkbook({{"Désignation", "Catégorie", "Prix"}, {"Gouttière", "Zinguerie", "9"}})};
        server.answers << LocalHttpServer::Answer {304, {}, {}};
        QNetworkAccessManager network;
        SyncService atStartUp(&network, server.url());
        m_catalog->setSyncService(&atStartUp);
        m_catalog->reload();
        // Lets the loading begun by reload() settle, so that the category seen later can only come
        // from the download.
        QTRY_COMPARE(m_catalog->categories(), defaultCategories());
        QVERIFY(m_catalog->statusLine().contains("pas encore téléchargé"));

        // The service is called directly and the controller is not involved, so the page can learn
        // of the result only from the service. That is also why no toast is expected at the end.
        QCOMPARE(test::await(atStartUp.syncCatalogFile()),
                 "Catalogue ZELMAQ mis à jour : 1 produit.");
        QCOMPARE(m_catalog->statusLine(), "Catalogue ZELMAQ mis à jour le 05/03/2026 à 10:00");
        QCOMPARE(names(), QStringList {"Gouttière"});
        QTRY_VERIFY(m_catalog->categories().contains("Zinguerie"));

        // Created after the first download has refreshed the list, so that only a reset caused by
        // the second one would be counted.
        QSignalSpy reloaded(m_catalog->products(), &QAbstractItemModel::modelReset);
        QCOMPARE(test::await(atStartUp.syncCatalogFile()),
                 "Le catalogue ZELMAQ est déjà à jour.");
        QCOMPARE(reloaded.size(), 0);
        QVERIFY(m_ui->toasts.isEmpty());
    }

    // A download already running (the one at start-up) is not this screen's:
    // no spinner for it, and a click says it runs.
    void aDownloadStartedElsewhere()
    {
        LocalHttpServer server;
        // The request is accepted and never answered, which keeps the download running for as long
        // as the test needs it.
        server.answers << LocalHttpServer::Answer {200, {}, {}, LocalHttpServer::Delivery::never};
        QNetworkAccessManager network;
        SyncService atStartUp(&network, server.url());
        // Ends the unanswered download after 300 ms; without a limit the last await would have
        // nothing to bring it to an end soon.
        atStartUp.setTimeLimit(std::chrono::milliseconds(300));
        QCoro::Task<QString> running = atStartUp.syncCatalogFile();
        QTRY_VERIFY(SyncService::isRunning());
        QVERIFY(!m_catalog->isSyncing());
        m_catalog->setSyncService(&atStartUp);
        // The refusal comes at once and sends no second request. The spinner stays off, because
        // this page has started nothing.
        test::await(m_catalog->syncCatalog());
        QCOMPARE(m_ui->toasts, QStringList {"Mise à jour déjà en cours."});
        QVERIFY(!m_catalog->isSyncing());
        // The task is awaited to its end because the running state is shared: left set, it would
        // make the next test's download be refused.
        test::await(running);
    }

    // The page left while its download runs: the download ends as usual,
    // and nothing is shown.
    void thePageLeftDuringADownloadShowsNothing()
    {
        QNetworkAccessManager network;
        SyncService unreachable(&network, LocalHttpServer::closedPort());
        m_catalog->setSyncService(&unreachable);
        // The coroutine runs up to its first wait within this call, so the download is already
        // under way on the next line.
        QCoro::Task<> download = m_catalog->syncCatalog();
        QVERIFY(SyncService::isRunning());
        // Destroys the controller while its own coroutine is suspended. When it resumes it must
        // not touch the controller again, yet the running state still has to be cleared.
        m_catalog.reset();
        test::await(download);
        QVERIFY(!SyncService::isRunning());
        // With the page still there, the closed port would have produced the toast about the
        // missing connection.
        QVERIFY(m_ui->toasts.isEmpty());
    }

    void statusLine_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("line");
        const QString never = "Catalogue ZELMAQ pas encore téléchargé (il se met à jour tout seul "
                              "dès qu’il y a internet)";
        QTest::newRow("never") << "" << never;
        // A stored value that is not a date is treated like a missing one, instead of showing a
        // broken date.
        QTest::newRow("unreadable") << "hier" << never;
        // Seconds and fractions are cut off and not shown: 14:07:09.123 becomes 14:07. The next
        // row tells day and month apart, 2 January giving 02/01, and keeps the leading zeros.
        QTest::newRow("stored") << "2026-03-05T14:07:09.123"
                                << "Catalogue ZELMAQ mis à jour le 05/03/2026 à 14:07";
        QTest::newRow("early") << "2026-01-02T08:05:00"
                               << "Catalogue ZELMAQ mis à jour le 02/01/2026 à 08:05";
    }

    void statusLine()
    {
        QFETCH(QString, stored);
        QFETCH(QString, line);
        // The controller exists before the setting is written, so reload() follows to bring the
        // line up to date.
        Settings::instance().set("catalog_last_sync_local", stored);
        m_catalog->reload();
        QCOMPARE(m_catalog->statusLine(), line);
    }
};

// The test class lives in this source file, so its moc output is included below it; the name there
// must match that of the file.
VELMOR_TEST_MAIN(TestCatalogUpdates)
#include "test_catalog_updates.moc"
