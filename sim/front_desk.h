// What the simulator's HTTP front end does with one request once cpp-httplib has read it: the area
// its path names (the REST API under /norvi-api, the control endpoint under /control, the CRM's
// admin pages), the API key, the injected faults and the request log. Apart from the server, so
// raw request bytes can be run through it without one.
#pragma once

#include "backend_faults.h"
#include "request_log.h"
#include "rest_router.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One request as the server read it.
struct FrontRequest
{
    std::string method;
    std::string target; // path and query, as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> params; // the query, decoded
    std::string body;

    // The first header called `name`, in any case; none when there is none.
    std::optional<std::string> header(std::string_view name) const;
};

// The body as the log keeps it: null when empty, the JSON value with its "password" hidden, or
// else the text.
Json loggedBody(const QByteArray &body);

class FrontDesk
{
public:
    // Runs `router` for a request where the call center lives; none when the simulator is stopping.
    using RunRouter = std::function<std::optional<RestAnswer>(const RestRouter &, const RestRequest &)>;

    FrontDesk(QString apiKey, RequestLog &log, BackendFaults &faults, const RestRouter &api,
              const RestRouter &control, RunRouter run);

    RestAnswer answer(const FrontRequest &request) const;

private:
    RestAnswer serveApi(const RestRequest &request, const QByteArray &key) const;

    QString m_apiKey;
    RequestLog &m_log;
    BackendFaults &m_faults;
    const RestRouter &m_api;
    const RestRouter &m_control;
    RunRouter m_run;
};
