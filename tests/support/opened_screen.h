// One screen of the application on the real window (offscreen), opened as the agent reaches it:
// the sign-in screens, the console idle or at a call, and the schedule above it.
#pragma once

#include "console_window.h"
#include "quick_items.h"
#include "schedule_screen.h"
#include "test_support.h"

#include <QQuickWindow>
#include <QTest>

// Configuration, Login and Connect live in `app`, the other three in `console`; open() fills just
// one of the two. Registered as a metatype at the end, so a test table can hold it in a column.
enum class Shown { Configuration, Login, Connect, ConsoleIdle, ConsoleCall, Schedule };

using J = nlohmann::ordered_json;

inline J profile()
{
    return {{"username", "ana"},    {"ramal", "2001"},      {"agent_number", "9001"},
            {"agent_exists", true}, {"agent_active", true}, {"agent_name", "Ana Paula"}};
}

// `form_ids` names form 9, which open() scripts at /ccforms/9, and `contact_name` is the text it
// waits for: change them together.
inline constexpr const char *kOpenedCall =
    R"({"data":{"call_id":55,"campaign_id":3,"form_ids":[9],"phone":"11955550101",
    "contact_name":"Cliente Ficticio","fields":{"Cidade":"Curitiba"}}})";

// Field id 2 is the one open() looks for as formField_2.
inline constexpr const char *kOpenedForm = R"({"data":{"fields":[{"id":1,"label":"Observacao","type":"TEXT"},
    {"id":2,"label":"Resultado","type":"LIST","options":["Venda","Recusa"]}]}})";

// `size`: the window's, once open (by default tall enough for every control to be in view).
struct OpenedScreen
{
    // Declared first, so it is destroyed last and outlives the screens that talk to it.
    FakeBackend backend;
    std::unique_ptr<NorviApp> app;          // the sign-in screens
    std::unique_ptr<ConsoleWindow> console; // the console and the pages above it

    // Needs open() to have created `console` or `app`; before that both are null.
    QQuickWindow *window() const { return console ? console->window : app->window(); }
    QQuickItem *root() const { return window()->contentItem(); }

    bool open(Shown screen, QSize size = {430, 1100})
    {
        // Answers are scripted before a screen exists, so its first request already finds them.
        backend.on("GET", "/norvi-api/health", ScriptedAnswer::json({{"status", "ok"}}));
        backend.on("GET", "/norvi-api/extensions", ScriptedAnswer::json({{"data", J::array()}}));
        backend.on("GET", "/norvi-api/cclive/9001",
                   ScriptedAnswer::json({{"data", {{"status", "offline"}}}}));
        ConsoleWindow::serveIdle(backend);
        switch (screen) {
        case Shown::Configuration: {
            TestConfig test;
            app = startTestApp(test);
            break;
        }
        case Shown::Login: {
            TestConfig test = TestConfig::configured(backend.baseUrl());
            app = startTestApp(test);
            break;
        }
        case Shown::Connect: {
            TestConfig test = TestConfig::configured(backend.baseUrl());
            // The signed-in session passed here is all that sets this case apart from Login.
            app = startTestApp(test, AuthResult::fromJson(profile()));
            break;
        }
        case Shown::ConsoleIdle:
        case Shown::ConsoleCall:
        case Shown::Schedule: {
            // The schedule gets the call too, since it is opened over a console that shows one.
            if (screen != Shown::ConsoleIdle)
                backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                           ScriptedAnswer::json(Json::parse(kOpenedCall)));
            backend.on("GET", "/norvi-api/ccforms/9", ScriptedAnswer::json(Json::parse(kOpenedForm)));
            TestConfig t = TestConfig::configured(backend.baseUrl());
            console = std::make_unique<ConsoleWindow>(std::move(t.config));
            if (!console->open()) return false;
            const char *shown = screen == Shown::ConsoleIdle ? "Aguardando chamada..." : "Cliente Ficticio";
            if (!waitUntil([&] { return pageShowsText(root(), shown); })) return false;
            // The form is a separate answer from the call, so the contact's name can show before
            // the fields do.
            if (screen == Shown::ConsoleCall &&
                !waitUntil([&] { return findNamed(window(), "formField_2"); }))
                return false;
            if (screen == Shown::Schedule) {
                console->home->openSchedule();
                if (!waitUntil([&] { return qobject_cast<ScheduleScreen *>(console->app.stack()->top()); }))
                    return false;
            }
            break;
        }
        }
        // Resized once the screen is up; the wait for rest runs only if the window was exposed,
        // and covers movement still going on after the resize.
        window()->resize(size);
        return QTest::qWaitForWindowExposed(window()) && waitForRest(window());
    }
};

Q_DECLARE_METATYPE(Shown)
