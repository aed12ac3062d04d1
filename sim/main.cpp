// norvi-sim: a call center on one machine for demos and end-to-end tests.
#include "call_generator.h"
#include "control_routes.h"
#include "eccp_engine.h"
#include "http_frontend.h"
#include "rest_routes.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
}

void printBanner(const SimOptions &o, const QString &baseUrl)
{
    say(QStringLiteral("norvi-sim: simulated call center"));
    say(QStringLiteral("  Type into the console's configuration screen:"));
    say(QStringLiteral("    URL do sistema            %1").arg(baseUrl));
    say(QStringLiteral("    Chave de API (X-API-Key)  %1").arg(o.apiKey));
    say(QStringLiteral("    ECCP (tempo real)         user %1  password %2").arg(o.eccpUser, o.eccpPassword));
    say(QStringLiteral("  Sign in with:"));
    say(QStringLiteral("    Usuario %1  Senha %2  (extension 2001, agent 9001)").arg(o.user, o.password));
    say(QStringLiteral("  Backend API  %1/norvi-api").arg(baseUrl));
    say(QStringLiteral("  ECCP engine  %1:%2").arg(o.host).arg(EccpEngine::kPort));
    say(QStringLiteral(
            "  Control      %1/control/ (ring, hangup, logout, eccp, backend, requests, collections)")
            .arg(baseUrl));
    say(o.generator
            ? QStringLiteral("  A call rings an available agent every %1 s.").arg(o.callIntervalSeconds)
            : QStringLiteral("  No call generator: ring calls with POST /control/ring."));
    // Printed last, when both ports are bound, so a script can wait for this line and take the
    // address from it.
    say(QStringLiteral("READY %1").arg(baseUrl));
    // Output to a pipe is buffered, so without the flush a waiting script might not see the line.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("norvi-sim"));
    const SimOptionsResult parsed = parseSimOptions(app.arguments());
    // Bad options exit with 2, and an address that cannot be used with 1, so a caller can tell
    // them apart.
    if (parsed.error) {
        std::fprintf(stderr, "norvi-sim: %s\n", qPrintable(*parsed.error));
        return 2;
    }
    const SimOptions &options = parsed.options;

    // The order of these objects matters. They are destroyed in reverse, so the HTTP front end
    // joins its threads before the routers, faults, log and center they refer to go away.
    CallCenter center(options);
    RequestLog log;
    BackendFaults faults;
    EccpEngine engine(center, log);
    if (!engine.listen(options.host)) {
        std::fprintf(stderr, "norvi-sim: cannot listen on %s:%d for ECCP: %s\n", qPrintable(options.host),
                     EccpEngine::kPort, qPrintable(engine.errorString()));
        return 1;
    }

    RestRouter api;
    addBackendRoutes(api, center);
    RestRouter control;
    addControlRoutes(control, center, engine, log, faults);
    addCollectionControlRoutes(control, center.collections());

    // Both routers are filled before this point, because requests can read them from other threads
    // once listen starts the server. The center is passed as the object whose thread runs the
    // handlers.
    HttpFrontend http(&center, options.apiKey, log, faults, api, control);
    // May differ from the option, which can be 0, so the banner shows this value.
    const int port = http.listen(options.host, options.httpPort);
    if (port < 0) {
        std::fprintf(stderr, "norvi-sim: cannot listen on %s:%d for HTTP\n", qPrintable(options.host),
                     options.httpPort);
        return 1;
    }

    CallGenerator generator(center);
    // Starts only after both listeners are up, so a failed start never begins generating calls.
    if (options.generator) generator.start();

    printBanner(options, QStringLiteral("http://%1:%2").arg(options.host).arg(port));
    // Router work queued by early HTTP requests waits until this loop runs.
    return app.exec();
}
