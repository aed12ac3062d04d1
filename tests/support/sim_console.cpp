/*
 * Brings the console up against the sim in stages that build on one another: the sim starts once
 * per test program, an agent signs in over its HTTP API, and the application opens with that
 * sign-in's result. A stage that does not come up is reported by its return value, so a case must
 * check it before going on.
 */
#include "sim_console.h"

#include "routes.h"
#include "test_app.h"

#include <QFileInfo>
#include <QTest>

bool startSimConsoleTests(SimProcess &sim, int host)
{
    prepareQuickTests();
    return sim.start(host, {QStringLiteral("--pin-wait-ms"), QStringLiteral("200")});
}

void SimConsoleTestCase::initTestCase()
{
    if (!QFileInfo::exists(SimProcess::binary())) QSKIP("norvi-sim is not built");
    m_warnings = std::make_unique<QmlWarnings>();
    QVERIFY2(startSimConsoleTests(m_sim, m_host), qPrintable(m_sim.output()));
}

QString simText(const nlohmann::ordered_json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>())
                             : QString::fromStdString(value.dump());
}

std::optional<AuthResult> signInOnSim(const SimProcess &sim)
{
    const AuthResult auth = AuthResult::fromJson(
        sim.api("POST", "/auth/login", {{"username", SimProcess::user}, {"password", SimProcess::password}})
            .data());
    // The answer to this request is not read; the poll below decides, and "online" within 5000 ms
    // counts as success.
    sim.control("POST", "/login", {{"agent", "9001"}});
    const bool online = QTest::qWaitFor(
        [&] { return simText(sim.api("GET", "/cclive/9001").data()["status"]["status"]) == "online"; }, 5000);
    if (!online) return std::nullopt;
    return auth;
}

HomeScreen *openConsole(NorviApp &app, const AuthResult &auth)
{
    app.start(true);
    if (!QTest::qWaitForWindowExposed(app.window())) return nullptr;
    app.stack()->resetTo(makeHomeScreen(app.config(), *app.api(), auth));
    return waitForTop<HomeScreen>(app);
}
