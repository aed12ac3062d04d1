// The days before the run: each agent's sessions, pauses, calls (some never connected) and saved
// dispositions, so the history and every section of the report have something from the start.
// Yesterday also holds the special recordings: one of 75 minutes, one whose file is lost and one
// that answers slowly.
#include "call_center.h"

namespace {

struct PastCall
{
    int minute;      // after 08:00
    int seconds;     // talking time
    qint64 campaign; // 0 = a plain queue call
    const char *outcome;
    const char *recording;
    const char *option; // chosen in the form's list, when the call was dispositioned
};

} // namespace

void CallCenter::seedPastDays()
{
    const QList<PastCall> day = {
        {5, 74, 11, "", "", "Duvida"},
        {22, 131, 12, "", "", "Renovou"},
        {40, 0, 12, "NOANSWER", "none", nullptr},
        {58, 48, 11, "", "", "Reclamacao"},
        {75, 0, 12, "BUSY", "none", nullptr},
        {93, 205, 12, "", "", "Vai pensar"},
        {121, 63, 0, "", "", nullptr},
        {150, 0, 13, "FAILED", "none", nullptr},
        {170, 96, 12, "", "", "Recusou"},
    };
    const QList<PastCall> yesterdayExtras = {
        {200, 4500, 11, "", "long", "Elogio"},
        {290, 41, 12, "", "missing", "Numero errado"},
        {300, 37, 11, "", "slow", "Duvida"},
    };
    const QDate today = QDate::currentDate();
    for (SimAgent &agent : m_agents) {
        if (agent.number != QStringLiteral("9001") && agent.number != QStringLiteral("9002")) continue;
        for (int back = 3; back >= 1; --back) {
            const QDate date = today.addDays(-back);
            const QDateTime opening(date, QTime(8, 0));
            agent.sessions.append({opening, opening.addSecs(6 * 3600 + back * 600)});
            agent.breaks.append({3, {opening.addSecs(2 * 3600), opening.addSecs(2 * 3600 + 12 * 60)}});
            agent.breaks.append({1, {opening.addSecs(4 * 3600), opening.addSecs(4 * 3600 + 45 * 60)}});
            if (back != 2)
                agent.breaks.append({2, {opening.addSecs(5 * 3600), opening.addSecs(5 * 3600 + 6 * 60)}});
            QList<PastCall> calls = day;
            if (back == 1 && agent.number == QStringLiteral("9001")) calls += yesterdayExtras;
            for (const PastCall &past : calls) {
                const SimCampaign *c = past.campaign ? campaign(past.campaign) : nullptr;
                SimCall call;
                call.id = m_nextCallId++;
                call.agent = agent.number;
                if (c) call.campaignId = c->id;
                call.callType = (!c || c->inbound) ? QStringLiteral("incoming") : QStringLiteral("outgoing");
                call.customer = m_customers.next(c && !c->inbound);
                call.channel = nextChannel(QStringLiteral("SIP/") + agent.ramal);
                call.uniqueId = QStringLiteral("%1.%2").arg(opening.toSecsSinceEpoch()).arg(m_channelSeq);
                call.span.start = opening.addSecs(past.minute * 60);
                call.span.end = call.span.start.addSecs(past.seconds);
                call.endReason = QStringLiteral("customer");
                call.outcome = QString::fromLatin1(past.outcome);
                call.recording = QString::fromLatin1(past.recording);
                call.dispositionSaved = true;
                call.seeded = true;
                m_calls.insert(call.id, call);
                if (!c || !past.option || c->formIds.isEmpty()) continue;
                SimDisposition saved;
                saved.callId = call.id;
                saved.campaignId = c->id;
                saved.agent = agent.number;
                // The list field of the campaign's first form holds the option.
                saved.form = Json::object();
                for (const Json &field : form(c->formIds.first())->fields)
                    if (jsonText(field.value("type", Json("TEXT"))).toUpper() == QStringLiteral("LIST"))
                        saved.form[jsonText(field.value("id", Json(0))).toStdString()] = past.option;
                saved.callType = call.callType;
                saved.at = call.span.end.addSecs(30);
                saved.seeded = true;
                m_dispositions.append(saved);
            }
        }
    }
}
