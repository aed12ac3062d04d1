#include "scaled_clock.h"

QCoro::Task<> ScaledClock::pause(qint64 ms, const PauseCut *cut)
{
    const std::shared_ptr<State> state = m_state;
    state->pauses.append(ms);
    co_await timerPause(qint64(double(ms) * m_scale), cut);
    state->now += ms;
}
