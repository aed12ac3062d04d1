// The simulated ECCP engine: XML requests on TCP port 20005, answered from the call center's
// state, and the engine's unsolicited events for every agent sent to every logged-in client.
// Each document goes out after an XML declaration and a line feed, as the real engine writes them.
#pragma once

#include "call_center.h"
#include "request_log.h"

#include <QHash>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;
class QXmlStreamReader;

class EccpEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 20005;

    EccpEngine(CallCenter &center, RequestLog &log, QObject *parent = nullptr);

    bool listen(const QString &host);
    QString errorString() const { return m_server.errorString(); }

    // While paused, requests are read and logged but never answered.
    void setAnswersPaused(bool paused) { m_paused = paused; }
    bool answersPaused() const { return m_paused; }
    // Drops every client connection, as an engine restart would.
    void disconnectAll();
    int clientCount() const { return int(m_clients.size()); }

private:
    struct Client
    {
        QString buffer;
        bool loggedIn = false;
    };

    void onConnection();
    void onData(QTcpSocket *socket);
    void handleDocument(QTcpSocket *socket, const QString &document);
    QString answer(Client &client, const QString &name, const QMap<QString, QString> &params);
    QString agentStatus(const QString &agentNumber) const;
    bool passwordMatches(const QString &sent) const;
    void send(QTcpSocket *socket, const QString &document);
    void broadcast(const QString &document);

    CallCenter &m_center;
    RequestLog &m_log;
    QTcpServer m_server;
    QHash<QTcpSocket *, Client> m_clients;
    bool m_paused = false;
};

// Cuts complete documents off the front of `buffer`: blanks and one XML declaration before each
// are dropped; text that cannot start a document is skipped up to the next "<".
QStringList takeDocuments(QString &buffer);
