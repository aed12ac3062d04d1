// The agent's call history: the list, the recordings (real audio, byte ranges), transcription and
// putting a number back into its campaign.
#include "recordings.h"
#include "rest_routes.h"
#include "sim_json.h"

#include <QSet>
#include <memory>

namespace {

// Lives in memory alone and belongs to one addHistoryRoutes() call, so the marks are gone when the
// simulator restarts.
struct HistoryState
{
    QSet<qint64> requeued;
    // The survey campaign is paused in the demo: a requeue there waits until it is activated.
    QSet<qint64> pausedCampaigns{13};
};

// True only for a call that has ended with an empty outcome. A "missing" recording still counts,
// so the list shows has_recording 1 while fetching the audio gives a 404.
bool recorded(const SimCall &call)
{
    return !call.up() && call.outcome.isEmpty() && call.recording != QStringLiteral("none");
}

// For a running call the end is now, so the value grows with each request. The lower bound of 0
// covers an end that lies before the start.
qint64 talkSeconds(const SimCall &call)
{
    const QDateTime end = call.up() ? QDateTime::currentDateTime() : call.span.end;
    return std::max<qint64>(0, call.span.start.secsTo(end));
}

// The order matters: a set outcome wins over the rest, and a running call is ACTIVE before its end
// reason is looked at.
QString statusOf(const SimCall &call)
{
    if (!call.outcome.isEmpty()) return call.outcome;
    if (call.up()) return QStringLiteral("ACTIVE");
    if (call.endReason == QStringLiteral("transferred")) return QStringLiteral("TRANSFERRED");
    return QStringLiteral("ANSWERED");
}

Json historyJson(const CallCenter &center, const SimCall &call)
{
    const SimCampaign *campaign = call.campaignId ? center.campaign(*call.campaignId) : nullptr;
    return {{"id", call.id},
            {"phone", text(call.customer.phone)},
            {"campaign", campaign ? Json(text(campaign->name)) : Json(nullptr)},
            {"status", text(statusOf(call))},
            {"start_time", text(engineTime(call.span.start))},
            {"duration", talkSeconds(call)},
            {"has_recording", recorded(call) ? 1 : 0},
            {"fields", call.customer.fields}};
}

// An unreadable id, an unknown call and another agent's call give the same 404. An empty agent
// skips the ownership test. The end iterator must be ruled out first, as it->agent may not be read
// through it.
const SimCall &callOf(const CallCenter &center, const Json &idValue, const QString &agent)
{
    const std::optional<qint64> id = parseInteger(jsonText(idValue));
    const auto it = id ? center.calls().constFind(*id) : center.calls().cend();
    if (it == center.calls().cend() || (!agent.isEmpty() && it->agent != agent))
        throw SimError(404, QStringLiteral("Chamada %1 nao encontrada.").arg(jsonText(idValue)));
    return *it;
}

} // namespace

void addHistoryRoutes(RestRouter &router, CallCenter &center)
{
    // Shared with the requeue handler, which is still in use after this function returns.
    auto state = std::make_shared<HistoryState>();

    router.add("GET", "/cchistory", [&center](const RestRequest &r) {
        const QString agent = r.query.value(QStringLiteral("agent"));
        const QString phone = r.query.value(QStringLiteral("phone"));
        const qint64 limit = parseInteger(r.query.value(QStringLiteral("limit"))).value_or(100);
        // Pointers into the center's calls avoid copying whole calls for the sort. They are used
        // within this request only.
        QList<const SimCall *> calls;
        for (const SimCall &call : center.calls())
            if (call.agent == agent && (phone.isEmpty() || call.customer.phone.contains(phone)))
                calls.append(&call);
        // Newest first, and sorted before the cut, so the limit drops the oldest calls.
        std::sort(calls.begin(), calls.end(),
                  [](const SimCall *a, const SimCall *b) { return a->span.start > b->span.start; });
        Json list = Json::array();
        // mid() with a length of -1 would return the whole list, so a negative limit is raised to
        // 0 and gives an empty one.
        for (const SimCall *call : calls.mid(0, int(std::max<qint64>(0, limit))))
            list.push_back(historyJson(center, *call));
        return RestAnswer::data({{"calls", list}});
    });

    router.add("GET", "/cchistory/recording", [&center](const RestRequest &r) {
        const SimCall &call = callOf(center, text(r.query.value(QStringLiteral("call_id"))),
                                     r.query.value(QStringLiteral("agent")));
        // Must come before recorded(), which is false for a running call too and would turn this
        // 409 into a 404.
        if (call.up())
            return RestAnswer::error(409,
                                     QStringLiteral("Chamada em andamento; a gravacao sai ao desligar."));
        if (!recorded(call)) return RestAnswer::error(404, QStringLiteral("Chamada sem gravacao."));
        if (call.recording == QStringLiteral("missing"))
            return RestAnswer::error(404, QStringLiteral("Arquivo da gravacao nao encontrado."));
        RestAnswer answer;
        const bool longOne = call.recording == QStringLiteral("long");
        // The call id is the seed, so repeated requests describe the same audio and their byte
        // ranges fit together. At least 3 seconds are made even for a shorter call. "long" uses
        // one byte per sample: an hour is 3600 x 8000 = 28.8 million bytes instead of 57.6
        // million.
        answer.recording = std::make_shared<SimRecording>(
            std::max<qint64>(3, talkSeconds(call)),
            longOne ? SimRecording::Encoding::MuLaw : SimRecording::Encoding::Pcm16, quint32(call.id));
        if (call.recording == QStringLiteral("slow")) answer.delayMs = 30000;
        return answer;
    });

    router.add("POST", "/transcribe", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        const SimCall &call = callOf(center, body.value("call_id", Json(nullptr)), memberText(body, "agent"));
        // "missing" needs its own test because recorded() lets it through. A running call gets
        // this 404 as well, not the 409 of the recording route.
        if (!recorded(call) || call.recording == QStringLiteral("missing"))
            return RestAnswer::error(404, QStringLiteral("Chamada sem gravacao para transcrever."));
        const QString name = call.customer.name;
        RestAnswer answer = RestAnswer::data(
            {{"call_id", call.id},
             {"text", text(QStringLiteral("Agente: Bom dia, central de atendimento.\n"
                                          "Cliente: Bom dia, aqui e %1. Liguei sobre o meu plano.\n"
                                          "Agente: Claro, vou verificar para voce.")
                               .arg(name))}});
        // A "slow" recording holds the answer back for 8 seconds, others for 0.6.
        answer.delayMs = call.recording == QStringLiteral("slow") ? 8000 : 600;
        return answer;
    });

    router.add("POST", "/cchistory/requeue", [&center, state](const RestRequest &r) {
        const Json body = r.jsonBody();
        const SimCall &call = callOf(center, body.value("call_id", Json(nullptr)), memberText(body, "agent"));
        // Refused before the call is marked, so a call without a campaign never enters `requeued`.
        if (!call.campaignId)
            return RestAnswer::error(409, QStringLiteral("Chamada sem campanha: nao ha para onde retornar."));
        // Read before the insert, which would make it true in every case. A repeated requeue still
        // succeeds and just reports "already".
        const bool already = state->requeued.contains(call.id);
        state->requeued.insert(call.id);
        // "sameagent" is true for the number 1 alone; a JSON true compares unequal to it.
        return RestAnswer::data({{"call_id", call.id},
                                 {"already", already},
                                 {"campaign_active", !state->pausedCampaigns.contains(*call.campaignId)},
                                 {"sameagent", body.value("sameagent", Json(0)) == Json(1)}});
    });
}
