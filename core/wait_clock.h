// Time for waits that span seconds (status polls, deadlines). The product runs on the real
// clock; tests install another one so a 75 s wait passes in milliseconds.
#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>

// Ends the pauses taken with it at once: what they wait for was called off.
class PauseCut : public QObject
{
    Q_OBJECT

public:
    void cut() { emit cutNow(); }

signals:
    void cutNow();
};

class WaitClock
{
public:
    WaitClock();
    virtual ~WaitClock() = default;

    // Milliseconds on this clock since an arbitrary start.
    virtual qint64 now() const;
    // Resumes after `ms` on this clock, or as soon as `cut` is cut.
    virtual QCoro::Task<> pause(qint64 ms, const PauseCut *cut = nullptr);

    // The clock every wait uses; the real one unless a test installed another.
    static WaitClock &current();
    // Installs `clock` (not owned) as the current one; nullptr restores the real clock.
    static void install(WaitClock *clock);

protected:
    // Resumes after `realMs` of real time, or as soon as `cut` is cut.
    static QCoro::Task<> timerPause(qint64 realMs, const PauseCut *cut);

private:
    QElapsedTimer m_elapsed;
};
