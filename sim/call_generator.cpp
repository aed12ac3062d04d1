/*
 * On each timer tick, takes the next available agent in rotation, chooses the plain queue or one
 * of that agent's campaigns, and rings for a random time. Nothing rings until start() is called.
 */
#include "call_generator.h"

CallGenerator::CallGenerator(CallCenter &center, QObject *parent)
    : QObject(parent), m_center(center), m_random(center.options().seed + 1)
{
    m_timer.setInterval(int(center.options().callIntervalSeconds * 1000));
    connect(&m_timer, &QTimer::timeout, this, &CallGenerator::tick);
}

void CallGenerator::start()
{
    m_timer.start();
}

void CallGenerator::tick()
{
    QStringList available;
    for (const SimAgent &agent : m_center.agents())
        if (m_center.isAvailable(agent)) available.append(agent.number);
    if (available.isEmpty()) return;
    const QString agent = available[m_turn++ % available.size()];

    // Campaigns the agent works in, plus the plain queue.
    QList<std::optional<qint64>> choices = {std::nullopt};
    for (const SimCampaign &c : m_center.campaigns())
        if (c.agents.contains(agent)) choices.append(c.id);
    // m_rung moves on only when ring() succeeds, so a failed attempt doesn't use up a turn. With
    // two campaigns the cycle is queue, first, second.
    const std::optional<qint64> campaign = choices[m_rung % choices.size()];

    const SimOptions &o = m_center.options();
    // The draw is at least 0 and below 1. With limits of 5 and 15 seconds, a draw of 0.5 gives 10
    // seconds, passed on as 10000 ms.
    const double seconds =
        o.callSecondsMin + m_random.generateDouble() * (o.callSecondsMax - o.callSecondsMin);
    try {
        m_center.ring(agent, campaign, int(seconds * 1000));
        ++m_rung;
    } catch (const SimError &) {
        // The agent stopped being available between the check and the ring; next tick.
    }
}
