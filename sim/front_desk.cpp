/*
 * Sorts an HTTP request by its path prefix and returns the answer of the matching router. A REST
 * request has its key read and is logged, then serveApi applies any fault, checks the key and
 * dispatches it. Control and CRM admin requests go straight to their router, without key, fault or
 * log entry. Routers run through m_run, and an empty result from it becomes a 503.
 */
#include "front_desk.h"

#include "api_key_text.h"

#include <chrono>
#include <thread>

namespace {

const QString apiPrefix = QStringLiteral("/norvi-api");
const QString controlPrefix = QStringLiteral("/control");
// The player fetches recordings by address alone, so their key comes in the query.
const QString recordingPath = QStringLiteral("/cchistory/recording");
// The CRM's admin pages, which the console opens in the browser.
const QString crmAdminPrefix = QStringLiteral("/whmcs/");

// Folds ASCII letters only, whatever the locale. The sizes are compared first because std::equal
// reads as many characters from b as a has.
bool sameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::optional<std::string> FrontRequest::header(std::string_view name) const
{
    for (const auto &[key, value] : headers)
        if (sameName(key, name)) return value;
    return std::nullopt;
}

Json loggedBody(const QByteArray &body)
{
    if (body.isEmpty()) return nullptr;
    Json json = parseJsonBytes(body);
    if (json.is_discarded()) return QString::fromUtf8(body).toStdString();
    if (json.is_object() && json.contains("password")) json["password"] = "(oculta)";
    return json;
}

FrontDesk::FrontDesk(QString apiKey, RequestLog &log, BackendFaults &faults, const RestRouter &api,
                     const RestRouter &control, RunRouter run)
    : m_apiKey(std::move(apiKey)), m_log(log), m_faults(faults), m_api(api), m_control(control),
      m_run(std::move(run))
{
}

// The order decides what the client sees: the fault's delay comes before the key check, so a wrong
// key waits too, and then gets 401 instead of the injected status. Only /health needs no key.
RestAnswer FrontDesk::serveApi(const RestRequest &request, const QByteArray &key) const
{
    const std::optional<BackendFault> fault = m_faults.take(request.path);
    if (fault && fault->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (request.path != QStringLiteral("/health") && key != m_apiKey.toUtf8())
        return RestAnswer::error(401, QStringLiteral("Chave de API invalida."));
    // A fault with a delay of 2000 and no error status falls through to the router, so the normal
    // answer arrives two seconds late.
    if (fault && fault->errorStatus > 0)
        return RestAnswer::error(fault->errorStatus, fault->errorMessage.isEmpty()
                                                         ? QStringLiteral("Falha simulada do backend.")
                                                         : fault->errorMessage);
    return m_run(m_api, request).value_or(RestAnswer::error(503, QStringLiteral("Simulador encerrando.")));
}

RestAnswer FrontDesk::answer(const FrontRequest &req) const
{
    const QString target = QString::fromStdString(req.target);
    // The decoded query is already in params, so only the path is needed: "/norvi-api/health?x=1"
    // is routed as "/health".
    const qsizetype q = target.indexOf(u'?');
    const QString path = q < 0 ? target : target.left(q);

    RestRequest request;
    request.method = QString::fromStdString(req.method);
    request.body = QByteArray::fromStdString(req.body);
    request.host = QString::fromStdString(req.header("Host").value_or(std::string()));
    // The first value of a repeated parameter wins: "a=1&a=2" keeps 1.
    for (const auto &[name, value] : req.params)
        if (!request.query.contains(QString::fromStdString(name)))
            request.query.insert(QString::fromStdString(name), QString::fromStdString(value));

    // The slash keeps out paths that merely begin alike, such as "/norvi-apis". The bare prefix is
    // accepted and gives an empty path.
    if (path == apiPrefix || path.startsWith(apiPrefix + u'/')) {
        request.path = path.mid(apiPrefix.size());
        const std::optional<std::string> sentKey = req.header("X-API-Key");
        QByteArray key = QByteArray::fromStdString(sentKey.value_or(std::string()));
        // A key header that was sent, even an empty one, takes precedence over the query.
        if (request.path == recordingPath && !sentKey)
            key = request.query.value(QStringLiteral("apikey")).toUtf8();
        // Kept without the key: the log is read by tests and demos.
        m_log.append({{"channel", "rest"},
                      {"method", req.method},
                      {"target", withoutApiKey(target.mid(apiPrefix.size())).toStdString()},
                      {"path", request.path.toStdString()},
                      {"key_sent", sentKey.has_value()},
                      {"key_ok", key == m_apiKey.toUtf8()},
                      {"content_type", req.header("Content-Type").value_or(std::string())},
                      {"body", loggedBody(request.body)}});
        return serveApi(request, key);
    }
    if (path.startsWith(controlPrefix + u'/')) {
        request.path = path.mid(controlPrefix.size());
        return m_run(m_control, request).value_or(RestAnswer::error(503, QStringLiteral("encerrando")));
    }
    if (path.startsWith(crmAdminPrefix)) {
        // The path keeps its prefix here, unlike in the two areas above, and goes to the same
        // router as the REST API.
        request.path = path;
        return m_run(m_api, request).value_or(RestAnswer::error(503, QStringLiteral("encerrando")));
    }
    return RestAnswer::error(404,
                             QStringLiteral("Use /norvi-api para o backend e /control para o controle."));
}
