// Schedules a callback: the backend calls a number again on a chosen day from a chosen time on,
// as a return of the console's current call when there is one.
#pragma once

#include "action_runner.h"
#include "call_watch.h"
#include "followed_call.h"
#include "norvi_api.h"
#include "screen.h"

#include <QDate>
#include <QTime>
#include <optional>

class ScheduleScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(QString dateText READ dateText NOTIFY whenChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY whenChanged)
    Q_PROPERTY(bool sameAgent READ sameAgent WRITE setSameAgent NOTIFY sameAgentChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(bool isReturn READ isReturn CONSTANT)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)
    Q_PROPERTY(FollowedCall *followed READ followed CONSTANT)

public:
    // `callId` and `phone` are the console's current call's, none without a call.
    ScheduleScreen(NorviApi &api, QString agent, std::optional<qint64> callId, std::optional<QString> phone,
                   const CallWatch *watch = nullptr);
    QString page() const override { return QStringLiteral("SchedulePage"); }

    static QString two(int n);
    static QString dateStr(QDate date);
    static QString timeStr(QTime time);
    // The texts of the refusals made before anything is sent.
    static QString noPhoneText() { return QStringLiteral("Informe o telefone."); }
    static QString pastTimeText()
    {
        return QStringLiteral("Esse horário já passou. Escolha um horário futuro.");
    }

    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    QString dateText() const { return dateStr(m_date); }
    QString timeText() const { return timeStr(m_time); }
    bool sameAgent() const { return m_sameAgent; }
    void setSameAgent(bool on);
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool isReturn() const { return m_callId.has_value(); }
    ActionRunner *action() { return &m_action; }
    FollowedCall *followed() { return &m_followed; }

    Q_INVOKABLE void pickDate();
    Q_INVOKABLE void pickTime();
    // "Agendar"; ignored while a request runs.
    Q_INVOKABLE void schedule();
    Q_INVOKABLE void close() { leave(); }

signals:
    void whenChanged();
    void sameAgentChanged();
    void fieldsChanged();

private:
    QCoro::Task<> chooseDate();
    QCoro::Task<> chooseTime();
    QCoro::Task<> send(std::optional<QString> phone, QString name);
    // The number to send: none when the backend keeps the call's own; throws the refusal's text.
    std::optional<QString> phoneToSend() const;

    NorviApi &m_api;
    const QString m_agent;
    const std::optional<qint64> m_callId;
    const std::optional<QString> m_callPhone;
    QDate m_date;
    QTime m_time;
    bool m_sameAgent = true;
    QString m_phone;
    QString m_name;
    ActionRunner m_action{this};
    FollowedCall m_followed;
};
