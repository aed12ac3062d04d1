/*
 * Answers with the installed clock when there is one and with the system's local time otherwise.
 */
#include "wall_clock.h"

namespace {
std::function<QDateTime()> &installed()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime WallClock::now()
{
    return installed() ? installed()() : QDateTime::currentDateTime();
}

void WallClock::set(std::function<QDateTime()> clock)
{
    installed() = std::move(clock);
}
