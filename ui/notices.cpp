/*
 * Keeps one notice at a time: a new toast replaces the text and restarts the countdown that ends
 * in hide.
 */
#include "notices.h"

Notices::Notices(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Notices::hide);
}

void Notices::toast(const QString &text, int durationMs, Announcer::Politeness politeness)
{
    m_text = text;
    m_visible = true;
    Announcer::keepLast(m_history, text);
    m_timer.start(durationMs);
    emit changed();
    emit shown(text, durationMs);
    m_announcer.announce(text, politeness);
}

void Notices::hide()
{
    // A repeated hide emits nothing.
    if (!m_visible) return;
    m_visible = false;
    m_timer.stop();
    emit changed();
}
