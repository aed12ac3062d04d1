/*
 * Holds the loading flag, error and request number behind LoadTracker::load(): begin() takes a new
 * number and finish() ends the load that still holds it.
 */
#include "load_tracker.h"

#include "screen_part.h"

LoadTracker::LoadTracker(QString errorPrefix, QObject *parent)
    : QObject(parent), m_errorPrefix(std::move(errorPrefix))
{
}

void LoadTracker::refresh()
{
    if (m_loading) return;
    emit refreshRequested();
}

void LoadTracker::drop()
{
    // Outdates the number a running load holds, so load() discards its answer.
    ++m_sequence;
    if (!m_loading && m_error.isEmpty()) return;
    m_loading = false;
    m_error.clear();
    emit stateChanged();
}

int LoadTracker::begin()
{
    const int mine = ++m_sequence;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    return mine;
}

void LoadTracker::finish(QString failure)
{
    m_loading = false;
    m_error = std::move(failure);
    emit stateChanged();
}

bool LoadTracker::onItsScreen() const
{
    return onOwningScreen(this);
}
