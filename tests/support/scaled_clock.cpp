#include "scaled_clock.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<> ScaledClock::pause(qint64 ms)
{
    m_pauses.append(ms);
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(qint64(double(ms) * m_scale)));
    co_await timer;
    m_now += ms;
}
