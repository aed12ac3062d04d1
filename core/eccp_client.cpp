#include "eccp_client.h"

#include "app_config.h"
#include "json_text.h"
#include "wait_clock.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <memory>

namespace {

// Bytes taken from the socket at a time, so the backlog cap is checked often.
constexpr qint64 kReadSlice = 64 * 1024;

} // namespace

// A request waiting for its answer. It lives in the waiting coroutine; its timer fires at the
// time-out, or at once when the answer arrives, so the caller always resumes from the event loop.
struct EccpClient::Pending
{
    QTimer timer;
    std::optional<EccpElement> response;
};

EccpClient::EccpClient(QString host, const AppConfig &config, QObject *parent)
    : QObject(parent), m_host(std::move(host)), m_config(config)
{
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, [this] { tick(); });
}

EccpClient::~EccpClient()
{
    stop(false);
}

QString EccpClient::esc(QString value)
{
    value.replace(u'&', QStringLiteral("&amp;"));
    value.replace(u'<', QStringLiteral("&lt;"));
    value.replace(u'>', QStringLiteral("&gt;"));
    return value;
}

QByteArray EccpClient::requestBytes(qint64 id, const QString &name, const EccpParams &params)
{
    QString text =
        QStringLiteral("<request id=\"") + QString::number(id) + QStringLiteral("\"><") + name + u'>';
    for (const auto &[key, value] : params)
        text += u'<' + key + u'>' + esc(value) + QStringLiteral("</") + key + u'>';
    text += QStringLiteral("</") + name + QStringLiteral("></request>");
    return text.toUtf8();
}

QString EccpClient::loginPassword(const QString &password)
{
    static const QRegularExpression hexDigest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    if (hexDigest.match(password).hasMatch()) return password;
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString EccpClient::agentChannelFor(const QString &number)
{
    QString digits;
    for (const QChar c : number)
        if (c >= u'0' && c <= u'9') digits += c;
    return QStringLiteral("Agent/") + digits;
}

QCoro::Task<> EccpClient::connect()
{
    QPointer self(this);
    m_stopped = false;
    dropSocket(); // a second connect replaces the first connection

    auto socket = std::make_unique<QTcpSocket>();
    QTimer settled; // fires at the time-out, or at once when the attempt ends either way
    settled.setSingleShot(true);
    QObject::connect(socket.get(), &QTcpSocket::connected, &settled, [&settled] { settled.start(0); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, &settled, [&settled] { settled.start(0); });
    WaitClock::current().start(settled, kConnectTimeout);
    socket->connectToHost(m_host, kPort);
    co_await settled;

    if (!self) throw EccpError(QStringLiteral("ECCP: cliente encerrado"));
    if (socket->state() != QAbstractSocket::ConnectedState) {
        if (socket->error() != QAbstractSocket::UnknownSocketError) throw EccpError(socket->errorString());
        throw EccpError(QStringLiteral("ECCP: tempo esgotado ao conectar a %1:%2").arg(m_host).arg(kPort));
    }
    if (m_stopped) {
        socket->abort();
        throw EccpError(QStringLiteral("ECCP: cliente encerrado"));
    }

    socket->disconnect(&settled);
    // Requests are a few hundred bytes and a call pop waits on each: never hold one back for
    // the acknowledgement of the previous.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket = socket.release();
    m_socket->setParent(this);
    // What a previous connection left half-sent can never be completed by this one.
    m_decoder.resetState();
    m_buffer.clear();
    QTcpSocket *mine = m_socket;
    QObject::connect(mine, &QTcpSocket::readyRead, this, &EccpClient::onReadyRead);
    QObject::connect(mine, &QTcpSocket::errorOccurred, this, [this, mine] { onLost(mine); });
    QObject::connect(mine, &QTcpSocket::disconnected, this, [this, mine] { onLost(mine); });

    try {
        co_await login();
    } catch (...) {
        // Close what this attempt opened, so it neither lingers nor reconnects by itself.
        if (self && m_socket == mine) dropSocket();
        throw;
    }
    if (!self) throw EccpError(QStringLiteral("ECCP: cliente encerrado"));
    if (m_socket != mine) throw EccpError(QStringLiteral("ECCP: conexao perdida durante o login"));
    m_online = true;
}

QCoro::Task<> EccpClient::login()
{
    const EccpParams params{
        {QStringLiteral("username"), m_config.eccpUser().value_or(QString())},
        {QStringLiteral("password"), loginPassword(m_config.eccpPassword().value_or(QString()))},
    };
    const EccpElement response = co_await exchange(QStringLiteral("login"), params, true);
    if (!text(response)) throw EccpError(QStringLiteral("ECCP: login de cliente falhou (sem app_cookie)"));
}

QCoro::Task<EccpElement> EccpClient::request(QString name, EccpParams params)
{
    return exchange(std::move(name), std::move(params), false);
}

QCoro::Task<EccpElement> EccpClient::exchange(QString name, EccpParams params, bool beforeLogin)
{
    QPointer self(this);
    const qint64 id = ++m_counter;
    const QByteArray bytes = requestBytes(id, name, params);
    Pending pending;
    pending.timer.setSingleShot(true);
    m_pending.insert(id, &pending);
    // Only the login goes out before the login has succeeded: an engine answers other requests
    // on a fresh connection with errors, which would read as "offline".
    if (m_socket && (m_online || beforeLogin)) m_socket->write(bytes);
    WaitClock::current().start(pending.timer, kRequestTimeout);
    co_await pending.timer;

    if (self) m_pending.remove(id);
    if (!pending.response) throw EccpError(QStringLiteral("ECCP: sem resposta para ") + name);
    co_return std::move(*pending.response);
}

void EccpClient::onReadyRead()
{
    QTcpSocket *socket = m_socket;
    while (socket && socket == m_socket && socket->bytesAvailable() > 0)
        onData(socket->read(kReadSlice));
}

void EccpClient::onData(const QByteArray &bytes)
{
    const QString text = m_decoder.decode(bytes);
    m_buffer.append(text);
    const QStringList documents = drainDocuments(m_buffer);
    bool agentEvent = false;
    for (const QString &document : documents) {
        const std::optional<EccpElement> root = parseEccpDocument(document);
        if (!root) continue;
        if (root->name == u"event") {
            // An event naming the watched agent calls for a poll now rather than at the next tick.
            if (!m_agentChannel) continue;
            for (const EccpElement &kind : root->children)
                if (childText(&kind, u"agent_number") == m_agentChannel ||
                    childText(&kind, u"agent") == m_agentChannel)
                    agentEvent = true;
            continue;
        }
        if (root->name != u"response") continue;
        const std::optional<qint64> id = parseInteger(root->attribute(u"id"));
        if (!id) continue;
        Pending *pending = m_pending.take(*id);
        if (!pending) continue;
        pending->response = std::move(*root);
        pending->timer.start(0);
    }
    if (m_buffer.size() > kMaxBacklog) {
        // A document that never ends must not grow without limit: start over on a new connection.
        m_buffer.clear();
        onLost(m_socket);
        return;
    }
    if (agentEvent) tick();
}

void EccpClient::onLost(QTcpSocket *socket)
{
    if (!socket || socket != m_socket) return;
    const bool established = m_online;
    dropSocket();
    // During the login the connect attempt itself fails (by its time-out); only an established
    // connection arranges a reconnection, and only once per loss.
    if (established) scheduleReconnect();
}

void EccpClient::dropSocket()
{
    m_online = false;
    if (!m_socket) return;
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void EccpClient::scheduleReconnect()
{
    if (m_stopped) return;
    dropSocket();
    if (m_reconnecting) return;
    reconnectLoop();
}

QCoro::Task<> EccpClient::reconnectLoop()
{
    QPointer self(this);
    m_reconnecting = true;
    for (;;) {
        co_await WaitClock::current().pause(kReconnectDelay.count());
        if (!self) co_return;
        if (m_stopped) break;
        try {
            co_await connect();
        } catch (const std::exception &) {
            if (!self) co_return;
            if (m_stopped) break;
            continue;
        }
        if (!self) co_return;
        if (m_stopped) {
            dropSocket();
            break;
        }
        if (m_agentChannel) restartWatch();
        break;
    }
    m_reconnecting = false;
}

void EccpClient::dispose()
{
    stop(true);
}

void EccpClient::stop(bool closeFeed)
{
    m_stopped = true;
    m_pollTimer.stop();
    dropSocket();
    if (!m_feedClosed) {
        m_feedClosed = true;
        if (closeFeed) emit statusStreamClosed();
    }
}

void EccpClient::watchAgent(const QString &number)
{
    m_agentChannel = agentChannelFor(number);
    restartWatch();
}

void EccpClient::restartWatch()
{
    m_pollTimer.stop();
    if (m_stopped) return;
    tick();
    WaitClock::current().start(m_pollTimer, kPollInterval);
}

QCoro::Task<> EccpClient::tick()
{
    if (m_stopped || !m_agentChannel) co_return;
    QPointer self(this);
    try {
        const EccpAgentStatus status = co_await getAgentStatus(*m_agentChannel);
        if (!self || m_feedClosed) co_return;
        emit statusStream(status);
    } catch (const std::exception &) {
        // A poll that fails adds nothing; the next comes at its time.
    }
}

QCoro::Task<EccpAgentStatus> EccpClient::getAgentStatus(QString agentChannel)
{
    const EccpParams params{{QStringLiteral("agent_number"), agentChannel}};
    const EccpElement response = co_await request(QStringLiteral("getagentstatus"), params);
    const EccpElement *answer = firstChild(&response, u"getagentstatus_response");
    EccpAgentStatus status;
    status.status = childText(answer, u"status").value_or(QStringLiteral("offline"));
    if (const EccpElement *call = firstChild(answer, u"callinfo")) {
        const QString callid = childText(call, u"callid").value_or(QString());
        if (!callid.isEmpty()) status.call = EccpCallInfo{callid};
    }
    co_return status;
}
