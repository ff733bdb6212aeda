#include "sync_service.h"

#include "catalog_import.h"
#include "catalog_store.h"
#include "clock.h"
#include "format.h"
#include "maker_server.h"
#include "settings.h"
#include "store_reader.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <optional>

namespace velmor {

namespace {

// One download at a time in the whole program: the start-up run and the
// person's request share it.
bool downloadRunning = false;

const QString catalogPath = QStringLiteral("/velmor/catalogue-zelmaq.xlsx");
// The maker's catalogue is a few thousand rows; anything far larger is not it.
constexpr qint64 maxCatalogBytes = 50'000'000;

// Holds the flag for one run, so that every way out of the run clears it.
class RunningFlag
{
public:
    RunningFlag() { downloadRunning = true; }
    ~RunningFlag() { downloadRunning = false; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;
};

QNetworkRequest catalogRequest(const QUrl &server)
{
    QNetworkRequest request = makerRequest(server, catalogPath);
    const Settings &settings = Settings::instance();
    const QString etag = settings.get(QStringLiteral("catalog_file_etag"));
    const QString modified = settings.get(QStringLiteral("catalog_file_modified"));
    if (!etag.isEmpty())
        request.setRawHeader("If-None-Match", etag.toLatin1());
    if (!modified.isEmpty())
        request.setRawHeader("If-Modified-Since", modified.toLatin1());
    return request;
}

QString impossible(const QString &reason)
{
    return QStringLiteral("Mise à jour du catalogue impossible : ") + reason;
}

QString now()
{
    return toIsoText(Clock::now());
}

// Stores the catalogue of a 200 answer and gives how many articles it holds;
// nothing for a file without any. The file is read and stored on worker
// threads: the window keeps drawing meanwhile.
QCoro::Task<std::optional<int>> store(const ServerAnswer &answer, const QString &address)
{
    const QString defaultCurrency
        = Settings::instance().get(QStringLiteral("default_currency"), QStringLiteral("USD"));
    QList<Product> products;
    co_await runOnWorker([&] {
        products = CatalogImport::parse(answer.body, address, defaultCurrency).products;
    });
    // The validators stay as they were, so the next run fetches the file again.
    if (products.isEmpty())
        co_return std::nullopt;
    const int count = co_await saveArticles(std::move(products), true);
    Settings::instance().setMany(
        {{QStringLiteral("catalog_file_etag"), QString::fromLatin1(answer.header("ETag"))},
         {QStringLiteral("catalog_file_modified"),
          QString::fromLatin1(answer.header("Last-Modified"))},
         {QStringLiteral("catalog_last_check"), now()}});
    co_return count;
}

} // namespace

SyncService::SyncService(QObject *parent)
    : SyncService(nullptr, makerServer(), parent)
{
    m_network = new QNetworkAccessManager(this);
}

SyncService::SyncService(QNetworkAccessManager *network, const QUrl &server, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_server(server)
{
}

QCoro::Task<QString> SyncService::syncCatalogFile()
{
    if (downloadRunning)
        co_return QStringLiteral("Mise à jour déjà en cours.");
    const RunningFlag running;
    if (const QString refusal = makerServerRefusal(m_server); !refusal.isEmpty())
        co_return impossible(refusal);
    const QNetworkRequest request = catalogRequest(m_server);
    // Nothing of this object but `self` is used after the wait: it may be
    // gone by then.
    const QPointer self(this);
    try {
        const ServerAnswer answer
            = co_await fetchFromMaker(m_network, request, m_timeLimit, maxCatalogBytes);
        if (answer.status == 304) {
            Settings::instance().set(QStringLiteral("catalog_last_check"), now());
            co_return QStringLiteral("Le catalogue ZELMAQ est déjà à jour.");
        }
        if (answer.status != 200)
            co_return QStringLiteral("Catalogue ZELMAQ indisponible pour le moment (%1).")
                .arg(answer.status);
        const std::optional<int> count = co_await store(answer, request.url().toString());
        if (!count)
            co_return QStringLiteral("Le fichier catalogue ZELMAQ est vide.");
        if (self)
            emit self->catalogStored();
        co_return QStringLiteral("Catalogue ZELMAQ mis à jour : %1.")
            .arg(counted(*count, QStringLiteral("produit"), QStringLiteral("produits")));
    } catch (const NoConnection &) {
        co_return QStringLiteral(
            "Pas de connexion. Le dernier catalogue téléchargé reste utilisé.");
    } catch (const CatalogTooLargeError &error) {
        // A whole sentence of its own.
        co_return QStringLiteral("Mise à jour du catalogue impossible. ")
            + QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        co_return impossible(QString::fromUtf8(error.what()));
    }
}

bool SyncService::isRunning()
{
    return downloadRunning;
}

void SyncService::setTimeLimit(std::chrono::milliseconds limit)
{
    m_timeLimit = limit;
}

} // namespace velmor
