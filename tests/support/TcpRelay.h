/*
 * Simulates a server outage: the relay keeps one fixed local port that nothing listens on while it
 * is down, open() starts listening on that port, and each accepted connection gets an upstream
 * socket to the target, with bytes copied both ways. close() stops listening and aborts every
 * client still alive, so clients see the server vanish.
 */
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace vendara::test {

// A server that is down, then up: a local port that refuses connections until open(), then
// forwards every connection to the real server behind it, until close().
class TcpRelay : public QObject {
public:
    TcpRelay(QString targetHost, quint16 targetPort)
        : m_host(std::move(targetHost))
        , m_targetPort(targetPort) {
        // Listening on port 0 and closing at once picks a free port number that then stays the
        // same across every open() and close().
        QTcpServer probe; // a port nobody listens on
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        connect(&m_server, &QTcpServer::newConnection, this, &TcpRelay::accept);
    }

    quint16 port() const { return m_port; }
    // Connections forwarded so far: none while the relay is down.
    int connections() const { return m_connections; }
    bool open() { return m_server.listen(QHostAddress::LocalHost, m_port); }
    void close() {
        m_server.close();
        for (const QPointer<QTcpSocket> &client : std::as_const(m_clients)) {
            if (client) {
                client->abort();
            }
        }
    }

private:
    void accept() {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            ++m_connections;
            // The upstream socket is a child of the client, so it goes with it when the client's
            // deleteLater runs.
            auto *upstream = new QTcpSocket(client);
            m_clients << client;
            connect(client, &QTcpSocket::readyRead, upstream,
                    [client, upstream] { upstream->write(client->readAll()); });
            connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] {
                if (client->isOpen()) {
                    client->write(upstream->readAll());
                }
            });
            connect(client, &QTcpSocket::disconnected, upstream,
                    [upstream] { upstream->disconnectFromHost(); });
            // When the target hangs up, bytes still waiting from it are handed to the client
            // before the client side closes.
            connect(upstream, &QTcpSocket::disconnected, client, [client, upstream] {
                if (client->isOpen()) {
                    client->write(upstream->readAll());
                    client->disconnectFromHost();
                }
            });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            upstream->connectToHost(m_host, m_targetPort);
            // Data already waiting on the client is forwarded here, since the readyRead handler
            // only covers data that arrives later.
            if (client->bytesAvailable()) {
                upstream->write(client->readAll());
            }
        }
    }

    QString m_host;
    quint16 m_targetPort;
    quint16 m_port = 0;
    int m_connections = 0;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_clients;
};

} // namespace vendara::test
