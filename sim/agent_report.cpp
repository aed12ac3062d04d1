/*
 * Builds one agent's report as JSON by scanning the call center's sessions, breaks, calls and
 * dispositions over a range of whole days. Session and break time is clipped to the range, whereas
 * calls and dispositions count by the moment they started or were saved. The helpers format
 * durations, clip spans and give each call a status. Nothing is stored, and an unknown agent
 * number yields zero times rather than an error.
 */
#include "agent_report.h"

namespace {

// Hours do not wrap at a day: 90061 seconds give 25:01:01.
QString hms(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

// Seconds of `span` inside [from, to); an open span runs until now.
qint64 overlap(const SimTimeSpan &span, const QDateTime &from, const QDateTime &to)
{
    const QDateTime end = span.end.isValid() ? span.end : QDateTime::currentDateTime();
    const QDateTime a = std::max(span.start, from);
    const QDateTime b = std::min(end, to);
    // A span outside the range ends up with a >= b and counts as zero, not as a negative time.
    return a < b ? a.secsTo(b) : 0;
}

// The order decides: a recorded outcome wins over the state of the call, and a call that ended
// without a transfer counts as answered.
QString statusOf(const SimCall &call)
{
    if (!call.outcome.isEmpty()) return call.outcome;
    if (call.up()) return QStringLiteral("Em andamento");
    if (call.endReason == QStringLiteral("transferred")) return QStringLiteral("Transferida");
    return QStringLiteral("Atendida");
}

} // namespace

Json agentReport(const CallCenter &center, const QString &agentNumber, QDate from, QDate to)
{
    const QDateTime start(from, QTime(0, 0));
    // Midnight after the last day, exclusive, so from = to covers that whole day.
    const QDateTime end(to.addDays(1), QTime(0, 0));
    const SimAgent *agent = center.agent(agentNumber);

    qint64 logged = 0, paused = 0;
    QStringList sessionStarts;
    Json byType = Json::array();
    if (agent) {
        for (const SimTimeSpan &s : agent->sessions) {
            const qint64 seconds = overlap(s, start, end);
            // A session of zero seconds still counts as a login if it began inside the range, such
            // as one opened within the current second.
            if (seconds <= 0 && !(s.start >= start && s.start < end)) continue;
            logged += seconds;
            sessionStarts.append(s.start.toString(QStringLiteral("HH:mm:ss")));
        }
        QMap<qint64, QPair<qint64, int>> perBreak; // seconds and count by break id
        for (const SimBreakSpan &b : agent->breaks) {
            // An open break has no valid end, so only its start can rule it out.
            if (b.span.start >= end || (b.span.end.isValid() && b.span.end < start)) continue;
            auto &entry = perBreak[b.breakId];
            entry.first += overlap(b.span, start, end);
            entry.second += 1;
            paused += overlap(b.span, start, end);
        }
        for (const SimBreak &b : center.breaks())
            if (perBreak.contains(b.id))
                byType.push_back({{"break", b.name.toStdString()},
                                  {"hms", hms(perBreak[b.id].first).toStdString()},
                                  {"count", perBreak[b.id].second}});
    }

    int answered = 0, total = 0;
    QMap<QString, int> byStatus;
    for (const SimCall &call : center.calls()) {
        // A call belongs to the day it started, so one running past midnight is counted once.
        if (call.agent != agentNumber || call.span.start < start || call.span.start >= end) continue;
        ++total;
        if (call.outcome.isEmpty()) ++answered; // a dialer attempt that never connected has an outcome
        byStatus[statusOf(call)] += 1;
    }
    Json statusList = Json::array();
    for (auto it = byStatus.cbegin(); it != byStatus.cend(); ++it)
        statusList.push_back({{"status", it.key().toStdString()}, {"count", it.value()}});

    // Options chosen in the drop-downs of the saved forms.
    int tabulated = 0;
    QMap<QString, int> byOption;
    for (const SimDisposition &d : center.dispositions()) {
        // Each save appends its own record, so a form saved twice counts twice.
        if (d.agent != agentNumber || d.endCall || d.at < start || d.at >= end) continue;
        ++tabulated;
        const SimCampaign *campaign = center.campaign(d.campaignId);
        // A campaign or form that cannot be found adds no options, though the disposition is
        // already in the total.
        for (qint64 formId : campaign ? campaign->formIds : QList<qint64>()) {
            const SimForm *form = center.form(formId);
            for (const Json &field : form ? form->fields : Json::array()) {
                const QString type = jsonText(field.value("type", Json("TEXT"))).toUpper();
                const std::string key = jsonText(field.value("id", Json(0))).toStdString();
                if (type == QStringLiteral("LIST") && d.form.contains(key))
                    byOption[jsonText(d.form[key])] += 1;
            }
        }
    }
    Json optionList = Json::array();
    for (auto it = byOption.cbegin(); it != byOption.cend(); ++it)
        optionList.push_back({{"option", it.key().toStdString()}, {"count", it.value()}});

    const double hours = logged / 3600.0;
    // One decimal: 7 answered in 9000 seconds is 7 / 2.5 = 2.8. Without logged time the rate is 0,
    // which avoids dividing by zero.
    const double perHour = hours > 0 ? std::round(answered / hours * 10) / 10 : 0;
    return {{"agent", agentNumber.toStdString()},
            {"from", from.toString(Qt::ISODate).toStdString()},
            {"to", to.toString(Qt::ISODate).toStdString()},
            {"connection",
             {{"hms", hms(logged).toStdString()},
              {"sessions", sessionStarts.size()},
              {"first", sessionStarts.isEmpty() ? Json(nullptr) : Json(sessionStarts.first().toStdString())},
              {"last", sessionStarts.isEmpty() ? Json(nullptr) : Json(sessionStarts.last().toStdString())}}},
            {"available", {{"hms", hms(std::max<qint64>(0, logged - paused)).toStdString()}}},
            {"breaks", {{"total_hms", hms(paused).toStdString()}, {"by_type", byType}}},
            {"calls",
             {{"answered", answered}, {"total", total}, {"per_hour", perHour}, {"by_status", statusList}}},
            {"tabulations", {{"total", tabulated}, {"by_option", optionList}}}};
}
