// A wait clock for tests: time advances only by the pauses taken on it, and each pause (and each
// timer set on it) lasts `scale` times as long in real time. A 75 s wait with 2 s pauses then
// always takes the same number of steps, whatever the machine's speed. A still clock never lets
// time pass: its pauses end only when cut and its timers do not fire while a test runs.
#pragma once

#include "wait_clock.h"

#include <QList>
#include <memory>

class ScaledClock : public WaitClock
{
public:
    enum Still { still };

    // Installed while it lives; the clock it replaced comes back with its end.
    explicit ScaledClock(double scale = 0.0) : m_scale(scale), m_replaced(install(this)) {}
    explicit ScaledClock(Still) : m_still(true), m_replaced(install(this)) {}
    ~ScaledClock() override;
    ScaledClock(const ScaledClock &) = delete;
    ScaledClock &operator=(const ScaledClock &) = delete;

    qint64 now() const override { return m_state->now; }
    QCoro::Task<> pause(qint64 ms, const PauseCut *cut = nullptr) override;
    std::chrono::milliseconds realInterval(std::chrono::milliseconds interval) const override;

    // Pauses taken so far, in the order taken.
    const QList<qint64> &pauses() const { return m_state->pauses; }

private:
    // Shared with pauses still running, which may end after the clock (and its test) is gone.
    struct State
    {
        qint64 now = 0;
        QList<qint64> pauses;
    };
    double m_scale = 0.0;
    bool m_still = false;
    WaitClock *m_replaced;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
