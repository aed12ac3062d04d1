// The console's current call as other screens may watch it: read-only for them, so a screen
// opened for one call can tell when another one arrives without talking to the console.
#pragma once

#include "models.h"

#include <QObject>
#include <optional>

class CallWatch : public QObject
{
    Q_OBJECT

public:
    explicit CallWatch(QObject *parent = nullptr) : QObject(parent) {}

    std::optional<qint64> callId() const { return m_callId; }
    std::optional<QString> phone() const { return m_phone; }

    // Only the console calls this, with every change of its current call.
    void follow(const std::optional<CurrentCall> &call);

signals:
    void changed();

private:
    std::optional<qint64> m_callId;
    std::optional<QString> m_phone;
};
