// The real application (window, pages, screen stack) over a test configuration, for tests that
// drive the QML pages on the offscreen platform.
#pragma once

#include "norvi_app.h"
#include "test_support.h"

#include <QApplication>
#include <QQuickItem>
#include <QTest>

// The entry of a test program that shows windows: a widgets application (the tray and message
// boxes need one) that stays up when a window closes.
#define NORVI_WINDOW_TEST_MAIN(TestClass)                                                                    \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        QApplication app(argc, argv);                                                                        \
        QApplication::setQuitOnLastWindowClosed(false);                                                      \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }

// Material style and the icon font, as the program sets them up; call once before any page loads.
void prepareQuickTests();

// A NorviApp owning the test's AppConfig (the TestConfig keeps its store pointer), with the
// splash already left for the first screen after it. The window is shown on the test platform but the
// close button is not intercepted.
std::unique_ptr<NorviApp> startTestApp(TestConfig &test, std::optional<AuthResult> session = std::nullopt);

// The first visible control (not a text or heading) under `root` whose accessible name is `name`.
QQuickItem *findAccessible(QQuickItem *root, const QString &name);
// Every visible item's text (labels, buttons, fields) under `root`, for assertions on what is shown.
QStringList shownTexts(QQuickItem *root);
