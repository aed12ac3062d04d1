// One running console per workstation: the first instance listens on loopback, a later
// start knocks and leaves. The console answers a knock with a greeting line, so a later start
// can tell a running console from another program that holds the port.
#pragma once

#include <QObject>
#include <QTcpServer>

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 kPort = 47615;
    static constexpr char kGreeting[] = "NORVI RADAVAZORO console\n";

    enum class Start {
        First,          // this process listens now
        AlreadyRunning, // a console holds the port and was asked to show itself
        PortTaken,      // the port is held, but no console answered the knock
    };

    explicit SingleInstance(QObject *parent = nullptr);

    Start ensure(quint16 port = kPort);

    // What the agent reads when the port is held by another program.
    static QString portTakenMessage(quint16 port = kPort);

signals:
    // Any connection, whatever it sends.
    void showRequested();

private:
    QTcpServer m_server;
};
