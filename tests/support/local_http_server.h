#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class QTcpSocket;

namespace velmor::test {

// A web server on 127.0.0.1 for the program's downloads: it records every
// request and gives each the next answer the test scripted (500 when none is
// left). Every answer closes its connection. Plain HTTP, or HTTPS with the
// certificate of tlsFixture().
class LocalHttpServer : public QObject
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    enum class Delivery {
        complete, // Content-Length (unless the answer gives one), then the body
        untilClose, // no length: the body ends when the connection closes
        trickle, // Content-Length, then the body a byte every 50 ms
        never, // reads the request and says nothing
    };

    struct Answer
    {
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        Delivery delivery = Delivery::complete;
    };

    // Over TLS with `tls`, else plain HTTP.
    explicit LocalHttpServer(const std::optional<QSslConfiguration> &tls = {});

    // http://127.0.0.1:<port>, or https:// over TLS.
    QUrl url() const;

    // A self-signed certificate for 127.0.0.1 and localhost (valid 2020 to
    // 2120) with its key, for a server; trusted by nobody unless a test adds it.
    static QSslConfiguration tlsFixture();

    QQueue<Answer> answers;
    QList<Request> requests;

    // An address on this machine where nobody listens.
    static QUrl closedPort();

private:
    void accept();
    void read(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Answer &answer);

    // Before the server: its sockets still report their end while it goes.
    QHash<QTcpSocket *, QByteArray> m_pending; // request heads still coming
    std::unique_ptr<QTcpServer> m_server;
};

} // namespace velmor::test

Q_DECLARE_METATYPE(velmor::test::LocalHttpServer::Answer)
