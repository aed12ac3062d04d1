// Raw HTTP requests to the simulator, pipelined one after another, through what its front end does
// with each once the server has read it: the area, the API key (a body arrives before the key is
// checked), the request log, the routes. A small lenient splitter stands in for the server: a
// request line, "Name: value" headers up to an empty line, then Content-Length bytes of body (all
// that is left without one). Every answer is a status the console understands with a JSON object
// it can read back; a request under /norvi-api is logged once, its body as JSON without the
// password or else as text, and refused without the key; each input meets a fresh call center.
#include "call_center.h"
#include "front_desk.h"
#include "rest_routes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

// The next line of `bytes` from `at`, without its CR LF or LF; `at` moves past it.
QByteArray takeLine(const QByteArray &bytes, qsizetype &at)
{
    const qsizetype end = bytes.indexOf('\n', at);
    QByteArray line = bytes.mid(at, end < 0 ? -1 : end - at);
    at = end < 0 ? bytes.size() : end + 1;
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

std::string decoded(QByteArray text)
{
    return QByteArray::fromPercentEncoding(text.replace('+', ' ')).toStdString();
}

// The request starting at `at`, which moves past it; none when its first line names no target.
std::optional<FrontRequest> takeRequest(const QByteArray &bytes, qsizetype &at)
{
    const QList<QByteArray> first = takeLine(bytes, at).split(' ');
    FrontRequest request;
    std::optional<qsizetype> length;
    for (QByteArray line = takeLine(bytes, at); !line.isEmpty(); line = takeLine(bytes, at)) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.emplace_back(name.toStdString(), value.toStdString());
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (name.compare("content-length", Qt::CaseInsensitive) == 0 && ok && n >= 0) length = n;
    }
    const qsizetype size = length ? std::min(*length, bytes.size() - at) : bytes.size() - at;
    request.body = bytes.mid(at, size).toStdString();
    at += size;
    if (first.size() < 2 || first[0].isEmpty() || first[1].isEmpty()) return std::nullopt;
    request.method = first[0].toStdString();
    request.target = first[1].toStdString();
    const qsizetype q = first[1].indexOf('?');
    if (q >= 0)
        for (const QByteArray &pair : first[1].mid(q + 1).split('&')) {
            const qsizetype equals = pair.indexOf('=');
            if (equals == 0 || pair.isEmpty()) continue;
            request.params.emplace_back(decoded(equals < 0 ? pair : pair.left(equals)),
                                        equals < 0 ? std::string() : decoded(pair.mid(equals + 1)));
        }
    return request;
}

// The password members the log may show: none but the mark that hides them.
bool passwordHidden(const Json &loggedBody)
{
    const Json *password = jsonMember(loggedBody, "password");
    return !password || *password == "(oculta)";
}

void check(const FrontRequest &request, const RestAnswer &answer, const Json &logged, const QString &apiKey)
{
    require(answer.status >= 200 && answer.status < 600 && answer.status != 500);
    if (!answer.recording && answer.html.isEmpty()) {
        require(answer.body.is_object());
        // As the server sends it, and as the console reads it.
        const Json sent = parseJsonBytes(jsonBytes(answer.body));
        require(sent.is_object());
    }

    const QString target = QString::fromStdString(request.target);
    const QString path = target.left(target.indexOf(u'?'));
    const bool api = path == u"/norvi-api" || path.startsWith(u"/norvi-api/");
    require(logged.size() == (api ? 1u : 0u));
    if (!api) {
        if (!path.startsWith(u"/control/") && !path.startsWith(u"/whmcs/")) require(answer.status == 404);
        return;
    }
    // As the control endpoint lists it, to tests and demos that read it without a depth limit.
    const Json &entry = logged.front();
    const QByteArray listed = jsonBytes(entry);
    require(Json::parse(listed.constBegin(), listed.constEnd(), nullptr, false).is_object());
    require(entry["method"] == request.method);
    const QByteArray body = QByteArray::fromStdString(request.body);
    if (body.isEmpty())
        require(entry["body"].is_null());
    else if (parseJsonBytes(body).is_discarded()) // not JSON, or too deep to hold: kept as text
        require(entry["body"] == QString::fromUtf8(body).toStdString());
    require(passwordHidden(entry["body"]));
    require(!jsonText(entry["target"]).contains(QStringLiteral("apikey=") + apiKey));
    if (!entry["key_ok"].get<bool>() && entry["path"] != "/health") require(answer.status == 401);
}

} // namespace

// The call center arms timers (a login's PIN wait, a call's end): they need an application, and
// each input's are dropped with its call center.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SimOptions options;
    options.generator = false;
    CallCenter center(options);
    RestRouter api;
    addBackendRoutes(api, center);
    const RestRouter control; // the control endpoint drives the engine, which is not here
    RequestLog log;
    BackendFaults faults;
    const FrontDesk desk(options.apiKey, log, faults, api, control,
                         [](const RestRouter &router, const RestRequest &request) {
                             return std::optional<RestAnswer>(router.dispatch(request));
                         });

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qint64 seen = 0;
    qsizetype at = 0;
    for (int i = 0; i < 16 && at < bytes.size(); ++i) {
        const std::optional<FrontRequest> request = takeRequest(bytes, at);
        if (!request) continue;
        const RestAnswer answer = desk.answer(*request);
        const Json logged = log.since(seen);
        seen += qint64(logged.size());
        check(*request, answer, logged, options.apiKey);
    }
    return 0;
}
