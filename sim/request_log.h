// Every request the simulator received, REST and ECCP, in arrival order, for tests and demos.
// Written from the HTTP threads and the main thread.
#pragma once

#include "json_text.h"

#include <deque>
#include <mutex>

class RequestLog
{
public:
    // A demo left running all day must not grow without end: the oldest entries go first.
    static constexpr size_t kMaxEntries = 20000;

    // `entry` gets "seq", "at" (ISO time with milliseconds) and "at_ms" (epoch milliseconds).
    void append(Json entry);
    // The entries with a "seq" greater than `after`.
    Json since(qint64 after) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<Json> m_entries;
    qint64 m_seq = 0;
};
