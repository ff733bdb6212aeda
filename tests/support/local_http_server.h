#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QQueue>
#include <QTcpServer>
#include <QUrl>

#include <utility>

class QTcpSocket;

namespace velmor::test {

// A web server on 127.0.0.1 for the program's downloads: it records every
// request and gives each the next answer the test scripted (500 when none is
// left). Every answer closes its connection.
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

    LocalHttpServer();

    // http://127.0.0.1:<port>
    QUrl url() const;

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
    QTcpServer m_server;
};

} // namespace velmor::test
