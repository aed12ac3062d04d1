/*
 * Provides the clock that waits run on: current gives the installed clock, or else a shared real
 * one based on an elapsed timer and QTimer.
 */
#include "wait_clock.h"

#include <QCoroTimer>
#include <QTimer>
#include <utility>

namespace {
WaitClock *g_installed = nullptr;
}

WaitClock::WaitClock()
{
    m_elapsed.start();
}

qint64 WaitClock::now() const
{
    return m_elapsed.elapsed();
}

QCoro::Task<> WaitClock::pause(qint64 ms, const PauseCut *cut)
{
    co_await timerPause(ms, cut);
}

std::chrono::milliseconds WaitClock::realInterval(std::chrono::milliseconds interval) const
{
    // An interval of 0 would make a repeating timer fire on every event loop pass.
    return std::max(interval, std::chrono::milliseconds(1));
}

QCoro::Task<> WaitClock::timerPause(qint64 realMs, const PauseCut *cut)
{
    QTimer timer;
    timer.setSingleShot(true);
    // A cut restarts the timer at 0, so both endings arrive as its timeout. A cut made before this
    // connection is not remembered.
    if (cut) QObject::connect(cut, &PauseCut::cutNow, &timer, [&timer] { timer.start(0); });
    timer.start(std::chrono::milliseconds(realMs));
    co_await timer;
}

WaitClock &WaitClock::current()
{
    static WaitClock real;
    return g_installed ? *g_installed : real;
}

WaitClock *WaitClock::install(WaitClock *clock)
{
    return std::exchange(g_installed, clock);
}
