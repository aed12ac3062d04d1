// The local date and time as the agent's screens read them. Tests set another "now" to try
// the moments that matter (just before midnight) without waiting for them.
#pragma once

#include <QDateTime>
#include <functional>

namespace WallClock {
QDateTime now();
// Replaces the clock; an empty function restores the real one.
void set(std::function<QDateTime()> clock);
} // namespace WallClock
