#include "single_instance.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

// A console busy loading its window answers a little late; another program never does.
constexpr int kConnectMs = 2000;
constexpr int kGreetingMs = 5000;

} // namespace

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *peer = m_server.nextPendingConnection()) {
            emit showRequested();
            // A console's knock writes nothing, so nothing unread is left here to reset the
            // connection before the line arrives.
            peer->write(kGreeting);
            connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
            peer->disconnectFromHost();
        }
    });
}

SingleInstance::Start SingleInstance::ensure(quint16 port)
{
    if (m_server.listen(QHostAddress(QHostAddress::LocalHost), port)) return Start::First;
    QTcpSocket knock;
    knock.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!knock.waitForConnected(kConnectMs)) return Start::PortTaken;
    const QDeadlineTimer deadline(kGreetingMs);
    while (!knock.canReadLine() && knock.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        knock.waitForReadyRead(int(deadline.remainingTime()));
    // Nothing is written back: the console came forward on the knock alone, and a write after it
    // closed would only reset the connection.
    const bool console = knock.canReadLine() && knock.readLine() == kGreeting;
    knock.disconnectFromHost();
    if (knock.state() != QAbstractSocket::UnconnectedState) knock.waitForDisconnected(1000);
    return console ? Start::AlreadyRunning : Start::PortTaken;
}

QString SingleInstance::portTakenMessage(quint16 port)
{
    return QStringLiteral("Nao foi possivel iniciar: a porta %1 esta em uso por outro programa.").arg(port);
}
