// Window-wide transient notices at the bottom of the window; they outlive a screen change. Each
// one is also told to a screen reader, through the window's announcer.
#pragma once

#include "announcer.h"

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

class Notices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(Announcer *announcer READ announcer CONSTANT)

public:
    static constexpr int kDefaultMs = 4000;

    explicit Notices(QObject *parent = nullptr);

    // A failure is told assertively, anything else politely.
    Q_INVOKABLE void toast(const QString &text, int durationMs = kDefaultMs,
                           Announcer::Politeness politeness = Announcer::Politeness::Polite);
    Q_INVOKABLE void hide();

    QString text() const { return m_text; }
    bool isVisible() const { return m_visible; }
    // The last notices shown (Announcer::kHistoryKept), oldest first (tests read it).
    const QStringList &history() const { return m_history; }
    // What is told to a screen reader besides the notices (a new call, the status).
    Announcer *announcer() { return &m_announcer; }

signals:
    void changed();
    void shown(const QString &text, int durationMs);

private:
    QString m_text;
    bool m_visible = false;
    QStringList m_history;
    QTimer m_timer;
    Announcer m_announcer;
};
