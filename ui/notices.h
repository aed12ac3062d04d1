// Window-wide transient notices at the bottom of the window; they outlive a screen change.
#pragma once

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

public:
    static constexpr int kDefaultMs = 4000;

    explicit Notices(QObject *parent = nullptr);

    Q_INVOKABLE void toast(const QString &text, int durationMs = kDefaultMs);
    Q_INVOKABLE void hide();

    QString text() const { return m_text; }
    bool isVisible() const { return m_visible; }
    // Every notice shown so far, oldest first (tests and the accessibility announcer read it).
    const QStringList &history() const { return m_history; }

signals:
    void changed();
    void shown(const QString &text, int durationMs);

private:
    QString m_text;
    bool m_visible = false;
    QStringList m_history;
    QTimer m_timer;
};
