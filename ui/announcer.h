// Tells a screen reader what appears without the agent asking: a new call, the status, every
// notice. Qt 6.8 and later carry it as an announcement event of the window; Qt 6.4 has none, so
// the window's alert item (AnnouncementItem.qml) shows each text anew and the accessibility
// bridge reports that as an alert. One change is told once: the same text again right after it
// is dropped.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

class Announcer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the notices")

public:
    // A status is polite (said when the reader is idle); a new call and a failure are assertive
    // (said at once, over what is being read).
    enum class Politeness { Polite, Assertive };
    Q_ENUM(Politeness)

    // Within this time the same text is the same change told again.
    static constexpr qint64 kRepeatMs = 1000;

    using QObject::QObject;

    void announce(const QString &text, Politeness politeness = Politeness::Polite);

    // The texts kept for history(): enough for a test to read back, bounded over a shift that
    // tells thousands.
    static constexpr qsizetype kHistoryKept = 100;
    // The last texts told, oldest first; an assertive one starts with "!" (tests read it).
    const QStringList &history() const { return m_history; }
    // Appends `text` to `history`, dropping the oldest beyond kHistoryKept.
    static void keepLast(QStringList &history, const QString &text);

signals:
    // For the window's alert item: show `text` anew (only where there is no announcement event).
    void alertShown(const QString &text);

private:
    QString m_last;
    QElapsedTimer m_lastAt;
    QStringList m_history;
};
