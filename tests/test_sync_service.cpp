/*
 * Runs catalogue downloads against a local HTTP server that plays back queued answers, then checks
 * the message returned, the requests sent and what the store holds afterwards. Most tests fill a
 * fresh store through storeEarlierRun(), queue the answers, run sync() and compare the article
 * names and the three settings a run may change. The clock is pinned for the whole class, so the
 * time of the last check can be compared as text. Runs exclude one another across the whole
 * program, so cleanup() first checks that none is still going and then drops the store.
 */
#include "await.h"
#include "background_work.h"
#include "backup_service.h"
#include "catalog_import.h"
#include "clock.h"
#include "config.h"
#include "db.h"
#include "fake_ui.h"
#include "local_http_server.h"
#include "maker_server.h"
#include "settings.h"
#include "sync_service.h"
#include "temp_store.h"
#include "test_main.h"
#include "update_service.h"
#include "workbook.h"

#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTest>
#include <qcorotask.h>

#include <algorithm>

using namespace velmor;
using namespace velmor::test;

using Answer = LocalHttpServer::Answer;
using Delivery = LocalHttpServer::Delivery;

namespace {

using namespace std::chrono_literals;

// What a run leaves behind for the next one: the two validators to send back, and the time of the
// last check. A failed run has to leave all three as they were.
const QString etagKey = QStringLiteral("catalog_file_etag");
const QString modifiedKey = QStringLiteral("catalog_file_modified");
const QString checkKey = QStringLiteral("catalog_last_check");

// The same instant twice: as the clock gives it and as the settings hold it, with milliseconds and
// no zone. The earlier check lies two weeks before, so a rewritten time cannot pass for the old
// one.
const QDateTime pinnedNow(QDate(2026, 12, 15), QTime(10, 30));
const QString pinnedNowText = QStringLiteral("2026-12-15T10:30:00.000");
const QString earlierCheck = QStringLiteral("2026-12-01T08:00:00.000");
// The double quotes belong to the entity tag and have to come back in If-None-Match unchanged.
const QString etagV1 = QStringLiteral("\"v1\"");
const QString modifiedV1 = QStringLiteral("Tue, 01 Dec 2026 07:00:00 GMT");
const QString etagV2 = QStringLiteral("\"v2\"");
const QString modifiedV2 = QStringLiteral("Mon, 14 Dec 2026 16:00:00 GMT");

const QString ownArticle = QStringLiteral("Mon article");
const QString earlierMakerArticle = QStringLiteral("Ancien câble");
// Both lists stand in the order articleNames() sorts to, so they compare directly. Between them,
// "Ancien câble" goes and the two downloaded articles come in, while "Mon article" stays.
const QStringList earlierArticles {earlierMakerArticle, ownArticle};
const QStringList downloadedArticles {QStringLiteral("Câble 3G2,5"),
                                      QStringLiteral("Disjoncteur 16 A"), ownArticle};

// On its own this row makes a readable sheet without a single article, which is how the empty
// catalogue is tested.
const QStringList headerRow {QStringLiteral("Désignation"), QStringLiteral("Référence"),
                             QStringLiteral("Catégorie"),   QStringLiteral("Unité"),
                             QStringLiteral("Prix"),        QStringLiteral("Devise")};

// Two articles, the number the success message gives. The second leaves its currency cell empty
// and still has to be counted and stored.
QByteArray catalogue()
{
    return makeWorkbook(
        {headerRow,
         {QStringLiteral("Câble 3G2,5"), QStringLiteral("CAB-325"), QStringLiteral("Électricité"),
          QStringLiteral("m"), QStringLiteral("1.2"), QStringLiteral("EUR")},
         {QStringLiteral("Disjoncteur 16 A"), QStringLiteral("DJ-16"),
          QStringLiteral("Électricité"), QStringLiteral("pce"), QStringLiteral("8.5"), QString()}});
}

// With an empty reason this gives the bare prefix, which the tests use with startsWith() where the
// rest of the message is not fixed.
QString impossible(const QString &reason)
{
    return QStringLiteral("Mise à jour du catalogue impossible : ") + reason;
}

// Stands without the "impossible" prefix: an unreachable server is told apart from a refused
// address or a bad file.
const QString noConnection
    = QStringLiteral("Pas de connexion. Le dernier catalogue téléchargé reste utilisé.");
// The limit is 50,000,000 bytes, not 50 times 1,048,576; the rows in answers_data() sit on either
// side of it.
const QString tooLarge = impossible(QStringLiteral("le fichier dépasse 50 Mo"));

// What the import says of `bytes` when it cannot read them.
QString importErrorOf(const QByteArray &bytes)
{
    // Asks the real parser, so the expected text follows its wording instead of repeating it here.
    // Bytes that parse give an empty string, and other kinds of exception pass through.
    try {
        CatalogImport::parse(bytes, QStringLiteral("catalogue-zelmaq.xlsx"), QStringLiteral("USD"));
    } catch (const CatalogImportError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

Answer ok(const QByteArray &body, const QList<std::pair<QByteArray, QByteArray>> &headers = {},
          Delivery delivery = Delivery::complete)
{
    return Answer {200, headers, body, delivery};
}

// Differ from the V1 pair, so a test can tell whether a run stored the answer's validators or kept
// the earlier ones.
QList<std::pair<QByteArray, QByteArray>> validatorsV2()
{
    return {{"ETag", etagV2.toLatin1()}, {"Last-Modified", modifiedV2.toLatin1()}};
}

// The conditional headers a request carried, as "name: value".
QStringList conditionalHeaders(const LocalHttpServer::Request &request)
{
    QStringList sent;
    // The fixed order of the two names makes the result comparable as a list. A header that was
    // not sent adds nothing, so an unconditional request gives an empty list.
    for (const QByteArray name : {"if-none-match", "if-modified-since"}) {
        if (request.headers.contains(name))
            sent << QString::fromLatin1(name + ": " + request.headers.value(name));
    }
    return sent;
}

QStringList articleNames()
{
    // Sorted, so that the comparison does not rest on the order in which the store returns its
    // products.
    QStringList names;
    for (const Product &product : AppDb::instance().products())
        names << product.name;
    std::sort(names.begin(), names.end());
    return names;
}

// As the file holds it, not as the memory does.
QString storedSetting(const QString &key)
{
    return TempStore::scalar(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key})
        .toString();
}

// Counts the requests that reach the network.
class CountingNetworkAccess : public QNetworkAccessManager
{
public:
    int requests = 0;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *data) override
    {
        // QNetworkAccessManager sends its requests through this one virtual method, so the count
        // holds whichever call the service uses. The base class still does the sending.
        ++requests;
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

// Sees one run through to its end and gives its message. A test that has to look in while a run is
// under way calls syncCatalogFile() itself.
QString sync(SyncService &service)
{
    return test::await(service.syncCatalogFile());
}

} // namespace

// QTest calls init() and cleanup() around each data row, not just around each test method, so a
// row never sees what the one before it stored.
class TestSyncService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempStore> m_store;

    // A store that holds an earlier download and an own article, with the
    // settings of an earlier run.
    void storeEarlierRun(const QString &etag, const QString &modified)
    {
        Product earlier;
        earlier.name = earlierMakerArticle;
        // The remote id is what sets the maker's article apart from the own one below, which has
        // none. After a successful download the first is gone and the second is still there.
        earlier.remoteId = QStringLiteral("XL:ANCIEN");
        AppDb::instance().saveProduct(earlier);
        Product own;
        own.name = ownArticle;
        AppDb::instance().saveProduct(own);
        // An empty etag or modified date stands for a run that kept no such validator. The check
        // time is written in either case, so a failed run has something to leave alone.
        Settings::instance().setMany(
            {{etagKey, etag}, {modifiedKey, modified}, {checkKey, earlierCheck}});
    }

    // A failed QCOMPARE returns from this helper only, not from the test that called it. Callers
    // therefore use it as their last step.
    void checkEarlierRunKept(const QString &etag, const QString &modified)
    {
        QCOMPARE(articleNames(), earlierArticles);
        QCOMPARE(storedSetting(etagKey), etag);
        QCOMPARE(storedSetting(modifiedKey), modified);
        QCOMPARE(storedSetting(checkKey), earlierCheck);
    }

private slots:
    // Pinned once for all tests, as the expected check time is a constant. The pin is static
    // state, so it is taken off again at the end.
    void initTestCase() { Clock::setNowForTesting(pinnedNow); }
    void cleanupTestCase() { Clock::setNowForTesting(std::nullopt); }
    void init() { m_store = std::make_unique<TempStore>(); }
    void cleanup()
    {
        // Every way out of a run lets the next one go.
        QVERIFY(!SyncService::isRunning());
        // Dropped only after the check above, as a run still going could write to the store.
        m_store.reset();
    }

    // The columns give the validators stored beforehand, the answer, the conditional headers
    // expected in the request, the message, and then the store afterwards. Only a 304 or a
    // workbook that could be stored moves the check time; the other rows expect the articles and
    // settings of the earlier run untouched.
    void answers_data()
    {
        QTest::addColumn<QString>("etag");
        QTest::addColumn<QString>("modified");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("articles");
        QTest::addColumn<QString>("etagAfter");
        QTest::addColumn<QString>("modifiedAfter");
        QTest::addColumn<QString>("checkAfter");

        const QString updated = QStringLiteral("Catalogue ZELMAQ mis à jour : 2 produits.");
        const QString upToDate = QStringLiteral("Le catalogue ZELMAQ est déjà à jour.");
        const QStringList both {"if-none-match: " + etagV1, "if-modified-since: " + modifiedV1};
        const QByteArray garbage = "<html>Maintenance</html>";

        // Nothing stored, so nothing conditional is sent; the validators that come with the file
        // are kept for next time.
        QTest::newRow("first run, with validators")
            << QString() << QString() << ok(catalogue(), validatorsV2()) << QStringList() << updated
            << downloadedArticles << etagV2 << modifiedV2 << pinnedNowText;
        // The V1 pair has to be cleared, not kept: it describes the file that was just replaced,
        // and sending it again would ask about the wrong one.
        QTest::newRow("changed, no validators")
            << etagV1 << modifiedV1 << ok(catalogue()) << both << updated << downloadedArticles
            << QString() << QString() << pinnedNowText;
        // Articles and validators stay; only the check time moves, from 1 to 15 December.
        QTest::newRow("unchanged")
            << etagV1 << modifiedV1 << Answer {304, {}, {}} << both << upToDate << earlierArticles
            << etagV1 << modifiedV1 << pinnedNowText;
        // Each validator is sent on its own account: a missing date leaves its header out instead
        // of sending it empty.
        QTest::newRow("unchanged, only an etag kept")
            << etagV1 << QString() << Answer {304, {}, {}}
            << QStringList {"if-none-match: " + etagV1} << upToDate << earlierArticles << etagV1
            << QString() << pinnedNowText;
        QTest::newRow("not found")
            << etagV1 << modifiedV1 << Answer {404, {}, "absent"} << both
            << QStringLiteral("Catalogue ZELMAQ indisponible pour le moment (404).")
            << earlierArticles << etagV1 << modifiedV1 << earlierCheck;
        // The answer is a 200 with new validators, but these must not be stored. Otherwise the
        // next run could be told 304 for a file that was never read in, and the catalogue would
        // stay old.
        QTest::newRow("not a workbook") << etagV1 << modifiedV1 << ok(garbage, validatorsV2())
                                        << both << impossible(importErrorOf(garbage))
                                        << earlierArticles << etagV1 << modifiedV1 << earlierCheck;
        // Readable, but with nothing to store. It counts as a failure, so an empty sheet cannot
        // wipe out the articles already there.
        QTest::newRow("no designation in the sheet")
            << etagV1 << modifiedV1 << ok(makeWorkbook({headerRow}), validatorsV2()) << both
            << QStringLiteral("Le fichier catalogue ZELMAQ est vide.") << earlierArticles << etagV1
            << modifiedV1 << earlierCheck;
        // One row more than the 100,000 allowed. The same name repeated shows that rows are
        // counted, not different names.
        const QByteArray tooManyArticles = makeWorkbookFromXml(
            QStringLiteral("<row><c t=\"inlineStr\"><is><t>Vis</t></is></c></row>").repeated(100'001));
        QTest::newRow("over 100 000 articles")
            << etagV1 << modifiedV1 << ok(tooManyArticles, validatorsV2()) << both
            << QStringLiteral("Mise à jour du catalogue impossible. Le fichier dépasse 100 000 "
                              "articles.")
            << earlierArticles << etagV1 << modifiedV1 << earlierCheck;
        // Refused from its head on, before the connection ends.
        QTest::newRow("announced over 50 MB")
            << etagV1 << modifiedV1 << ok("PK", {{"Content-Length", "50000001"}}, Delivery::trickle)
            << both << tooLarge << earlierArticles << etagV1 << modifiedV1 << earlierCheck;
        // With no length announced, the size only shows as the bytes come in: 50,000,001 is one
        // too many.
        QTest::newRow("over 50 MB without a length")
            << etagV1 << modifiedV1
            << ok(QByteArray(50'000'001, 'x'), validatorsV2(), Delivery::untilClose) << both
            << tooLarge << earlierArticles << etagV1 << modifiedV1 << earlierCheck;
        // The largest body let through. It then reaches the parser, which cannot read a run of x,
        // so the message is the import's and not the one about size.
        const QByteArray atTheLimit(50'000'000, 'x');
        QTest::newRow("50 MB exactly is read")
            << etagV1 << modifiedV1 << ok(atTheLimit, {}, Delivery::untilClose) << both
            << impossible(importErrorOf(atTheLimit)) << earlierArticles << etagV1 << modifiedV1
            << earlierCheck;
    }

    void answers()
    {
        QFETCH(QString, etag);
        QFETCH(QString, modified);
        QFETCH(Answer, answer);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        // Has to come before the run, since the conditional headers are made from these settings.
        storeEarlierRun(etag, modified);
        LocalHttpServer server;
        server.answers << answer;
        QNetworkAccessManager network;
        SyncService service(&network, server.url());

        QCOMPARE(sync(service), message);
        // Qt 6.4 sometimes sends the same request again once a body read
        // until the server closed the connection is finished (it takes the
        // close for a failure); the catalogue's reading on a worker lets the
        // server see it before this check.
        if (answer.delivery == Delivery::untilClose)
            QVERIFY(server.requests.size() == 1 || server.requests.size() == 2);
        else
            QCOMPARE(server.requests.size(), 1);
        // Looking at the first request is enough, since a repeat allowed for above is the same
        // request again.
        QCOMPARE(server.requests[0].method, "GET");
        QCOMPARE(server.requests[0].path, "/velmor/catalogue-zelmaq.xlsx");
        QCOMPARE(conditionalHeaders(server.requests[0]), sent);
        // QTEST takes the expected value from the named column of the current row, which is why
        // these four columns are not fetched above.
        QTEST(articleNames(), "articles");
        QTEST(storedSetting(etagKey), "etagAfter");
        QTEST(storedSetting(modifiedKey), "modifiedAfter");
        QTEST(storedSetting(checkKey), "checkAfter");
    }

    void secondRunAsksWithTheFirstAnswersValidators()
    {
        // No validators, so the first request has to go out unconditional and the second can only
        // have got its headers from the first answer.
        storeEarlierRun({}, {});
        LocalHttpServer server;
        server.answers << ok(catalogue(), validatorsV2()) << Answer {304, {}, {}};
        QNetworkAccessManager network;
        SyncService service(&network, server.url());

        // Its message is not looked at here; what the run stored shows in the headers of the
        // second request.
        sync(service);
        QCOMPARE(sync(service), QStringLiteral("Le catalogue ZELMAQ est déjà à jour."));
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(conditionalHeaders(server.requests[0]), QStringList());
        QCOMPARE(conditionalHeaders(server.requests[1]),
                 (QStringList {"if-none-match: " + etagV2, "if-modified-since: " + modifiedV2}));
        // The 304 leaves the articles of the first run in place.
        QCOMPARE(articleNames(), downloadedArticles);
    }

    void timeLimitCoversTheWholeExchange_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("never answers") << Answer {200, {}, {}, Delivery::never};
        // Never idle, never done: a limit on silence alone would let it through.
        QTest::newRow("answers a byte at a time")
            << ok(QByteArray(100, 'x'), validatorsV2(), Delivery::trickle);
    }

    void timeLimitCoversTheWholeExchange()
    {
        QFETCH(Answer, answer);
        storeEarlierRun(etagV1, modifiedV1);
        LocalHttpServer server;
        server.answers << answer;
        QNetworkAccessManager network;
        SyncService service(&network, server.url());
        // Short, to keep the test quick, and visible in the message: 300 ms reads as "0,3 s", with
        // a decimal comma.
        service.setTimeLimit(300ms);

        QCOMPARE(sync(service),
                 impossible(QStringLiteral("pas de réponse complète du serveur en 0,3 s")));
        checkEarlierRunKept(etagV1, modifiedV1);
    }

    // Two services share one network. The first is held up by a silent server, and meanwhile
    // neither it nor the other may start a run; once it gives up, the other one can.
    void oneRunAtATimeInTheWholeProgram()
    {
        LocalHttpServer server;
        // Answers go out in the order of the requests: silence for the first run, 304 for the one
        // after it. A refused call that still sent a request would use up the 304.
        server.answers << Answer {200, {}, {}, Delivery::never} << Answer {304, {}, {}};
        CountingNetworkAccess network;
        SyncService startup(&network, server.url());
        startup.setTimeLimit(500ms);
        SyncService screen(&network, server.url());
        const QString alreadyRunning = QStringLiteral("Mise à jour déjà en cours.");

        // Not awaited yet. A QCoro task starts at once and runs up to its first wait, so the run
        // is already marked as going when the call returns.
        QCoro::Task<QString> first = startup.syncCatalogFile();
        QVERIFY(SyncService::isRunning());
        QCOMPARE(sync(startup), alreadyRunning);
        QCOMPARE(sync(screen), alreadyRunning);
        // The two refused calls never got as far as the network.
        QCOMPARE(network.requests, 1);

        // A task can only be moved, not copied. Awaiting it lets the 500 ms run out and frees the
        // way for the next run.
        QCOMPARE(test::await(std::move(first)),
                 impossible(QStringLiteral("pas de réponse complète du serveur en 0,5 s")));
        QCOMPARE(sync(screen), QStringLiteral("Le catalogue ZELMAQ est déjà à jour."));
        QCOMPARE(server.requests.size(), 2);
    }

    // The last column counts the requests handed to the network: 0 where the address itself is
    // refused, 1 where it is accepted but nobody answers.
    void serverAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");

        const QString httpsOnly
            = QStringLiteral("l’adresse du serveur doit commencer par https:// (%1)");
        // Plain http is refused for a distant name and for an address on the local network alike.
        // The ftp row shows that pointing at this machine does not excuse any other scheme.
        for (const QString address :
             {"http://downloads.example.com", "http://192.168.1.10:8080", "ftp://127.0.0.1"})
            QTest::newRow(qPrintable(address))
                << address << impossible(httpsOnly.arg(address)) << 0;
        // Without a scheme the text still parses, as a relative path, so the message can quote it.
        QTest::newRow("no scheme")
            << QStringLiteral("downloads.example.com")
            << impossible(QStringLiteral("adresse du serveur illisible (downloads.example.com)"))
            << 0;
        // The space makes the host invalid. An invalid QUrl turns into an empty text, so the
        // message has nothing to quote.
        QTest::newRow("not an address")
            << QStringLiteral("https://exa mple.com")
            << impossible(QStringLiteral("adresse du serveur illisible")) << 0;
        // This machine, where nobody listens on the port: asked, and not there.
        const int port = LocalHttpServer::closedPort().port();
        // Plain http is accepted for this machine in each of these spellings. The rows are named
        // after the pattern, before the port is filled in, so their names stay the same from run
        // to run.
        for (const QString address : {"http://127.0.0.1:%1", "http://localhost:%1",
                                      "http://[::1]:%1", "https://127.0.0.1:%1"})
            QTest::newRow(qPrintable(address)) << address.arg(port) << noConnection << 1;
    }

    void serverAddresses()
    {
        QFETCH(QString, address);
        QFETCH(int, requests);
        storeEarlierRun(etagV1, modifiedV1);
        CountingNetworkAccess network;
        // StrictMode keeps QUrl from mending a malformed address, as its default mode does with
        // some mistakes.
        SyncService service(&network, QUrl(address, QUrl::StrictMode));

        QTEST(sync(service), "message");
        QCOMPARE(network.requests, requests);
        checkEarlierRunKept(etagV1, modifiedV1);
    }

    // The maker's server is only ever reached this way.
    void httpsWithATrustedCertificate()
    {
        storeEarlierRun({}, {});
        const QSslConfiguration tls = LocalHttpServer::tlsFixture();
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        // The default configuration belongs to the whole process. The guard puts it back even when
        // a QCOMPARE returns early; left in place, it would make untrustedCertificateIsRefused()
        // find the certificate accepted.
        const auto restore
            = qScopeGuard([before] { QSslConfiguration::setDefaultConfiguration(before); });
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(tls.localCertificate());
        // Has to be set before the run, as a request without a TLS configuration of its own takes
        // the default one.
        QSslConfiguration::setDefaultConfiguration(trusting);
        LocalHttpServer server(tls);
        server.answers << ok(catalogue(), validatorsV2());
        QNetworkAccessManager network;
        SyncService service(&network, server.url());

        QCOMPARE(sync(service), QStringLiteral("Catalogue ZELMAQ mis à jour : 2 produits."));
        QCOMPARE(articleNames(), downloadedArticles);
    }

    void untrustedCertificateIsRefused()
    {
        storeEarlierRun(etagV1, modifiedV1);
        LocalHttpServer server(LocalHttpServer::tlsFixture());
        // A good answer is ready, so only the certificate can be what stops the run.
        server.answers << ok(catalogue(), validatorsV2());
        QNetworkAccessManager network;
        SyncService service(&network, server.url());

        const QString message = sync(service);
        // Only the prefix and "SSL" are checked, as the rest of the text comes from the TLS layer.
        QVERIFY2(message.startsWith(impossible({})) && message.contains("SSL"),
                 qPrintable(message));
        // The handshake fails before any HTTP is sent, so the server has no request to record.
        QCOMPARE(server.requests.size(), 0);
        checkEarlierRunKept(etagV1, modifiedV1);
    }

    void storeFailureKeepsTheValidators()
    {
        storeEarlierRun(etagV1, modifiedV1);
        // Makes the failure come late: the download and its reading succeed, and only the storing
        // goes wrong.
        AppDb::instance().execute(QStringLiteral("DROP TABLE products"));
        LocalHttpServer server;
        server.answers << ok(catalogue(), validatorsV2());
        QNetworkAccessManager network;
        SyncService service(&network, server.url());

        const QString message = sync(service);
        QVERIFY2(message.startsWith(impossible({})) && message.contains("products"),
                 qPrintable(message));
        // New validators without the new articles would make the next run take a 304 for up to
        // date. The settings are compared one by one because checkEarlierRunKept() also reads the
        // products, whose table is gone.
        QCOMPARE(storedSetting(etagKey), etagV1);
        QCOMPARE(storedSetting(modifiedKey), modifiedV1);
        QCOMPARE(storedSetting(checkKey), earlierCheck);
    }

    void startUpRunStoresQuietly()
    {
        storeEarlierRun({}, {});
        LocalHttpServer server;
        server.answers << ok(catalogue(), validatorsV2());
        QNetworkAccessManager network;
        SyncService service(&network, server.url());
        // Nobody listens there, so the update check finds nothing and no dialog holds up the work.
        UpdateService updates(&network, LocalHttpServer::closedPort());
        FakeUi ui;
        BackupService backup;

        BackgroundWork work(shellBackgroundSteps(ui, service, updates, backup));
        work.start();
        QTRY_VERIFY(work.isFinished());
        // The catalogue request alone; the update check went to the closed port.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(articleNames(), downloadedArticles);
        // The run did store a new catalogue, but at start-up even a success is not announced.
        QCOMPARE(ui.toasts, QStringList());
    }

    void serverFromTheEnvironment()
    {
        // The address is worked out anew on each call: the same process gets the variable's
        // address while it is set and the built-in one once it is gone.
        qputenv("VELMOR_SERVER_URL", "http://127.0.0.1:8080");
        QCOMPARE(makerServer(), QUrl("http://127.0.0.1:8080"));
        qunsetenv("VELMOR_SERVER_URL");
        QCOMPARE(makerServer(), QUrl(QString::fromUtf8(config::serverUrl)));
    }
};

// Nothing here opens a window, so a main without a GUI is enough. The .moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp.
VELMOR_TEST_GUILESS_MAIN(TestSyncService)
#include "test_sync_service.moc"
