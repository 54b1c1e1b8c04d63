#include "TcpProxy.h"

#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace lumen::test {

class TcpProxy::Relay : public QObject
{
public:
    explicit Relay(quint16 target)
        : m_target(target)
    {
        connect(&m_server, &QTcpServer::newConnection, this, &Relay::accept);
    }

    bool listen(quint16 port)
    {
        return m_server.listen(QHostAddress::LocalHost, port);
    }
    quint16 port() const { return m_server.serverPort(); }

    void drop()
    {
        m_server.close();
        // Every connection ends at once, as when the server's machine went away.
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
        m_sockets.clear();
    }

private:
    void accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            auto *server = new QTcpSocket(this);
            client->setParent(this);
            m_sockets.append(client);
            m_sockets.append(server);
            const auto pipe = [](QTcpSocket *from, QTcpSocket *to) {
                QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] {
                    if (to->state() == QAbstractSocket::ConnectedState)
                        to->write(from->readAll());
                });
                QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
            };
            pipe(client, server);
            pipe(server, client);
            // What the client sends before the relay reached the server waits in the client socket.
            connect(server, &QTcpSocket::connected, client, [client, server] { server->write(client->readAll()); });
            server->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

    quint16 m_target;
    QTcpServer m_server{this}; // a child, so it moves to the relay's thread with it
    QList<QPointer<QTcpSocket>> m_sockets;
};

TcpProxy::TcpProxy(quint16 target)
    : m_target(target)
{
    m_thread.start();
    m_relay = new Relay(target);
    m_relay->moveToThread(&m_thread);
    start();
}

TcpProxy::~TcpProxy()
{
    stop();
    QMetaObject::invokeMethod(m_relay, [relay = m_relay] { delete relay; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool TcpProxy::start()
{
    bool listening = false;
    QMetaObject::invokeMethod(
        m_relay,
        [this, &listening] {
            listening = m_relay->listen(m_port);
            m_port = m_relay->port();
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

void TcpProxy::stop()
{
    QMetaObject::invokeMethod(m_relay, [relay = m_relay] { relay->drop(); }, Qt::BlockingQueuedConnection);
}

} // namespace lumen::test
