/*
 * Speaks just enough HTTP to test downloads against real sockets. A connection's bytes gather in
 * `m_pending` until the head is complete; the request is then recorded, the connection leaves
 * `m_pending`, and the next scripted answer is written in the way its delivery asks. Everything is
 * driven by signals, so nothing is accepted or answered unless the event loop of the server's
 * thread runs. Answers should be queued before the request arrives, as one that finds none gets
 * the 500.
 */
#include "local_http_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace velmor::test {

namespace {

QByteArray reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

// Header names are compared without regard to case, as HTTP treats them: "content-length" in an
// answer also counts.
bool hasHeader(const LocalHttpServer::Answer &answer, const QByteArray &name)
{
    for (const auto &[key, value] : answer.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray head(const LocalHttpServer::Answer &answer)
{
    using Delivery = LocalHttpServer::Delivery;
    QByteArray text = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + reasonOf(answer.status) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : answer.headers)
        text += name + ": " + value + "\r\n";
    // A length given by the test is kept even when it differs from the body's size, which lets an
    // answer announce more than it sends.
    if (answer.delivery != Delivery::untilClose && !hasHeader(answer, "Content-Length"))
        text += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    return text + "\r\n";
}

LocalHttpServer::Request parseRequest(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    // Splitting on '\n' leaves a '\r' at the end of each line, which trimming removes. A request
    // line with missing parts gives an empty method or path.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    LocalHttpServer::Request request {requestLine.value(0), requestLine.value(1), {}};
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
    }
    return request;
}

void trickle(QTcpSocket *socket, const QByteArray &body)
{
    // A child of the socket, so it stops with it when the client leaves early.
    auto *timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        // Tested before writing, so the connection closes one tick after the last byte: three
        // bytes go out at about 50, 100 and 150 ms, and the close follows at 200.
        if (*sent == body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(50);
}

QByteArray fixture(const QString &name)
{
    // An unreadable file gives empty bytes, and these a null certificate or key, not an error
    // here.
    QFile file(QStringLiteral(VELMOR_FIXTURES_DIR "/tls/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

LocalHttpServer::LocalHttpServer(const std::optional<QSslConfiguration> &tls)
{
    if (tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A TLS connection is pending once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &LocalHttpServer::accept);
    // No port is given, so the system picks a free one; url() reads it back.
    m_server->listen(QHostAddress::LocalHost);
}

QUrl LocalHttpServer::url() const
{
    const bool tls = qobject_cast<QSslServer *>(m_server.get());
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort()));
}

QSslConfiguration LocalHttpServer::tlsFixture()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(fixture(QStringLiteral("localhost.crt"))));
    tls.setPrivateKey(QSslKey(fixture(QStringLiteral("localhost.key")), QSsl::Rsa));
    return tls;
}

QUrl LocalHttpServer::closedPort()
{
    // A port just given back by the system is not handed out again at once.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void LocalHttpServer::accept()
{
    // One signal may stand for several waiting connections, so all are taken.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        m_pending.insert(socket, {});
    }
}

void LocalHttpServer::read(QTcpSocket *socket)
{
    if (!m_pending.contains(socket)) {
        socket->readAll(); // already answered
        return;
    }
    QByteArray &received = m_pending[socket];
    received += socket->readAll();
    // A head may arrive in several pieces; nothing is answered before the blank line that ends it.
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    requests << parseRequest(received.left(end));
    // `received` refers into this hash and must not be used from here on. Removing the entry also
    // marks the socket as answered, so later bytes are dropped.
    m_pending.remove(socket);
    answer(socket,
           answers.isEmpty() ? Answer {500, {}, "no answer scripted", Delivery::complete}
                             : answers.dequeue());
}

void LocalHttpServer::answer(QTcpSocket *socket, const Answer &answer)
{
    // The socket stays open, leaving the client to its own timeout.
    if (answer.delivery == Delivery::never)
        return;
    socket->write(head(answer));
    if (answer.delivery == Delivery::trickle) {
        trickle(socket, answer.body);
        return;
    }
    socket->write(answer.body);
    // Qt closes the connection only once the bytes still waiting have been written.
    socket->disconnectFromHost();
}

} // namespace velmor::test
