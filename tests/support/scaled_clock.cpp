#include "scaled_clock.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<> ScaledClock::pause(qint64 ms)
{
    const std::shared_ptr<State> state = m_state;
    state->pauses.append(ms);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(qint64(double(ms) * m_scale)));
    co_await timer;
    state->now += ms;
}
