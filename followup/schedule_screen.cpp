/*
 * Collects a day, a time, a number and a name and sends them as one request. The pickers change
 * day and time separately, so a pair may lie in the past until schedule() compares it with the
 * clock. That method settles the number first, then the time, and puts a refusal in the action's
 * error without starting a request. Only a request that succeeds closes the screen.
 */
#include "schedule_screen.h"

#include "calendar_text.h"
#include "notices.h"
#include "phone_number.h"
#include "wall_clock.h"

#include <algorithm>

namespace {

// A refusal told on the red line before anything is sent.
struct Refusal
{
    QString text;
};

// Drops the seconds, so the running minute does not count as past: at 14:05:40 a choice of 14:05
// still passes.
QTime minuteOf(const QDateTime &moment)
{
    return QTime(moment.time().hour(), moment.time().minute());
}

} // namespace

ScheduleScreen::ScheduleScreen(NorviApi &api, QString agent, std::optional<qint64> callId,
                               std::optional<QString> phone, const CallWatch *watch)
    : m_api(api), m_agent(std::move(agent)), m_callId(callId), m_callPhone(phone),
      m_phone(phone.value_or(QString())), m_followed(callId, phone, watch, this)
{
    // An hour ahead on the calendar: at 23:30 that is tomorrow 00:30.
    const QDateTime now = WallClock::now();
    const QDateTime ahead = minutesAhead(now.date(), minuteOf(now), 60);
    m_date = ahead.date();
    m_time = ahead.time();
}

QString ScheduleScreen::two(int n)
{
    // 5 becomes "05", while 12 stays "12".
    return QString::number(n).rightJustified(2, u'0');
}

QString ScheduleScreen::dateStr(QDate date)
{
    return QString::number(date.year()) + u'-' + two(date.month()) + u'-' + two(date.day());
}

QString ScheduleScreen::timeStr(QTime time)
{
    return two(time.hour()) + u':' + two(time.minute()) + QStringLiteral(":00");
}

void ScheduleScreen::setSameAgent(bool on)
{
    if (on == m_sameAgent) return;
    m_sameAgent = on;
    emit sameAgentChanged();
}

void ScheduleScreen::setPhone(const QString &phone)
{
    if (phone == m_phone) return;
    m_phone = phone;
    emit fieldsChanged();
}

void ScheduleScreen::setName(const QString &name)
{
    if (name == m_name) return;
    m_name = name;
    emit fieldsChanged();
}

void ScheduleScreen::pickDate()
{
    run(chooseDate());
}

QCoro::Task<> ScheduleScreen::chooseDate()
{
    const auto alive = this->alive();
    // Read anew for each dialog. On a screen left open past midnight m_date may lie before today,
    // and the dialog then starts at today; m_date itself changes only when a day is picked.
    const QDate today = WallClock::now().date();
    // No day before today: a callback cannot ring in the past.
    const QDate initial = std::max(m_date, today);
    const QDate last = today.addDays(365);
    const std::optional<QDate> picked = co_await dialogs().pickDate(initial, today, last);
    if (!alive || !picked) co_return;
    m_date = *picked;
    emit whenChanged();
}

void ScheduleScreen::pickTime()
{
    run(chooseTime());
}

QCoro::Task<> ScheduleScreen::chooseTime()
{
    const auto alive = this->alive();
    const QTime initial = m_time;
    const std::optional<QTime> picked = co_await dialogs().pickTime(initial);
    if (!alive || !picked) co_return;
    // Rebuilt without seconds, to match minuteOf() and the fixed ":00" that timeStr() writes.
    m_time = QTime(picked->hour(), picked->minute());
    emit whenChanged();
}

std::optional<QString> ScheduleScreen::phoneToSend() const
{
    const QString typed = m_phone.trimmed();
    if (m_callId) {
        // The call's own number, as given or typed again in another shape: the backend keeps it.
        const QString given = m_callPhone.value_or(QString()).trimmed();
        // Compared as typed, before normalizing, so an untouched number is never refused for its
        // shape. A call without a phone gives an empty text here, and a field left empty matches
        // it.
        if (typed == given) return std::nullopt;
        if (typed.isEmpty()) return std::nullopt;
        const std::optional<QString> phone = normalizedPhone(typed);
        if (!phone) throw Refusal{InvalidPhoneNumber::message()};
        // If the given number cannot be normalized, its side is empty and differs from the typed
        // one, which is then sent.
        if (phone == normalizedPhone(given)) return std::nullopt;
        return phone;
    }
    // Without a call there is no number to fall back on, so an empty field is refused here,
    // although it is accepted for a return.
    if (typed.isEmpty()) throw Refusal{noPhoneText()};
    const std::optional<QString> phone = normalizedPhone(typed);
    if (!phone) throw Refusal{InvalidPhoneNumber::message()};
    return phone;
}

void ScheduleScreen::schedule()
{
    // A page leaving the window may still be clicked: nothing is sent for it.
    if (!isShown() || m_action.isBusy()) return;
    std::optional<QString> phone;
    try {
        phone = phoneToSend();
    } catch (const Refusal &refusal) {
        m_action.setError(refusal.text);
        return;
    }
    const QDateTime now = WallClock::now();
    // The time matters only when the day is today: at 23:30, tomorrow 00:30 passes by its date,
    // while today 23:29 is refused.
    if (m_date < now.date() || (m_date == now.date() && m_time < minuteOf(now))) {
        m_action.setError(pastTimeText());
        return;
    }
    const QString name = m_name.trimmed();
    m_action.start([this, phone, name] { return send(phone, name); }, QStringLiteral("Falha ao agendar: "));
}

QCoro::Task<> ScheduleScreen::send(std::optional<QString> phone, QString name)
{
    const auto alive = this->alive();
    // Both texts are made before the wait, from the values that schedule() has just checked.
    const QString date = dateStr(m_date);
    const QString time = timeStr(m_time);
    co_await m_api.scheduleCall(m_agent, m_callId, date, time, m_sameAgent, phone, name);
    if (!alive) co_return;
    notices().toast(QStringLiteral("Ligacao agendada!"));
    leave(true);
}
