#include "sync_service.h"

#include "catalog_import.h"
#include "clock.h"
#include "config.h"
#include "format.h"
#include "settings.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <qcoronetworkreply.h>

#include <memory>
#include <stdexcept>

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

// The server could not be reached at all: no network, unknown host, nobody
// listening.
class NoConnection : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the download needs of the server's answer.
struct Answer
{
    int status = 0;
    QString etag;
    QString lastModified;
    QByteArray body;
};

bool isSocketFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    // The socket's other failures, host or network unreachable among them.
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

bool isLoopback(const QString &host)
{
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// Why the catalogue may not be fetched from `server`, or empty when it may.
// Plain HTTP is left to a server on this machine, for trying the program.
QString refusalOf(const QUrl &server)
{
    if (!server.isValid() || server.host().isEmpty()) {
        // An invalid address has no text left to show.
        const QString text = server.toString();
        const QString unreadable = QStringLiteral("adresse du serveur illisible");
        return text.isEmpty() ? unreadable : unreadable + QStringLiteral(" (%1)").arg(text);
    }
    const QString scheme = server.scheme();
    if (scheme == QLatin1String("https")
        || (scheme == QLatin1String("http") && isLoopback(server.host())))
        return {};
    return QStringLiteral("l’adresse du serveur doit commencer par https:// (%1)")
        .arg(server.toString());
}

QNetworkRequest catalogRequest(const QUrl &server)
{
    QNetworkRequest request(server.resolved(QUrl(catalogPath)));
    // Never from HTTPS down to plain HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    const Settings &settings = Settings::instance();
    const QString etag = settings.get(QStringLiteral("catalog_file_etag"));
    const QString modified = settings.get(QStringLiteral("catalog_file_modified"));
    if (!etag.isEmpty())
        request.setRawHeader("If-None-Match", etag.toLatin1());
    if (!modified.isEmpty())
        request.setRawHeader("If-Modified-Since", modified.toLatin1());
    return request;
}

// Aborts `reply` as soon as its body, announced or received, passes the
// limit; the flag tells afterwards why it was aborted.
std::shared_ptr<bool> limitBody(QNetworkReply *reply)
{
    auto tooLarge = std::make_shared<bool>(false);
    const auto check = [reply, tooLarge] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > maxCatalogBytes || reply->bytesAvailable() > maxCatalogBytes) {
            *tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
    return tooLarge;
}

[[noreturn]] void throwFailureOf(const QNetworkReply &reply)
{
    if (isSocketFailure(reply.error()))
        throw NoConnection(reply.errorString().toStdString());
    throw std::runtime_error(reply.errorString().toStdString());
}

// The whole exchange, connection to last byte, within `limit`. Throws
// NoConnection when the server cannot be reached, std::runtime_error for any
// other failure; an HTTP status other than 200 is an answer, not a failure.
QCoro::Task<Answer> fetch(QNetworkAccessManager *network, QNetworkRequest request,
                          std::chrono::milliseconds limit)
{
    // The manager owns its replies and may go first, when the program ends.
    const QPointer<QNetworkReply> reply = network->get(request);
    const auto cleanup = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    const std::shared_ptr<bool> tooLarge = limitBody(reply);
    const bool finished = co_await qCoro(reply.data()).waitForFinished(limit);
    if (!reply)
        throw std::runtime_error("téléchargement interrompu");
    if (!finished) {
        reply->abort();
        throw std::runtime_error(QStringLiteral("pas de réponse complète du serveur en %1 s")
                                     .arg(qty(limit.count() / 1000.0))
                                     .toStdString());
    }
    if (*tooLarge)
        throw std::runtime_error(QStringLiteral("le fichier dépasse %1 Mo")
                                     .arg(maxCatalogBytes / 1'000'000)
                                     .toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The body of any answer but 200 is not read, so only there a failure counts.
    if (reply->error() != QNetworkReply::NoError && (!status.isValid() || status.toInt() == 200))
        throwFailureOf(*reply);
    co_return Answer {status.toInt(), QString::fromLatin1(reply->rawHeader("ETag")),
                      QString::fromLatin1(reply->rawHeader("Last-Modified")), reply->readAll()};
}

QString impossible(const QString &reason)
{
    return QStringLiteral("Mise à jour du catalogue impossible : ") + reason;
}

QString now()
{
    return toIsoText(Clock::now());
}

// Stores the catalogue of a 200 answer and gives the sentence for the person.
QString store(const Answer &answer, const QString &address)
{
    const QString defaultCurrency
        = Settings::instance().get(QStringLiteral("default_currency"), QStringLiteral("USD"));
    const QList<Product> products = CatalogImport::parse(answer.body, address, defaultCurrency);
    // The validators stay as they were, so the next run fetches the file again.
    if (products.isEmpty())
        return QStringLiteral("Le fichier catalogue ZELMAQ est vide.");
    const int count = CatalogImport::save(products, true);
    Settings::instance().setMany({{QStringLiteral("catalog_file_etag"), answer.etag},
                                  {QStringLiteral("catalog_file_modified"), answer.lastModified},
                                  {QStringLiteral("catalog_last_check"), now()}});
    return QStringLiteral("Catalogue ZELMAQ mis à jour : %1 produits.").arg(count);
}

} // namespace

SyncService::SyncService(QObject *parent)
    : SyncService(nullptr, configuredServer(), parent)
{
    m_network = new QNetworkAccessManager(this);
}

SyncService::SyncService(QNetworkAccessManager *network, const QUrl &server, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_server(server)
{
}

QUrl SyncService::configuredServer()
{
    const QString override = qEnvironmentVariable("VELMOR_SERVER_URL");
    return QUrl(override.isEmpty() ? QString::fromUtf8(config::serverUrl) : override,
                QUrl::StrictMode);
}

QCoro::Task<QString> SyncService::syncCatalogFile()
{
    if (downloadRunning)
        co_return QStringLiteral("Mise à jour déjà en cours.");
    const RunningFlag running;
    if (const QString refusal = refusalOf(m_server); !refusal.isEmpty())
        co_return impossible(refusal);
    const QNetworkRequest request = catalogRequest(m_server);
    // Nothing of this object is used after the wait: it may be gone by then.
    try {
        const Answer answer = co_await fetch(m_network, request, m_timeLimit);
        if (answer.status == 304) {
            Settings::instance().set(QStringLiteral("catalog_last_check"), now());
            co_return QStringLiteral("Le catalogue ZELMAQ est déjà à jour.");
        }
        if (answer.status != 200)
            co_return QStringLiteral("Catalogue ZELMAQ indisponible pour le moment (%1).")
                .arg(answer.status);
        co_return store(answer, request.url().toString());
    } catch (const NoConnection &) {
        co_return QStringLiteral(
            "Pas de connexion. Le dernier catalogue téléchargé reste utilisé.");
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
