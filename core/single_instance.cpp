/*
 * Uses a loopback port as the lock between instances: ensure either takes the port or connects to
 * its holder, whose connection handler emits showRequested.
 */
#include "single_instance.h"

#include <QTcpSocket>

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained until it
        // gives null.
        while (QTcpSocket *peer = m_server.nextPendingConnection()) {
            emit showRequested();
            peer->close();
            peer->deleteLater();
        }
    });
}

bool SingleInstance::ensure(quint16 port)
{
    if (m_server.listen(QHostAddress(QHostAddress::LocalHost), port)) return true;
    QTcpSocket knock;
    knock.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // The waits block without an event loop, so each has a time limit.
    if (knock.waitForConnected(2000)) {
        knock.write("show");
        knock.flush();
        knock.waitForBytesWritten(2000);
        knock.disconnectFromHost();
        if (knock.state() != QAbstractSocket::UnconnectedState) knock.waitForDisconnected(1000);
    }
    return false;
}
