// Requests to the simulated backend, as its HTTP front end hands them to the routes, separated by
// NUL bytes: each a first line "<METHOD> <path>[?query]", then the body. Every request gets an
// answer whose body is a JSON object; bad input is the client's fault (4xx), never an internal
// error (500). Each input meets a fresh call center, so a finding replays alone.
#include "call_center.h"
#include "rest_router.h"
#include "rest_routes.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QUrlQuery>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

std::optional<RestRequest> parseRequest(const QByteArray &bytes)
{
    const qsizetype newline = bytes.indexOf('\n');
    const QString line = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    const qsizetype space = line.indexOf(u' ');
    if (space <= 0) return std::nullopt;
    const QString target = line.mid(space + 1);
    const qsizetype q = target.indexOf(u'?');

    RestRequest request;
    request.method = line.left(space);
    request.path = q < 0 ? target : target.left(q);
    request.host = QStringLiteral("127.0.0.1:8088");
    request.body = newline < 0 ? QByteArray() : bytes.mid(newline + 1);
    if (q >= 0)
        for (const auto &[name, value] : QUrlQuery(target.mid(q + 1)).queryItems(QUrl::FullyDecoded))
            if (!request.query.contains(name)) request.query.insert(name, value);
    return request;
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
    RestRouter router;
    addBackendRoutes(router, center);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &one : bytes.split('\0').mid(0, 16)) {
        const std::optional<RestRequest> request = parseRequest(one);
        if (!request) continue;
        const RestAnswer answer = router.dispatch(*request);
        require(answer.status >= 200 && answer.status < 600 && answer.status != 500);
        require(answer.body.is_object());
    }
    return 0;
}
