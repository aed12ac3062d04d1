#include "http_frontend.h"

#include "api_key_text.h"
#include "recordings.h"

#include <QMetaObject>
#include <QUrl>
#include <future>
#include <httplib.h>

namespace {

const QString apiPrefix = QStringLiteral("/norvi-api");
const QString controlPrefix = QStringLiteral("/control");
// The player fetches recordings by address alone, so their key comes in the query.
const QString recordingPath = QStringLiteral("/cchistory/recording");
// The CRM's admin pages, which the console opens in the browser.
const QString crmAdminPrefix = QStringLiteral("/whmcs/");

// The body for the log, with passwords hidden.
Json loggedBody(const QByteArray &body)
{
    if (body.isEmpty()) return nullptr;
    Json json = parseJsonBytes(body);
    if (json.is_discarded()) return QString::fromUtf8(body).toStdString();
    if (json.is_object() && json.contains("password")) json["password"] = "(oculta)";
    return json;
}

} // namespace

HttpFrontend::HttpFrontend(QObject *mainContext, QString apiKey, RequestLog &log, BackendFaults &faults,
                           const RestRouter &api, const RestRouter &control)
    : m_context(mainContext), m_apiKey(std::move(apiKey)), m_log(log), m_faults(faults), m_api(api),
      m_control(control), m_server(std::make_unique<httplib::Server>())
{
    // Kept-alive connections of the console hold a thread each; slow answers must not starve the rest.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    m_server->set_keep_alive_timeout(2);
    // Catch-all routes (not a pre-routing handler): the body is read only once a route matched.
    const auto handler = [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); };
    m_server->Get(".*", handler);
    m_server->Post(".*", handler);
    m_server->Put(".*", handler);
    m_server->Delete(".*", handler);
    m_server->Patch(".*", handler);
}

HttpFrontend::~HttpFrontend()
{
    m_stopping = true;
    m_server->stop();
    if (m_thread) m_thread->join();
}

int HttpFrontend::listen(const QString &host, int port)
{
    const std::string h = host.toStdString();
    const int bound =
        port == 0 ? m_server->bind_to_any_port(h) : (m_server->bind_to_port(h, port) ? port : -1);
    if (bound < 0) return -1;
    m_thread = std::make_unique<std::thread>([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

std::optional<RestAnswer> HttpFrontend::onMain(const RestRouter &router, const RestRequest &request)
{
    auto task = std::make_shared<std::packaged_task<RestAnswer()>>(
        [&router, request] { return router.dispatch(request); });
    std::future<RestAnswer> answer = task->get_future();
    QMetaObject::invokeMethod(
        m_context, [task] { (*task)(); }, Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (m_stopping) return std::nullopt;
    return answer.get();
}

RestAnswer HttpFrontend::serveApi(const RestRequest &request, const QByteArray &key)
{
    const std::optional<BackendFault> fault = m_faults.take(request.path);
    if (fault && fault->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (request.path != QStringLiteral("/health") && key != m_apiKey.toUtf8())
        return RestAnswer::error(401, QStringLiteral("Chave de API invalida."));
    if (fault && fault->errorStatus > 0)
        return RestAnswer::error(fault->errorStatus, fault->errorMessage.isEmpty()
                                                         ? QStringLiteral("Falha simulada do backend.")
                                                         : fault->errorMessage);
    return onMain(m_api, request).value_or(RestAnswer::error(503, QStringLiteral("Simulador encerrando.")));
}

void HttpFrontend::handle(const httplib::Request &req, httplib::Response &res)
{
    const QString target = QString::fromStdString(req.target);
    const qsizetype q = target.indexOf(u'?');
    const QString path = q < 0 ? target : target.left(q);

    RestRequest request;
    request.method = QString::fromStdString(req.method);
    request.body = QByteArray::fromStdString(req.body);
    request.host = QString::fromStdString(req.get_header_value("Host"));
    for (const auto &[name, value] : req.params)
        if (!request.query.contains(QString::fromStdString(name)))
            request.query.insert(QString::fromStdString(name), QString::fromStdString(value));

    RestAnswer answer;
    if (path == apiPrefix || path.startsWith(apiPrefix + u'/')) {
        request.path = path.mid(apiPrefix.size());
        QByteArray key = QByteArray::fromStdString(req.get_header_value("X-API-Key"));
        if (request.path == recordingPath && !req.has_header("X-API-Key"))
            key = request.query.value(QStringLiteral("apikey")).toUtf8();
        // Kept without the key: the log is read by tests and demos.
        m_log.append({{"channel", "rest"},
                      {"method", req.method},
                      {"target", withoutApiKey(target.mid(apiPrefix.size())).toStdString()},
                      {"path", request.path.toStdString()},
                      {"key_sent", req.has_header("X-API-Key")},
                      {"key_ok", key == m_apiKey.toUtf8()},
                      {"content_type", req.get_header_value("Content-Type")},
                      {"body", loggedBody(request.body)}});
        answer = serveApi(request, key);
    } else if (path.startsWith(controlPrefix + u'/')) {
        request.path = path.mid(controlPrefix.size());
        answer = onMain(m_control, request).value_or(RestAnswer::error(503, QStringLiteral("encerrando")));
    } else if (path.startsWith(crmAdminPrefix)) {
        request.path = path;
        answer = onMain(m_api, request).value_or(RestAnswer::error(503, QStringLiteral("encerrando")));
    } else {
        answer = RestAnswer::error(
            404, QStringLiteral("Use /norvi-api para o backend e /control para o controle."));
    }
    for (int waited = 0; waited < answer.delayMs && !m_stopping; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (answer.recording) {
        // The status is left to the server: 200, or 206 for a byte range.
        const std::shared_ptr<const SimRecording> recording = answer.recording;
        res.set_header("Accept-Ranges", "bytes");
        res.set_content_provider(size_t(recording->size()), "audio/wav",
                                 [recording, this](size_t offset, size_t length, httplib::DataSink &sink) {
                                     if (m_stopping) return false;
                                     const QByteArray chunk = recording->read(
                                         qint64(offset), qint64(std::min<size_t>(length, 65536)));
                                     return sink.write(chunk.constData(), size_t(chunk.size()));
                                 });
        return;
    }
    res.status = answer.status;
    if (!answer.html.isEmpty()) {
        res.set_content(answer.html.toStdString(), "text/html; charset=utf-8");
        return;
    }
    res.set_content(answer.body.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}
