/*
 * Turns SIGTERM and SIGINT, on Unix, into a call of the action from the event loop: the handler
 * writes to end 0 of a socket pair and a notifier watches end 1.
 */
#include "quit_signal.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};

void handler(int)
{
    // write is async-signal-safe; Qt calls and allocation are not.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_pipe[0], &byte, 1);
}
} // namespace

void onTerminationSignal(std::function<void()> action)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0) return;
    auto *notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [action = std::move(action)] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_pipe[1], &byte, 1);
        action();
    });
    // The handlers go in last, so the pair and notifier exist first.
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
#else
void onTerminationSignal(std::function<void()>) {}
#endif
