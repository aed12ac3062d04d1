// Faults the control endpoint injects into the REST API: a delay before answering, and error
// answers, optionally for one path prefix and a number of requests. Read by the HTTP threads.
#pragma once

#include <QString>
#include <mutex>
#include <optional>

struct BackendFault
{
    int delayMs = 0;
    int errorStatus = 0; // 0 = answer normally after the delay
    QString errorMessage;
    QString pathPrefix; // empty = every operation
    int remaining = -1; // requests still affected; -1 = until cleared
};

class BackendFaults
{
public:
    void set(const BackendFault &fault)
    {
        std::lock_guard lock(m_mutex);
        m_fault = fault;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_fault.reset();
    }
    // The fault for one request to `path`, counting it down.
    std::optional<BackendFault> take(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        if (!m_fault || !path.startsWith(m_fault->pathPrefix) || m_fault->remaining == 0) return std::nullopt;
        if (m_fault->remaining > 0) --m_fault->remaining;
        return m_fault;
    }
    std::optional<BackendFault> current() const
    {
        std::lock_guard lock(m_mutex);
        return m_fault;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<BackendFault> m_fault;
};
