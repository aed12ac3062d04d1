// One running console per workstation: the first instance listens on loopback, a later
// start knocks and leaves.
#pragma once

#include <QObject>
#include <QTcpServer>

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kPort = 47615;

    explicit SingleInstance(QObject *parent = nullptr);

    // True when this process is the first instance and now listens; false when another
    // instance holds the port and was asked to show itself.
    bool ensure(quint16 port = kPort);

signals:
    // Any connection, whatever it sends.
    void showRequested();

private:
    QTcpServer m_server;
};
