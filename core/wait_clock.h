// The one clock every wait and periodic timer of the console runs on (the splash's hold, status
// polls, the report's refresh, the ECCP client's time-outs, delays and polls, deadlines). The
// product runs on the real clock; a test installs another one so a 75 s wait passes in
// milliseconds, or so time stands still where a test needs a screen to stay.
#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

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
    // The real time a timer set to `interval` on this clock runs for (at least 1 ms).
    virtual std::chrono::milliseconds realInterval(std::chrono::milliseconds interval) const;

    // Starts `timer` for `interval` on this clock.
    void start(QTimer &timer, std::chrono::milliseconds interval) const
    {
        timer.start(realInterval(interval));
    }

    // The clock every wait uses; the real one unless a test installed another.
    static WaitClock &current();
    // Installs `clock` (not owned) as the current one and returns the one it replaces; nullptr
    // restores the real clock.
    static WaitClock *install(WaitClock *clock);

protected:
    // Resumes after `realMs` of real time, or as soon as `cut` is cut.
    static QCoro::Task<> timerPause(qint64 realMs, const PauseCut *cut);

private:
    QElapsedTimer m_elapsed;
};
