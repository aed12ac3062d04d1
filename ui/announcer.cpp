#include "announcer.h"

#include "window_util.h"

#include <QAccessible>

void Announcer::keepLast(QStringList &history, const QString &text)
{
    if (history.size() >= kHistoryKept) history.removeFirst();
    history.append(text);
}

void Announcer::announce(const QString &text, Politeness politeness)
{
    const QString said = text.trimmed();
    if (said.isEmpty()) return;
    if (said == m_last && m_lastAt.isValid() && m_lastAt.elapsed() < kRepeatMs) return;
    m_last = said;
    m_lastAt.start();
    keepLast(m_history, politeness == Politeness::Assertive ? u'!' + said : said);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (QWindow *window = WindowControl::instance().window()) {
        QAccessibleAnnouncementEvent event(window, said);
        event.setPoliteness(politeness == Politeness::Assertive
                                ? QAccessible::AnnouncementPoliteness::Assertive
                                : QAccessible::AnnouncementPoliteness::Polite);
        QAccessible::updateAccessibility(&event);
    }
#else
    emit alertShown(said);
#endif
}
