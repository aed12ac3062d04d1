// The HTTP side of the simulator: the REST API under /norvi-api (API key checked, faults
// injected, every request logged) and the control endpoint under /control, as FrontDesk answers
// them. cpp-httplib serves on its own threads; every handler is run on the main thread, where the
// call center lives.
#pragma once

#include "backend_faults.h"
#include "front_desk.h"
#include "request_log.h"
#include "rest_router.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

class HttpFrontend
{
public:
    HttpFrontend(QObject *mainContext, QString apiKey, RequestLog &log, BackendFaults &faults,
                 const RestRouter &api, const RestRouter &control);
    ~HttpFrontend();

    // Starts serving; the bound port, or -1 when the address cannot be used.
    int listen(const QString &host, int port);

private:
    void handle(const httplib::Request &req, httplib::Response &res);
    std::optional<RestAnswer> onMain(const RestRouter &router, const RestRequest &request);

    QObject *m_context;
    FrontDesk m_desk;
    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<std::thread> m_thread;
    std::atomic_bool m_stopping = false;
};
