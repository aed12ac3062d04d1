// The call a follow-up screen acts on, and whether the console has moved on to another call
// since the screen opened: the page then shows a banner on top with a way back.
#pragma once

#include "call_watch.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

class FollowedCall : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(QString actsOn READ actsOn CONSTANT)
    Q_PROPERTY(bool newCall READ newCall NOTIFY newCallChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY newCallChanged)

public:
    // `callId` and `phone` are those of the console's call when the screen opened (none without
    // a call); `watch` is the console's, or none when no console follows calls.
    FollowedCall(std::optional<qint64> callId, std::optional<QString> phone, const CallWatch *watch,
                 QObject *parent);

    // "Chamada 55 · 11955550101", or empty when the screen opened without a call.
    QString actsOn() const;
    // The console shows a call with an id other than this screen's.
    bool newCall() const { return m_newCall; }
    QString bannerText() const;

signals:
    void newCallChanged();

private:
    void check();

    std::optional<qint64> m_callId;
    std::optional<QString> m_phone;
    QPointer<const CallWatch> m_watch;
    bool m_newCall = false;
    std::optional<QString> m_newPhone;
};
