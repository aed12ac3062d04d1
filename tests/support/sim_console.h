// The whole application (its real pages, offscreen) signed in on the console beside a running
// SimProcess, for the end-to-end tests of the screens the console opens.
#pragma once

#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "scaled_clock.h"
#include "sim_process.h"
#include "test_support.h"

#include <QQuickWindow>
#include <memory>
#include <optional>

// The head of a test program that drives the console beside the real sim on 127.0.0.<host>: the
// sim started once for all its cases (the program is skipped when the sim is not built) and the
// QML warnings collected. A test program derives from it and adds its cases as private slots.
class SimConsoleTestCase : public QObject
{
    Q_OBJECT

public:
    explicit SimConsoleTestCase(int host) : m_host(host) {}

protected:
    std::unique_ptr<QmlWarnings> m_warnings;
    ScaledClock m_clock{0.1}; // the splash, the console's polls and ECCP's intervals at a tenth
    SimProcess m_sim;

private slots:
    void initTestCase();

private:
    const int m_host;
};

// For initTestCase: Qt Quick set up for tests and the sim started on 127.0.0.<host> with a short PIN wait;
// false when the sim did not come up.
bool startSimConsoleTests(SimProcess &sim, int host);

// A value the sim answered as text: a string as it stands, anything else as its JSON.
QString simText(const nlohmann::ordered_json &value);

// Agent 9001 signed in through the sim's API (as the sign-in screen does) and logged into the
// queue; none when the sim did not show the agent online within 5 s.
std::optional<AuthResult> signInOnSim(const SimProcess &sim);

// Starts `app` with its window and puts the console for `auth` on its stack; the console once it
// is on top, null when it did not come.
HomeScreen *openConsole(NorviApp &app, const AuthResult &auth);

// The top screen once it is a T (within 10 s), else null.
template <typename T> T *waitForTop(NorviApp &app)
{
    T *found = nullptr;
    waitUntil([&] { return (found = qobject_cast<T *>(app.stack()->top())) != nullptr; }, 10000);
    return found;
}
