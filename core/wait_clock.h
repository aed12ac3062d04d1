// Time for waits that span seconds (status polls, deadlines). The product runs on the real
// clock; tests install another one so a 75 s wait passes in milliseconds.
#pragma once

#include <QCoroTask>
#include <QElapsedTimer>

class WaitClock
{
public:
    WaitClock();
    virtual ~WaitClock() = default;

    // Milliseconds on this clock since an arbitrary start.
    virtual qint64 now() const;
    // Resumes after `ms` on this clock.
    virtual QCoro::Task<> pause(qint64 ms);

    // The clock every wait uses; the real one unless a test installed another.
    static WaitClock &current();
    // Installs `clock` (not owned) as the current one; nullptr restores the real clock.
    static void install(WaitClock *clock);

private:
    QElapsedTimer m_elapsed;
};
