/*
 * Compares the call the watch reports with the one a screen was opened for, and words the result
 * for the page. The comparison runs once at construction and again on each change of the watch;
 * its stored result is what the banner text is built from.
 */
#include "followed_call.h"

FollowedCall::FollowedCall(std::optional<qint64> callId, std::optional<QString> phone, const CallWatch *watch,
                           QObject *parent)
    : QObject(parent), m_callId(callId), m_phone(std::move(phone)), m_watch(watch)
{
    if (watch) connect(watch, &CallWatch::changed, this, &FollowedCall::check);
    check();
}

QString FollowedCall::actsOn() const
{
    if (!m_callId) return {};
    QString text = QStringLiteral("Chamada ") + QString::number(*m_callId);
    if (m_phone && !m_phone->trimmed().isEmpty()) text += QStringLiteral(" · ") + *m_phone;
    return text;
}

QString FollowedCall::bannerText() const
{
    if (!m_newCall) return {};
    QString text = QStringLiteral("Nova chamada em andamento");
    if (m_newPhone && !m_newPhone->trimmed().isEmpty()) text += QStringLiteral(": ") + *m_newPhone;
    return text + QStringLiteral(". Esta tela não age sobre ela.");
}

void FollowedCall::check()
{
    // Only another call counts: the followed call ending leaves nothing new to look at.
    const std::optional<qint64> current = m_watch ? m_watch->callId() : std::nullopt;
    // With no followed call, any current call counts as new. When 55 is followed, 55 gives false
    // and 56 gives true.
    const bool newCall = current && current != m_callId;
    const std::optional<QString> phone = newCall ? m_watch->phone() : std::nullopt;
    // The phone is compared too, so a number that arrives after the call id still refreshes the
    // banner.
    if (newCall == m_newCall && phone == m_newPhone) return;
    m_newCall = newCall;
    m_newPhone = phone;
    emit newCallChanged();
}
