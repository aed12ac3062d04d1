/*
 * Turns bytes from TCP clients into XML requests, answers them from the CallCenter and relays its
 * engine events to the clients that have logged in. Incoming text collects in a buffer per socket;
 * takeDocuments cuts whole requests from it, handleDocument parses and logs each one, and answer
 * builds the reply. The map m_clients ties these steps together: an entry lives from the
 * connection until the socket's disconnected signal. A socket can drop while its requests are
 * being handled, so the entry is looked up again before it is used further.
 */
#include "eccp_engine.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUuid>
#include <QXmlStreamReader>

namespace {

bool isWs(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
}

// The name goes in unescaped, because it comes from an element name the XML parser accepted. For
// "login" and 401 the reply opens with <login_response><failure><code>401</code>.
QString failure(const QString &name, int code, const QString &message)
{
    return QStringLiteral(
               "<%1_response><failure><code>%2</code><message>%3</message></failure></%1_response>")
        .arg(name)
        .arg(code)
        .arg(message.toHtmlEscaped());
}

QString element(const QString &name, const QString &value)
{
    return u'<' + name + u'>' + value.toHtmlEscaped() + QStringLiteral("</") + name + u'>';
}

} // namespace

// Finds the end of a document by searching for the closing tag of its root, with no full parse.
// From "<request>..</request><requ" it returns one document and leaves "<requ" in the buffer for
// the next call.
QStringList takeDocuments(QString &buffer)
{
    static const QRegularExpression rootName(QStringLiteral("^<([a-zA-Z_][\\w\\-]*)"));
    QStringList documents;
    while (true) {
        qsizetype p = 0;
        while (p < buffer.size() && isWs(buffer[p]))
            ++p;
        if (buffer.mid(p, 2) == QStringLiteral("<?")) {
            const qsizetype end = buffer.indexOf(QStringLiteral("?>"), p);
            // Nothing has been removed yet, so an unfinished declaration is scanned again from its
            // start when more bytes arrive.
            if (end < 0) return documents;
            p = end + 2;
            while (p < buffer.size() && isWs(buffer[p]))
                ++p;
        }
        buffer.remove(0, p);
        if (buffer.isEmpty()) return documents;
        const QRegularExpressionMatch match = rootName.match(buffer);
        if (!match.hasMatch()) {
            // Not the start of a document: skip to the next tag so later requests still get through.
            const qsizetype next = buffer.indexOf(u'<', 1);
            // Searching from 1 makes every cut at least one character long, so the loop always
            // moves on. "x<request" becomes "<request", and text without a tag is cleared.
            buffer.remove(0, next < 0 ? buffer.size() : next);
            continue;
        }
        const QString endTag = QStringLiteral("</") + match.captured(1) + u'>';
        const qsizetype end = buffer.indexOf(endTag);
        if (end < 0) return documents;
        documents.append(buffer.left(end + endTag.size()));
        buffer.remove(0, end + endTag.size());
    }
}

EccpEngine::EccpEngine(CallCenter &center, RequestLog &log, QObject *parent)
    : QObject(parent), m_center(center), m_log(log)
{
    connect(&m_server, &QTcpServer::newConnection, this, &EccpEngine::onConnection);
    // In main both objects live in one thread, so broadcast runs inside the emit. That is what
    // puts the events of a request ahead of its response.
    connect(&m_center, &CallCenter::engineEvent, this, &EccpEngine::broadcast);
}

bool EccpEngine::listen(const QString &host)
{
    // QHostAddress parses numeric addresses and resolves no names, so the host has to be an IP
    // address.
    return m_server.listen(QHostAddress(host), kPort);
}

void EccpEngine::disconnectAll()
{
    // Works on a copy of the keys: abort() emits disconnected at once, and that handler removes
    // the entry from m_clients, which would break a loop over the map itself.
    const auto sockets = m_clients.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

void EccpEngine::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained until it
    // returns null.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_clients.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_clients.remove(socket);
            // The socket is still emitting its own signal here, so deleting it directly would
            // destroy an object in use.
            socket->deleteLater();
        });
    }
}

void EccpEngine::onData(QTcpSocket *socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end()) return;
    it->buffer += QString::fromUtf8(socket->readAll());
    // All whole documents leave the buffer before any is handled, because handling one may remove
    // the client and make the iterator invalid.
    const QStringList documents = takeDocuments(it->buffer);
    // Measured after the cut, so only an unfinished request counts towards the 1,048,576
    // characters. Going over also discards the documents just cut.
    if (it->buffer.size() > 1 << 20) { // nobody sends a megabyte of one request
        socket->abort();
        return;
    }
    for (const QString &document : documents) {
        if (!m_clients.contains(socket)) return;
        handleDocument(socket, document);
    }
}

// Expects a form like <request id="7"><login><username>x</username></login></request>, which gives
// id 7, name login and one parameter. Another root or an empty request is dropped without a log
// entry or a reply. When a parameter repeats, the last one wins.
void EccpEngine::handleDocument(QTcpSocket *socket, const QString &document)
{
    QXmlStreamReader xml(document);
    if (!xml.readNextStartElement() || xml.name() != QStringLiteral("request")) return;
    const QString id = xml.attributes().value(QStringLiteral("id")).toString();
    if (!xml.readNextStartElement()) return;
    const QString name = xml.name().toString();
    QMap<QString, QString> params;
    Json logged = Json::object();
    while (xml.readNextStartElement()) {
        const QString key = xml.name().toString();
        const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        params.insert(key, value);
        // Only the logged copy is masked; params keeps the password as sent, since the login check
        // needs it.
        logged[key.toStdString()] = key == QStringLiteral("password") ? "(oculta)" : value.toStdString();
    }
    // The loop above ends the same way on a closing tag and on broken XML, so only this test tells
    // them apart.
    if (xml.hasError()) return;
    m_log.append({{"channel", "eccp"},
                  {"request", name.toStdString()},
                  {"id", id.toStdString()},
                  {"params", logged},
                  {"peer", QStringLiteral("%1:%2")
                               .arg(socket->peerAddress().toString())
                               .arg(socket->peerPort())
                               .toStdString()},
                  {"answered", !m_paused}});
    if (m_paused) return;
    // Events caused by the request go out first, then its response.
    const QString body = answer(m_clients[socket], name, params);
    if (!m_clients.contains(socket)) return;
    // The two-argument arg() fills both places in one pass, so a "%2" inside the client's id stays
    // plain text.
    send(socket, QStringLiteral("<response id=\"%1\">%2</response>").arg(id.toHtmlEscaped(), body));
}

// The client sends the MD5 of the password in hex, in either letter case. A configured value of
// exactly 32 hex digits is taken as that digest already; anything else, even 31 digits, is hashed
// first.
bool EccpEngine::passwordMatches(const QString &sent) const
{
    const QString configured = m_center.options().eccpPassword;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{32}$"));
    const QString expected =
        hex.match(configured).hasMatch()
            ? configured.toLower()
            : QString::fromLatin1(
                  QCryptographicHash::hash(configured.toUtf8(), QCryptographicHash::Md5).toHex());
    return sent.toLower() == expected;
}

// Returns the inner XML that handleDocument wraps in a response. Login is tested first because it
// is the one request accepted before a login; an unknown name gets 501 only after that check, and
// 401 otherwise.
QString EccpEngine::answer(Client &client, const QString &name, const QMap<QString, QString> &params)
{
    if (name == QStringLiteral("login")) {
        if (params.value(QStringLiteral("username")) != m_center.options().eccpUser ||
            !passwordMatches(params.value(QStringLiteral("password")))) {
            // A failed attempt also ends an earlier login on this connection, so its events stop
            // as well.
            client.loggedIn = false;
            return failure(name, 401, QStringLiteral("Invalid username or password"));
        }
        client.loggedIn = true;
        // The cookie is not stored: later requests are judged by the loggedIn flag of their
        // connection.
        const QString cookie = QUuid::createUuid().toString(QUuid::Id128);
        return QStringLiteral("<login_response>%1</login_response>")
            .arg(element(QStringLiteral("app_cookie"), cookie));
    }
    if (!client.loggedIn) return failure(name, 401, QStringLiteral("Unauthorized"));

    const QString agentParam = params.value(QStringLiteral("agent_number"));
    // Null when no agent matches. Logout works without one, so each branch that needs an agent
    // tests it.
    const SimAgent *agent = m_center.agentOfChannel(agentParam);
    try {
        if (name == QStringLiteral("logout")) {
            client.loggedIn = false;
            return QStringLiteral("<logout_response><success/></logout_response>");
        }
        if (name == QStringLiteral("getagentstatus")) {
            if (!agent) return failure(name, 404, QStringLiteral("Invalid agent number"));
            return agentStatus(agent->number);
        }
        // A pause_type that is missing or not a number reaches the center as 0.
        if (name == QStringLiteral("pauseagent") || name == QStringLiteral("unpauseagent") ||
            name == QStringLiteral("logoutagent")) {
            if (!agent) return failure(name, 404, QStringLiteral("Invalid agent number"));
            if (name == QStringLiteral("pauseagent"))
                m_center.pause(agent->number, params.value(QStringLiteral("pause_type")).toLongLong());
            else if (name == QStringLiteral("unpauseagent"))
                m_center.unpause(agent->number);
            else
                m_center.logoutAgent(agent->number, QStringLiteral("eccp"));
            return QStringLiteral("<%1_response><success/></%1_response>").arg(name);
        }
    } catch (const SimError &e) {
        // A refusal by the center arrives as an exception; it becomes a reply here and does not
        // escape into Qt's event loop.
        return failure(name, e.status(), e.message());
    }
    return failure(name, 501, QStringLiteral("Unimplemented method"));
}

// The agent must exist, since the pointer is used without a test; answer checks that first.
QString EccpEngine::agentStatus(const QString &agentNumber) const
{
    const SimAgent &agent = *m_center.agent(agentNumber);
    QString body = element(QStringLiteral("status"), m_center.statusText(agent));
    if (agent.loggedIn) {
        body +=
            element(QStringLiteral("channel"), agent.external ? QStringLiteral("Local/") + agent.loginTarget
                                                              : QStringLiteral("SIP/") + agent.ramal);
        body += element(QStringLiteral("extension"), agent.external ? agent.loginTarget : agent.ramal);
        body += element(QStringLiteral("onhold"), QStringLiteral("0"));
    }
    // pauseBreak may be set only while breaks has an entry, because last() needs a list that is
    // not empty.
    if (agent.pauseBreak) {
        const auto &b = agent.breaks.last();
        body += QStringLiteral("<pauseinfo>%1%2</pauseinfo>")
                    .arg(element(QStringLiteral("pauseid"), QString::number(b.breakId)),
                         element(QStringLiteral("pausestart"), engineTime(b.span.start)));
    }
    if (const SimCall *call = m_center.currentCall(agentNumber)) {
        body += QStringLiteral("<callinfo>%1%2%3%4%5%6</callinfo>")
                    .arg(element(QStringLiteral("calltype"), call->callType),
                         element(QStringLiteral("campaign_id"),
                                 call->campaignId ? QString::number(*call->campaignId) : QString()),
                         element(QStringLiteral("callid"), QString::number(call->id)),
                         element(QStringLiteral("callnumber"), call->customer.phone),
                         element(QStringLiteral("callstatus"), QStringLiteral("Success")),
                         element(QStringLiteral("linkstart"), engineTime(call->span.start)));
    }
    return QStringLiteral("<getagentstatus_response>%1</getagentstatus_response>").arg(body);
}

void EccpEngine::send(QTcpSocket *socket, const QString &document)
{
    socket->write(QByteArrayLiteral("<?xml version=\"1.0\"?>\n") + document.toUtf8());
}

void EccpEngine::broadcast(const QString &document)
{
    // The paused flag is not consulted, so events keep flowing while answers are held back.
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it)
        if (it->loggedIn) send(it.key(), document);
}
