/*
 * Plays the server side of ECCP on the test's event loop, so its state needs no lock. Bytes from a
 * socket are collected per connection, cut into documents, parsed, recorded and announced by
 * signal, then answered by a test's handler or by the default reply. Replies, events and raw bytes
 * all leave through the connection's outgoing queue, which flush() empties one write at a time.
 * Connections are heap objects listed in m_connections and freed in forget() or the destructor, so
 * a raw pointer to one must not be used after it has left the list.
 */
#include "fake_eccp_engine.h"

#include "eccp_framing.h"
#include "eccp_xml.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

struct FakeEccpEngine::Connection
{
    // Not reused for later connections, so a delayed flush can look its connection up by number
    // after the pointer may have been freed.
    int number = 0;
    QTcpSocket *socket = nullptr;
    EccpReceiveBuffer buffer;
    QList<QByteArray> outgoing; // writes not yet made, in order
    // True while a flush timer is pending; queue() then only appends, which keeps the writes in
    // order.
    bool flushing = false;
};

namespace {

// Element text the way engines write it: markup escaped, non-ASCII as character references.
QByteArray xmlText(const QString &text)
{
    QByteArray out;
    // Goes by code points, not UTF-16 units, so a character outside the basic plane becomes one
    // reference instead of two surrogates. U+00E3 comes out as "&#xE3;".
    for (const char32_t c : text.toUcs4()) {
        if (c == U'&')
            out += "&amp;";
        else if (c == U'<')
            out += "&lt;";
        else if (c == U'>')
            out += "&gt;";
        else if (c < 0x80)
            out += char(c);
        else
            out += "&#x" + QByteArray::number(uint(c), 16).toUpper() + ';';
    }
    return out;
}

} // namespace

EccpReply EccpReply::silence()
{
    EccpReply reply;
    reply.silent = true;
    return reply;
}

FakeEccpEngine::FakeEccpEngine(const QString &address, QObject *parent) : QObject(parent), m_address(address)
{
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &FakeEccpEngine::accept);
    listen();
}

FakeEccpEngine::~FakeEccpEngine()
{
    m_server.close();
    for (Connection *connection : std::as_const(m_connections)) {
        // abort() can emit disconnected, which would run forget() in the middle of this loop,
        // changing the list and freeing the connection a second time.
        connection->socket->disconnect(this);
        connection->socket->abort();
        delete connection->socket;
        delete connection;
    }
}

bool FakeEccpEngine::isListening() const
{
    return m_server.isListening();
}

bool FakeEccpEngine::listen()
{
    if (m_server.isListening()) return true;
    return m_server.listen(QHostAddress(m_address), EccpClient::kPort);
}

void FakeEccpEngine::stopListening()
{
    m_server.close();
}

void FakeEccpEngine::setAccount(const QString &user, const QString &password)
{
    m_user = user;
    m_password = password;
}

void FakeEccpEngine::setAgentStatus(const QString &channel, const QString &status, const QString &callid)
{
    m_agents.insert(channel, {status, callid});
}

void FakeEccpEngine::on(const QString &name, Handler handler)
{
    if (handler)
        m_handlers.insert(name, std::move(handler));
    else
        m_handlers.remove(name);
}

// Builds only the child of the event element; sendEvent() and the eventsBefore list add the outer
// element.
QByteArray FakeEccpEngine::agentEvent(const QByteArray &kind, const QString &channel)
{
    return "<" + kind + "><agent_number>" + channel.toUtf8() +
           "</agent_number><queue>8000</queue><unknown_thing a=\"1\"/></" + kind + ">";
}

int FakeEccpEngine::openConnections() const
{
    return m_connections.size();
}

QList<EccpWireRequest> FakeEccpEngine::requests(const QString &name) const
{
    QList<EccpWireRequest> found;
    for (const EccpWireRequest &request : m_requests)
        if (request.name == name) found.append(request);
    return found;
}

void FakeEccpEngine::accept()
{
    // One newConnection signal may stand for several pending clients, so the loop takes them until
    // none is left.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection;
        connection->number = ++m_connectionCount;
        connection->socket = socket;
        // Takes the socket away from the server, which would otherwise delete it as its child;
        // from here forget() or the destructor does that.
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // pieces go out as written
        m_connections.append(connection);
        QObject::connect(socket, &QTcpSocket::readyRead, this,
                         [this, connection] { onReadyRead(connection); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, connection] { forget(connection); });
    }
}

void FakeEccpEngine::forget(Connection *connection)
{
    // Only the call that removes the connection from the list goes on to free it, so a repeated
    // call does nothing.
    if (!m_connections.removeOne(connection)) return;
    connection->socket->disconnect(this);
    // This may be running inside a signal of the same socket, so its deletion waits for the event
    // loop.
    connection->socket->deleteLater();
    // Held answers keep a raw pointer to their connection and must go before it is deleted, or
    // releaseAnswers() would write to freed memory.
    m_held.removeIf([connection](const HeldAnswer &held) { return held.connection == connection; });
    delete connection;
}

void FakeEccpEngine::onReadyRead(Connection *connection)
{
    const QByteArray bytes = connection->socket->readAll();
    // The raw bytes are kept before any parsing, so received() also shows input that never becomes
    // a recorded request.
    m_received[connection->number] += bytes;
    connection->buffer.append(QString::fromUtf8(bytes));
    for (const QString &document : drainDocuments(connection->buffer)) {
        const std::optional<EccpElement> root = parseEccpDocument(document);
        // Anything but a request element with a child is dropped without a record or an answer.
        if (!root || root->name != u"request" || root->children.empty()) continue;
        EccpWireRequest request;
        request.connection = connection->number;
        request.id = root->attribute(u"id");
        // The first child names the command, and its own children are the parameters.
        request.name = root->children.front().name;
        for (const EccpElement &param : root->children.front().children)
            request.params.append({param.name, param.innerText()});
        request.document = document;
        // Recorded before the signal, so a listener already finds the request in requests().
        m_requests.append(request);
        emit requestReceived(request);
        if (!m_connections.contains(connection)) return; // a listener closed it
        answer(connection, request);
    }
}

EccpReply FakeEccpEngine::defaultReply(const EccpWireRequest &request) const
{
    // The first parameter of that name wins; a missing one gives a null string.
    auto param = [&request](const QString &key) {
        for (const auto &[name, value] : request.params)
            if (name == key) return value;
        return QString();
    };
    EccpReply reply;
    if (request.name == u"login") {
        const bool accepted = param(QStringLiteral("username")) == m_user &&
                              param(QStringLiteral("password")) == EccpClient::loginPassword(m_password);
        // A refused login carries its failure inside login_response, while the other failures
        // below stand directly in the response.
        reply.inner = accepted
                          ? "<login_response><app_cookie>c0ff33</app_cookie><extra>x</extra></login_response>"
                          : "<login_response><failure><code>401</code><message>Inv&#xE1;lido</message>"
                            "</failure></login_response>";
        return reply;
    }
    if (request.name == u"getagentstatus") {
        const auto agent = m_agents.constFind(param(QStringLiteral("agent_number")));
        if (agent == m_agents.constEnd()) {
            reply.inner = "<failure><code>404</code><message>Agente n&#xE3;o encontrado</message></failure>";
            return reply;
        }
        QByteArray inner =
            "<getagentstatus_response><status>" + xmlText(agent->status) + "</status><onhold>0</onhold>";
        // A null callid, the default of setAgentStatus(), leaves callinfo out; an empty but
        // non-null one still writes it. The unknown element holds a callid of its own, which a
        // client searching at any depth could mistake for the real one.
        if (!agent->callid.isNull())
            inner +=
                "<callinfo><callnumber>5511999990000</callnumber><callid>" + xmlText(agent->callid) +
                "</callid><campaign_id>7</campaign_id><callstatus>Success</callstatus>"
                "<linkstart>2026-01-01 10:00:00</linkstart><x_unknown><callid>not me</callid></x_unknown>"
                "</callinfo>";
        inner += "</getagentstatus_response>";
        reply.inner = inner;
        return reply;
    }
    reply.inner = "<failure><code>400</code><message>Unknown request</message></failure>";
    return reply;
}

void FakeEccpEngine::answer(Connection *connection, const EccpWireRequest &request)
{
    const Handler handler = m_handlers.value(request.name); // a copy: it may replace itself
    const EccpReply reply = handler ? handler(request) : defaultReply(request);
    for (const QByteArray &event : reply.eventsBefore)
        queue(connection, wrap("<event>" + event + "</event>"), true);
    // Comes after the events, so a silent reply still sends its eventsBefore.
    if (reply.silent || m_silent) return;
    const QByteArray open =
        reply.withId ? "<response id=\"" + request.id.toUtf8() + "\">" : QByteArray("<response>");
    const QByteArray bytes = wrap(open + reply.inner + "</response>");
    // The answer is stored fully wrapped, so changing the declarations setting later does not
    // alter it. Its events have already gone out.
    if (m_hold) {
        m_held.append({connection, bytes});
        return;
    }
    queue(connection, bytes, true);
}

void FakeEccpEngine::releaseAnswers(bool reversed)
{
    // Empties m_held before sending. The hold setting stays as it is, so later requests are held
    // again. With A, B and C held, `reversed` sends C, B, A.
    QList<HeldAnswer> held = std::exchange(m_held, {});
    if (reversed) std::reverse(held.begin(), held.end());
    for (const HeldAnswer &answer : held)
        queue(answer.connection, answer.bytes, true);
}

QByteArray FakeEccpEngine::wrap(const QByteArray &document) const
{
    if (!m_declarations) return document;
    return "<?xml version=\"1.0\"?>\n" + document + "\n";
}

void FakeEccpEngine::sendEvent(const QByteArray &body)
{
    sendDocument("<event>" + body + "</event>");
}

// Reaches only the connections open now; nothing is kept for a client that connects later.
void FakeEccpEngine::sendDocument(const QByteArray &document)
{
    for (Connection *connection : std::as_const(m_connections))
        queue(connection, wrap(document), true);
}

void FakeEccpEngine::sendRaw(const QByteArray &bytes)
{
    for (Connection *connection : std::as_const(m_connections))
        queue(connection, bytes, false);
}

void FakeEccpEngine::sendRawPieces(const QList<QByteArray> &pieces)
{
    for (Connection *connection : std::as_const(m_connections))
        for (const QByteArray &piece : pieces)
            queue(connection, piece, false);
}

void FakeEccpEngine::queue(Connection *connection, const QByteArray &bytes, bool inPieces)
{
    if (inPieces && m_pieceSize > 0) {
        // With a piece size of 4, 10 bytes become pieces of 4, 4 and 2, as mid() stops at the end.
        // A cut may fall inside a tag or a character reference.
        for (qsizetype at = 0; at < bytes.size(); at += m_pieceSize)
            connection->outgoing.append(bytes.mid(at, m_pieceSize));
    } else {
        connection->outgoing.append(bytes);
    }
    flush(connection);
}

// One piece per turn of the event loop (and a millisecond apart), so pieces reach the client
// as separate reads rather than coalesced.
void FakeEccpEngine::flush(Connection *connection)
{
    if (connection->flushing || connection->outgoing.isEmpty()) return;
    // Worked out before takeFirst() shortens the list.
    const bool spaced = connection->outgoing.size() > 1 || m_pieceSize > 0;
    connection->socket->write(connection->outgoing.takeFirst());
    connection->socket->flush();
    // A lone whole document needs no timer. With a piece size set, the timer starts even after the
    // last piece, so the next document keeps its distance too.
    if (connection->outgoing.isEmpty() && !spaced) return;
    connection->flushing = true;
    QTimer::singleShot(1, this, [this, number = connection->number] {
        for (Connection *open : std::as_const(m_connections)) {
            if (open->number != number) continue;
            open->flushing = false;
            flush(open);
        }
    });
}

void FakeEccpEngine::closeConnections()
{
    // A copy, because a socket that disconnects at once runs forget(), which changes
    // m_connections.
    const QList<Connection *> connections = m_connections;
    for (Connection *connection : connections) {
        connection->socket->flush();
        connection->socket->disconnectFromHost();
    }
}

void FakeEccpEngine::resetConnections()
{
    const QList<Connection *> connections = m_connections;
    for (Connection *connection : connections) {
        // Lingering switched on with a timeout of zero makes the close send a reset instead of the
        // orderly end of stream.
        const linger hard{1, 0};
        ::setsockopt(int(connection->socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        // The pointer is saved because forget() frees the connection. The socket itself survives
        // until the event loop runs its deleteLater(), so abort() can still close it, and with its
        // signals cut that does not lead back here.
        QTcpSocket *socket = connection->socket;
        forget(connection);
        socket->abort();
    }
}
