// A real HTTP server on loopback standing in for the call center's backend. It records every
// request and answers from a per-test script.
#pragma once

#include "test_certificate.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

namespace httplib {
class Server;
}

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;                            // path with the query, exactly as sent
    QByteArray path;                              // without the query
    QList<QPair<QByteArray, QByteArray>> headers; // as received (grouped by name)
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &name) const;
    nlohmann::ordered_json json() const; // the body parsed; discarded when not JSON
};

struct ScriptedAnswer
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body = "{}";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    bool drop = false;       // close the connection without an answer
    bool noLength = false;   // stream the body without a Content-Length
    bool held = false;       // kept back until releaseHeld() or the server stops: a server that hangs
    int dripMs = 0;          // stream the body (without a Content-Length) in 8 pieces, this long apart
    bool byteRanges = false; // the body is the whole resource: a Range request gets its part (206)

    static ScriptedAnswer json(const nlohmann::ordered_json &value, int status = 200);
    static ScriptedAnswer raw(int status, QByteArray body, QByteArray contentType = "application/json");
};

class FakeBackend
{
public:
    using Handler = std::function<ScriptedAnswer(const RecordedRequest &)>;

    // Listens on `host` (any free port unless `port` is given); 127.0.0.N lets a test put an ECCP
    // engine on the same host. With `tls`, speaks HTTPS with that certificate.
    explicit FakeBackend(const QString &host = QStringLiteral("127.0.0.1"),
                         std::optional<TestCertificate> tls = std::nullopt, int port = 0);
    ~FakeBackend();

    // "http://127.0.0.1:<port>" ("https://..." with TLS)
    QString baseUrl() const;
    int port() const { return m_port; }

    // Answers `method` + `target`; `target` matches the path alone or the path with its query.
    // Later routes win over earlier ones for the same target.
    void on(const QByteArray &method, const QByteArray &target, ScriptedAnswer answer);
    void on(const QByteArray &method, const QByteArray &target, Handler handler);
    // Anything without a route.
    void fallback(ScriptedAnswer answer);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QByteArray &method, const QByteArray &path) const;
    int count(const QByteArray &method, const QByteArray &path) const;
    void clearRequests();
    // Lets every answer held so far go.
    void releaseHeld();

private:
    struct Route
    {
        QByteArray method;
        QByteArray target;
        Handler handler;
    };

    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<std::thread> m_thread;
    int m_port = 0;
    QString m_host;
    bool m_tls = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    int m_releases = 0;
    bool m_stopping = false;
    QList<Route> m_routes;
    ScriptedAnswer m_fallback;
    QList<RecordedRequest> m_requests;
};
