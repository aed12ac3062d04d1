// The real application window showing a console for agent 1001 (extension 2001), for page tests.
#pragma once

#include "fake_backend.h"
#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "scaled_clock.h"
#include "test_app.h"

#include <QQuickWindow>
#include <QTest>

// For console page tests, once: QML warnings caught from here on.
inline std::unique_ptr<QmlWarnings> prepareConsolePages()
{
    prepareQuickTests(); // the pages in the console's own style
    return std::make_unique<QmlWarnings>();
}

struct ConsoleWindow
{
    ScaledClock clock{0.05}; // the console's polls and refreshes twenty times faster
    NorviApp app;
    NorviApi api;
    QQuickWindow *window = nullptr;
    HomeScreen *home = nullptr;

    explicit ConsoleWindow(std::unique_ptr<AppConfig> config)
        : app(std::move(config), std::nullopt), api(app.config())
    {
    }

    // The agent's backend with no pending form and no call.
    static void serveIdle(FakeBackend &backend)
    {
        backend.on("GET", "/norvi-api/cclive/1001/pendingtab",
                   ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                   ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
    }

    // Starts the application and puts the console on top; false when the window never shows.
    bool open()
    {
        ScaledClock still(ScaledClock::still); // the splash stays until the console replaces it
        app.start(true);
        window = app.window();
        if (!QTest::qWaitForWindowExposed(window)) return false;
        AuthResult auth;
        auth.username = "ana";
        auth.agentNumber = "1001";
        auth.ramal = "2001";
        home = new HomeScreen(app.config(), api, auth);
        app.stack()->resetTo(home); // the console starts on the next turn, on the faster clock
        return true;
    }
};
