// A real TCP server standing in for the PBX's call-center engine. It listens on port 20005 of
// its own loopback address (127.0.0.N: the console's port is fixed, so each test takes its own
// N), records every request, and answers like real engines do: an XML declaration and a line
// feed before each document, a line feed after it, non-ASCII text as character references,
// unknown elements here and there, events for every agent. It runs on the test's event loop.
#pragma once

#include "eccp_client.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <memory>

class QTcpSocket;

struct EccpWireRequest
{
    int connection = 0; // 1 for the first connection accepted, and so on
    QString id;         // the id attribute as sent
    QString name;
    EccpParams params; // in the order sent
    QString document;  // the whole request text
};

// What the engine does with one request.
struct EccpReply
{
    QByteArray inner;               // the content of the response element
    bool withId = true;             // false: an error answer without id
    bool silent = false;            // no answer at all
    QList<QByteArray> eventsBefore; // event bodies (the child of <event>) sent just before it

    static EccpReply silence();
};

class FakeEccpEngine : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<EccpReply(const EccpWireRequest &)>;

    // Listens on `address`:20005 at once; QVERIFY(engine.isListening()) in the test.
    explicit FakeEccpEngine(const QString &address, QObject *parent = nullptr);
    ~FakeEccpEngine() override;

    QString address() const { return m_address; }
    bool isListening() const;
    bool listen();        // again, after stopListening()
    void stopListening(); // new connections are refused

    // The client account the default login accepts; the password as the client must send it
    // (its MD5 in hex unless it is 32 hex digits already).
    void setAccount(const QString &user, const QString &password);
    // What the default getagentstatus answers for `channel`; no channel: an error answer.
    void setAgentStatus(const QString &channel, const QString &status, const QString &callid = {});
    // Replaces the default answer to `name`; an empty handler brings the default back.
    void on(const QString &name, Handler handler);

    // Wire habits (all on by default): declaration before and line feed after each document.
    void setDeclarations(bool on) { m_declarations = on; }
    // Every document is written in pieces of `bytes` bytes, each in its own write; 0 = whole.
    void setPieceSize(int bytes) { m_pieceSize = bytes; }
    // Answers are kept until releaseAnswers(); then sent in reverse order when `reversed`.
    void holdAnswers(bool hold) { m_hold = hold; }
    void releaseAnswers(bool reversed);
    int heldAnswers() const { return m_held.size(); }
    // No answers at all (requests are still recorded).
    void setSilent(bool silent) { m_silent = silent; }

    // Sends to every open connection.
    void sendEvent(const QByteArray &body);              // <event>body</event>
    void sendDocument(const QByteArray &document);       // wrapped in the wire habits
    void sendRaw(const QByteArray &bytes);               // exactly these bytes
    void sendRawPieces(const QList<QByteArray> &pieces); // one write per piece, in order
    void closeConnections();                             // orderly close
    void resetConnections();                             // TCP reset

    int connectionCount() const { return m_connectionCount; }
    int openConnections() const;
    QList<EccpWireRequest> requests() const { return m_requests; }
    QList<EccpWireRequest> requests(const QString &name) const;
    int count(const QString &name) const { return requests(name).size(); }
    // Every byte received on connection `n` (1-based).
    QByteArray received(int connection) const { return m_received.value(connection); }
    void clearRequests() { m_requests.clear(); }

    static QByteArray agentEvent(const QByteArray &kind, const QString &channel);

signals:
    void requestReceived(const EccpWireRequest &request);

private:
    struct Connection;
    struct HeldAnswer
    {
        Connection *connection;
        QByteArray bytes;
    };

    void accept();
    void onReadyRead(Connection *connection);
    void answer(Connection *connection, const EccpWireRequest &request);
    QByteArray wrap(const QByteArray &document) const;
    void queue(Connection *connection, const QByteArray &bytes, bool inPieces);
    void flush(Connection *connection);
    void forget(Connection *connection);
    EccpReply defaultReply(const EccpWireRequest &request) const;

    QString m_address;
    QTcpServer m_server;
    QList<Connection *> m_connections;
    int m_connectionCount = 0;
    QList<EccpWireRequest> m_requests;
    QHash<int, QByteArray> m_received;
    QHash<QString, Handler> m_handlers;
    QString m_user = QStringLiteral("console");
    QString m_password = QStringLiteral("secret");
    struct AgentState
    {
        QString status;
        QString callid;
    };
    QHash<QString, AgentState> m_agents;
    bool m_declarations = true;
    int m_pieceSize = 0;
    bool m_hold = false;
    bool m_silent = false;
    QList<HeldAnswer> m_held;
};

// 127.0.0.N for the Nth engine address of a test program: tests pick distinct N (the ECCP
// client tests take 11 onwards, one per case; programs that run beside them stay above 99).
inline QString eccpTestHost(int n)
{
    return QStringLiteral("127.0.0.%1").arg(n);
}
