#pragma once

#include "main.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <qcorotask.h>

#include <chrono>
#include <stdexcept>
#include <utility>

class QNetworkAccessManager;

namespace velmor {

// The maker's server: VELMOR_SERVER_URL from the environment when set, else
// the build's configuration value.
VELMOR_APP_EXPORT QUrl makerServer();

// Why nothing may be fetched from `server`, or empty when it may: HTTPS, or
// plain HTTP for a server on this machine, for trying the program.
VELMOR_APP_EXPORT QString makerServerRefusal(const QUrl &server);

// A GET of `path` on `server` that never follows a redirect from HTTPS down
// to plain HTTP.
VELMOR_APP_EXPORT QNetworkRequest makerRequest(const QUrl &server, const QString &path);

// The server could not be reached at all: no network, unknown host, nobody
// listening.
class VELMOR_APP_EXPORT NoConnection : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What the server answered.
struct VELMOR_APP_EXPORT ServerAnswer
{
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;

    // The value of the header `name` (any case), empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// The whole exchange, connection to last byte, within `limit`, reading at
// most `maxBytes` of body. Throws NoConnection when the server cannot be
// reached, std::runtime_error (with the reason in French) for any other
// failure; an HTTP status other than 200 is an answer, not a failure.
VELMOR_APP_EXPORT QCoro::Task<ServerAnswer> fetchFromMaker(QNetworkAccessManager *network,
                                                           QNetworkRequest request,
                                                           std::chrono::milliseconds limit,
                                                           qint64 maxBytes);

} // namespace velmor
