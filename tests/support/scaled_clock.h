// A wait clock for tests: time advances only by the pauses taken on it, and each pause lasts
// `scale` times as long in real time. A 75 s wait with 2 s pauses then always takes the same
// number of steps, whatever the machine's speed.
#pragma once

#include "wait_clock.h"

#include <QList>
#include <memory>

class ScaledClock : public WaitClock
{
public:
    explicit ScaledClock(double scale = 0.0) : m_scale(scale) { install(this); }
    ~ScaledClock() override { install(nullptr); }

    qint64 now() const override { return m_state->now; }
    QCoro::Task<> pause(qint64 ms, const PauseCut *cut = nullptr) override;

    // Pauses taken so far, in the order taken.
    const QList<qint64> &pauses() const { return m_state->pauses; }

private:
    // Shared with pauses still running, which may end after the clock (and its test) is gone.
    struct State
    {
        qint64 now = 0;
        QList<qint64> pauses;
    };
    double m_scale;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
