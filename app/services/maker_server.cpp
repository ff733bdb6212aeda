/*
 * Chooses and checks the maker's server address, builds requests to it and fetches an answer under
 * a time limit and a size limit. makerServerRefusal() has to come before makerRequest(), which
 * does not check the address itself; an empty refusal means the address is accepted.
 * fetchFromMaker() then returns an answer with its HTTP status or throws, with NoConnection set
 * apart for failures to reach the server.
 */
#include "maker_server.h"

#include "config.h"
#include "format.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopeGuard>
#include <qcoronetworkreply.h>

#include <memory>

namespace velmor {

namespace {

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

// Aborts `reply` as soon as its body, announced or received, passes
// `maxBytes`; the flag tells afterwards why it was aborted.
std::shared_ptr<bool> limitBody(QNetworkReply *reply, qint64 maxBytes)
{
    auto tooLarge = std::make_shared<bool>(false);
    const auto check = [reply, tooLarge, maxBytes] {
        // Without a Content-Length the header converts to 0 and only the received bytes count.
        // Nothing reads the body before the end, so bytesAvailable() is all that has arrived.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > maxBytes || reply->bytesAvailable() > maxBytes) {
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

} // namespace

QUrl makerServer()
{
    const QString override = qEnvironmentVariable("VELMOR_SERVER_URL");
    return QUrl(override.isEmpty() ? QString::fromUtf8(config::serverUrl) : override,
                QUrl::StrictMode);
}

QString makerServerRefusal(const QUrl &server)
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

QNetworkRequest makerRequest(const QUrl &server, const QString &path)
{
    // A path starting with a slash replaces the server's own: on /app/, files/a gives /app/files/a
    // but /files/a stays /files/a.
    QNetworkRequest request(server.resolved(QUrl(path)));
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

QByteArray ServerAnswer::header(const QByteArray &name) const
{
    // The case of a header name does not matter and the first match wins. An empty result can mean
    // an absent header or an empty one.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QCoro::Task<ServerAnswer> fetchFromMaker(QNetworkAccessManager *network, QNetworkRequest request,
                                         std::chrono::milliseconds limit, qint64 maxBytes)
{
    // The manager owns its replies and may go first, when the program ends.
    const QPointer<QNetworkReply> reply = network->get(request);
    const auto cleanup = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    const std::shared_ptr<bool> tooLarge = limitBody(reply, maxBytes);
    const bool finished = co_await qCoro(reply.data()).waitForFinished(limit);
    // The reply may have been deleted during the wait, so this test comes before any use of it.
    if (!reply)
        throw std::runtime_error("téléchargement interrompu");
    if (!finished) {
        reply->abort();
        throw std::runtime_error(QStringLiteral("pas de réponse complète du serveur en %1 s")
                                     .arg(qty(limit.count() / 1000.0))
                                     .toStdString());
    }
    // Tested before error(), because abort() leaves an error of its own that would hide the size
    // as the reason.
    if (*tooLarge)
        throw std::runtime_error(
            QStringLiteral("le fichier dépasse %1 Mo").arg(qty(maxBytes / 1e6)).toStdString());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The body of any answer but 200 is not read, so only there a failure counts.
    if (reply->error() != QNetworkReply::NoError && (!status.isValid() || status.toInt() == 200))
        throwFailureOf(*reply);
    // An answer such as 404 also ends here instead of throwing, so the caller has to look at the
    // status.
    co_return ServerAnswer {status.toInt(), reply->rawHeaderPairs(), reply->readAll()};
}

} // namespace velmor
