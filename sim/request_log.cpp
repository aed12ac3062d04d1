/*
 * Stamps request entries with a running number and the time, and keeps them in a bounded queue
 * under one mutex, from which since() hands out copies.
 */
#include "request_log.h"

#include <QDateTime>

void RequestLog::append(Json entry)
{
    const QDateTime now = QDateTime::currentDateTime();
    std::lock_guard lock(m_mutex);
    entry["seq"] = ++m_seq;
    entry["at"] = now.toString(Qt::ISODateWithMs).toStdString();
    entry["at_ms"] = now.toMSecsSinceEpoch();
    m_entries.push_back(std::move(entry));
    if (m_entries.size() > kMaxEntries) m_entries.pop_front();
}

Json RequestLog::since(qint64 after) const
{
    std::lock_guard lock(m_mutex);
    Json list = Json::array();
    for (const Json &entry : m_entries)
        if (entry["seq"].get<qint64>() > after) list.push_back(entry);
    return list;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    // m_seq keeps counting, so an old `after` value stays usable after a clear.
    m_entries.clear();
}
