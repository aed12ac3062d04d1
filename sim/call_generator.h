// Rings a logged-in, available agent every so often with a mix of calls: inbound with a form,
// outbound campaign calls with and without forms, and plain queue calls.
#pragma once

#include "call_center.h"

#include <QRandomGenerator>
#include <QTimer>

class CallGenerator : public QObject
{
    Q_OBJECT
public:
    explicit CallGenerator(CallCenter &center, QObject *parent = nullptr);
    void start();
    int rung() const { return m_rung; }

private:
    void tick();

    CallCenter &m_center;
    QTimer m_timer;
    QRandomGenerator m_random;
    int m_rung = 0;
    int m_turn = 0;
};
