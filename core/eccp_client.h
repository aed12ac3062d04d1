// The client of the PBX's call-center engine (ECCP: XML requests and responses over TCP port
// 20005). It logs in as a client application, correlates answers with requests by id,
// reconnects by itself, and follows one agent's status for the console.
//
// Use from the console:
//     auto *eccp = new EccpClient(host, config, this);
//     co_await eccp->connect();              // throws EccpError / std::exception on failure
//     eccp->watchAgent(auth.agentNumber);    // polls every 1.5 s from now on
//     QObject::connect(eccp, &EccpClient::statusStream, this, &AgentFollowing::onEccpStatus);
//     ...
//     eccp->dispose();                       // for good: no more reconnections or statuses
//
// Everything runs on the thread that made the client. The client may be deleted at any time
// (it disposes of itself); work still waiting on it ends quietly.
#pragma once

#include "eccp_framing.h"
#include "eccp_xml.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringDecoder>
#include <QTimer>
#include <chrono>
#include <optional>
#include <stdexcept>

class AppConfig;
class QTcpSocket;

// The agent's current call as the engine reports it.
struct EccpCallInfo
{
    QString callid; // never empty; changes from call to call

    bool operator==(const EccpCallInfo &) const = default;
};

// One answer of the engine about the watched agent.
struct EccpAgentStatus
{
    QString status; // as the engine reports it; "offline" when the answer carries none
    std::optional<EccpCallInfo> call;

    bool operator==(const EccpAgentStatus &) const = default;
};
Q_DECLARE_METATYPE(EccpAgentStatus)

// A failed connection, login or request; what() is the message.
class EccpError : public std::runtime_error
{
public:
    explicit EccpError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Request parameters, written in this order.
using EccpParams = QList<QPair<QString, QString>>;

class EccpClient : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 20005;
    static constexpr std::chrono::milliseconds kConnectTimeout{12000};
    static constexpr std::chrono::milliseconds kRequestTimeout{10000};
    static constexpr std::chrono::milliseconds kReconnectDelay{3000};
    static constexpr std::chrono::milliseconds kPollInterval{1500};
    // Text held for one incomplete document before the connection is dropped and made anew.
    static constexpr qsizetype kMaxBacklog = 1024 * 1024;

    // `host`: the PBX's name or address. The client account (user name, password) is read from
    // `config` at every login; `config` must outlive the client.
    EccpClient(QString host, const AppConfig &config, QObject *parent = nullptr);
    ~EccpClient() override;

    // Opens the connection (12 s at most) and logs in. Fails with the connection's error, a
    // time-out or "ECCP: login de cliente falhou (sem app_cookie)". A connection lost later is
    // made anew every 3 s until dispose().
    QCoro::Task<> connect();

    // Sends one request and gives the engine's `response` element. Fails with
    // "ECCP: sem resposta para <name>" after 10 s without an answer.
    QCoro::Task<EccpElement> request(QString name, EccpParams params);

    // Stops for good: no reconnection, no more polls, no more statuses. Requests still waiting
    // end by their own time-out.
    void dispose();

    // Follows the agent `number` (non-digits are dropped): polls at once, then every 1.5 s,
    // each answer emitted on statusStream. Calling it again restarts the poll.
    void watchAgent(const QString &number);

    QCoro::Task<EccpAgentStatus> getAgentStatus(QString agentChannel);

    const QString &host() const { return m_host; }
    bool isConnected() const { return m_online; }
    bool isStopped() const { return m_stopped; }
    const std::optional<QString> &agentChannel() const { return m_agentChannel; }

    // The wire form of a request: no declaration, no blanks.
    static QByteArray requestBytes(qint64 id, const QString &name, const EccpParams &params);
    static QString esc(QString value);
    // The password as sent: 32 hex digits as they are, anything else as its MD5 in hex.
    static QString loginPassword(const QString &password);
    // "Agent/" and the digits of `number`.
    static QString agentChannelFor(const QString &number);

signals:
    // The status feed: one record per successful poll, in the order the answers arrive.
    // Never emitted after dispose().
    void statusStream(const EccpAgentStatus &status);
    // dispose() closed the feed.
    void statusStreamClosed();

private:
    struct Pending;

    QCoro::Task<EccpElement> exchange(QString name, EccpParams params, bool beforeLogin);
    QCoro::Task<> login();
    QCoro::Task<> tick();
    QCoro::Task<> reconnectLoop();
    void restartWatch();
    void onReadyRead();
    void onData(const QByteArray &bytes);
    void onLost(QTcpSocket *socket);
    void scheduleReconnect();
    void dropSocket();
    void stop(bool closeFeed);

    const QString m_host;
    const AppConfig &m_config;
    QTcpSocket *m_socket = nullptr;
    bool m_online = false; // m_socket is logged in
    bool m_stopped = false;
    bool m_feedClosed = false;
    bool m_reconnecting = false;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    EccpReceiveBuffer m_buffer;
    qint64 m_counter = 0;
    QHash<qint64, Pending *> m_pending;
    std::optional<QString> m_agentChannel;
    QTimer m_pollTimer;
};
