/*
 * Serves HTTP on the library's threads and carries router work to the main thread and back. handle
 * turns the library's request into a FrontRequest, asks m_desk for the answer and writes it out;
 * the desk calls onMain whenever a router must run. The flag m_stopping is shared by all waiting
 * code, so that threads give up when the object is destroyed.
 */
#include "http_frontend.h"

#include "recordings.h"

#include <QMetaObject>
#include <future>
#include <httplib.h>

HttpFrontend::HttpFrontend(QObject *mainContext, QString apiKey, RequestLog &log, BackendFaults &faults,
                           const RestRouter &api, const RestRouter &control)
    : m_context(mainContext), m_desk(std::move(apiKey), log, faults, api, control,
                                     [this](const RestRouter &router, const RestRequest &request) {
                                         return onMain(router, request);
                                     }),
      m_server(std::make_unique<httplib::Server>())
{
    // Kept-alive connections of the console hold a thread each; slow answers must not starve the rest.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // An idle connection gives its thread back to the pool of 32 after two seconds.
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
    // The flag must be set before the join. The main thread is busy here and runs no queued tasks,
    // so a request waiting in onMain would otherwise never end.
    m_stopping = true;
    m_server->stop();
    if (m_thread) m_thread->join();
}

int HttpFrontend::listen(const QString &host, int port)
{
    const std::string h = host.toStdString();
    // Binding happens on the caller's thread so that a failure can be returned; port 0 lets the
    // system choose a free one.
    const int bound =
        port == 0 ? m_server->bind_to_any_port(h) : (m_server->bind_to_port(h, port) ? port : -1);
    if (bound < 0) return -1;
    m_thread = std::make_unique<std::thread>([this] { m_server->listen_after_bind(); });
    // Returns only once the server is running, so the caller can announce the address at once.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

// Must not be called on the main thread, which would then wait for itself. The task is shared and
// holds a copy of the request because it may still be queued after this method gives up; the
// router is held by reference and has to outlive it.
std::optional<RestAnswer> HttpFrontend::onMain(const RestRouter &router, const RestRequest &request)
{
    auto task = std::make_shared<std::packaged_task<RestAnswer()>>(
        [&router, request] { return router.dispatch(request); });
    std::future<RestAnswer> answer = task->get_future();
    QMetaObject::invokeMethod(
        m_context, [task] { (*task)(); }, Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (m_stopping) return std::nullopt;
    // An exception thrown by the router's dispatch is rethrown here, on the HTTP thread.
    return answer.get();
}

void HttpFrontend::handle(const httplib::Request &req, httplib::Response &res)
{
    const RestAnswer answer = m_desk.answer({req.method,
                                             req.target,
                                             {req.headers.begin(), req.headers.end()},
                                             {req.params.begin(), req.params.end()},
                                             req.body});
    // Sleeps in steps of 50 ms to notice a stop early, so a delay of 120 becomes 150.
    for (int waited = 0; waited < answer.delayMs && !m_stopping; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (answer.recording) {
        // The status is left to the server: 200, or 206 for a byte range.
        const std::shared_ptr<const SimRecording> recording = answer.recording;
        res.set_header("Accept-Ranges", "bytes");
        // The provider is called after handle has returned, so its captured pointer keeps the
        // recording alive.
        res.set_content_provider(size_t(recording->size()), "audio/wav",
                                 [recording, this](size_t offset, size_t length, httplib::DataSink &sink) {
                                     if (m_stopping) return false;
                                     // Reads at most 65,536 bytes a call; a range of 200,000 bytes
                                     // takes at least four.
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
    // Invalid UTF-8 is replaced, where the default setting would throw.
    res.set_content(answer.body.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
}
