/*
 * Runs a cpp-httplib server on its own thread and answers requests from routes that the test
 * registers. One handler serves the listed methods: it records the request, picks the newest
 * matching route or the fallback, then shapes the response as plain, delayed, held, dripped,
 * without a length or cut off. Once the server runs, the routes, records, fallback and release
 * state are shared between its threads and the test, so they are touched under one mutex. The
 * condition variable on that mutex wakes answers that are held or dripping. Destruction wakes
 * those first, then stops the server and joins its thread.
 */
#include "fake_backend.h"

// Normally set by the package's build flags; the HTTPS fake needs it.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <algorithm>
#include <httplib.h>
#include <openssl/pem.h>
#include <thread>

// The first match wins when a name was sent more than once. An absent header and an empty one look
// the same here; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers)
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

nlohmann::ordered_json RecordedRequest::json() const
{
    // The final false turns exceptions off, so an empty or malformed body gives a discarded value
    // instead of throwing. ordered_json keeps the keys in the order they were sent.
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

ScriptedAnswer ScriptedAnswer::json(const nlohmann::ordered_json &value, int status)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = QByteArray::fromStdString(value.dump());
    return answer;
}

ScriptedAnswer ScriptedAnswer::raw(int status, QByteArray body, QByteArray contentType)
{
    ScriptedAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.contentType = std::move(contentType);
    return answer;
}

namespace {

std::unique_ptr<httplib::Server> makeServer(const std::optional<TestCertificate> &tls)
{
    if (!tls) return std::make_unique<httplib::Server>();
    // The BIO reads the PEM bytes in place without copying them, so `tls` has to outlive both
    // BIOs.
    BIO *certBio = BIO_new_mem_buf(tls->certificatePem.constData(), int(tls->certificatePem.size()));
    BIO *keyBio = BIO_new_mem_buf(tls->keyPem.constData(), int(tls->keyPem.size()));
    X509 *cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    // The server's context takes its own references.
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    return server;
}

} // namespace

FakeBackend::FakeBackend(const QString &host, std::optional<TestCertificate> tls, int port)
    : m_server(makeServer(tls)), m_host(host), m_tls(tls.has_value())
{
    m_fallback = ScriptedAnswer::raw(404, R"({"error":"sem rota no backend de teste"})");
    // An idle keep-alive connection ends after one second, which limits how long a worker thread
    // sits waiting for a next request.
    m_server->set_keep_alive_timeout(1);
    // Regular handlers (not pre-routing): the server reads the body only for these.
    const auto handle = [this](const httplib::Request &req, httplib::Response &res) {
        // Runs on a worker thread of the server, and requests may overlap, so the record is built
        // in locals before the lock is taken.
        RecordedRequest recorded;
        recorded.method = QByteArray::fromStdString(req.method);
        recorded.target = QByteArray::fromStdString(req.target);
        recorded.path = QByteArray::fromStdString(req.path);
        for (const auto &[name, value] : req.headers)
            recorded.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
        recorded.body = QByteArray::fromStdString(req.body);

        // Copied out under the lock but called after it: the mutex is not recursive, so a handler
        // that calls on() or requests() would otherwise deadlock.
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(recorded);
            // Searched from the newest route back, and order beats exactness: if "/calls" is
            // registered after "/calls?page=2", a request for "/calls?page=2" gets the "/calls"
            // route.
            for (auto it = m_routes.crbegin(); it != m_routes.crend(); ++it) {
                if (it->method == recorded.method &&
                    (it->target == recorded.target || it->target == recorded.path)) {
                    handler = it->handler;
                    break;
                }
            }
        }
        ScriptedAnswer answer;
        if (handler)
            answer = handler(recorded);
        else {
            std::lock_guard lock(m_mutex);
            answer = m_fallback;
        }
        if (answer.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
        if (answer.held) {
            std::unique_lock lock(m_mutex);
            // Counting releases, rather than setting a flag, frees only the answers already
            // waiting. One that starts at 2 leaves when the count reaches 3; one that arrives
            // afterwards starts at 3 and waits for 4.
            const int releases = m_releases;
            m_released.wait(lock, [&] { return m_stopping || m_releases != releases; });
        }

        // Left unset for byte ranges: the server answers 200, or 206 with the part asked for.
        if (!answer.byteRanges) res.status = answer.status;
        if (answer.byteRanges) res.set_header("Accept-Ranges", "bytes");
        for (const auto &[name, value] : answer.headers)
            res.set_header(name.toStdString(), value.toStdString());
        const std::string body = answer.body.toStdString();
        const std::string type = answer.contentType.toStdString();
        if (answer.drop) {
            // A provider that fails mid-way makes the server cut the connection.
            res.set_content_provider(1000, type, [](size_t, size_t, httplib::DataSink &) { return false; });
        } else if (answer.dripMs > 0) {
            const auto pause = std::chrono::milliseconds(answer.dripMs);
            // Rounded up so that no more than 8 pieces are needed: 16 bytes go as eight pieces of
            // 2, 20 bytes as six of 3 and one of 2. The minimum of 1 covers an empty body.
            const size_t piece = std::max<size_t>(1, (body.size() + 7) / 8);
            res.set_chunked_content_provider(
                type, [this, body, pause, piece](size_t offset, httplib::DataSink &sink) {
                    if (offset >= body.size()) {
                        sink.done();
                        return true;
                    }
                    // The first piece goes at once and the pause comes before each later one.
                    // Waiting on the condition instead of sleeping lets the destructor cut the
                    // stream short; releaseHeld() does not, as the predicate looks only at
                    // m_stopping.
                    if (offset > 0) {
                        std::unique_lock lock(m_mutex);
                        if (m_released.wait_for(lock, pause, [this] { return m_stopping; })) return false;
                    }
                    sink.write(body.data() + offset, std::min(piece, body.size() - offset));
                    return true;
                });
        } else if (answer.noLength) {
            // The body is captured by value because the provider runs after this handler has
            // returned. The first call sends everything, the next finds the offset at the end and
            // finishes.
            res.set_chunked_content_provider(type, [body](size_t offset, httplib::DataSink &sink) {
                if (offset < body.size())
                    sink.write(body.data() + offset, body.size() - offset);
                else
                    sink.done();
                return true;
            });
        } else if (type.empty()) {
            res.body = body;
        } else {
            res.set_content(body, type);
        }
    };
    m_server->Get(".*", handle);
    m_server->Post(".*", handle);
    m_server->Put(".*", handle);
    m_server->Delete(".*", handle);
    m_server->Patch(".*", handle);
    m_server->Options(".*", handle);
    if (port > 0)
        m_port = m_server->bind_to_port(host.toStdString(), port) ? port : -1;
    else
        m_port = m_server->bind_to_any_port(host.toStdString());
    m_thread = std::make_unique<std::thread>([this] { m_server->listen_after_bind(); });
    // stop() has no effect on a server that is not running yet, so without this wait an early
    // destructor could block in join().
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that a handler about to wait cannot miss it. A handler left
        // waiting would keep its worker busy and hold up the join.
        m_stopping = true;
    }
    m_released.notify_all();
    m_server->stop();
    m_thread->join();
}

QString FakeBackend::baseUrl() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), m_host)
        .arg(m_port);
}

void FakeBackend::on(const QByteArray &method, const QByteArray &target, ScriptedAnswer answer)
{
    on(method, target, [answer](const RecordedRequest &) { return answer; });
}

void FakeBackend::on(const QByteArray &method, const QByteArray &target, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.append({method, target, std::move(handler)});
}

void FakeBackend::fallback(ScriptedAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(answer);
}

QList<RecordedRequest> FakeBackend::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Compares the path without its query, so "/calls?page=2" counts as "/calls". The lock is taken
// inside requests(), on whose copy the loop works.
QList<RecordedRequest> FakeBackend::requests(const QByteArray &method, const QByteArray &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : requests())
        if (request.method == method && request.path == path) matching.append(request);
    return matching;
}

int FakeBackend::count(const QByteArray &method, const QByteArray &path) const
{
    return int(requests(method, path).size());
}

void FakeBackend::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// An answer still in its delayMs has not begun to wait, so this call does not release it.
void FakeBackend::releaseHeld()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_releases;
    }
    m_released.notify_all();
}
