#include "scaled_clock.h"

#include <limits>

namespace {
// Longer than any test: a timer or pause on a still clock outlives the run.
constexpr qint64 kForeverMs = std::numeric_limits<int>::max();
} // namespace

ScaledClock::~ScaledClock()
{
    if (&current() == this) install(m_replaced);
}

QCoro::Task<> ScaledClock::pause(qint64 ms, const PauseCut *cut)
{
    const std::shared_ptr<State> state = m_state;
    state->pauses.append(ms);
    co_await timerPause(m_still ? kForeverMs : qint64(double(ms) * m_scale), cut);
    state->now += ms;
}

std::chrono::milliseconds ScaledClock::realInterval(std::chrono::milliseconds interval) const
{
    if (m_still) return std::chrono::milliseconds(kForeverMs);
    return std::max(std::chrono::milliseconds(qRound64(double(interval.count()) * m_scale)),
                    std::chrono::milliseconds(1));
}
