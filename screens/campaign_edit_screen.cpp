/*
 * Edits one campaign: load() fetches it, show() fills the form, and save() checks the form and
 * sends body() back. Each time and date is held as the backend's text, the parsed value and a
 * changed flag, so untouched ones can go back exactly as they came. The pickers set value and flag
 * together. Loading goes through m_loader and saving through m_action, and a successful save
 * leaves the screen with true.
 */
#include "campaign_edit_screen.h"

#include "calendar_text.h"
#include "notices.h"

namespace {

// What goes back for a time or date: the agent's new value, else the backend's own text untouched
// (a stored "2025-03-31 23:59:59" must not come back as a bare date).
template <typename T, typename Format>
std::optional<QString> outgoing(const CampaignEditScreen::Held<T> &held, Format format)
{
    // With neither a new value nor a loaded text the result is empty, and body() then leaves the
    // key out.
    if (held.changed && held.value) return format(*held.value);
    if (held.loaded && !held.loaded->isEmpty()) return held.loaded;
    return std::nullopt;
}

} // namespace

CampaignEditScreen::CampaignEditScreen(NorviApi &api, qint64 campaignId, QString name)
    : m_api(api), m_campaignId(campaignId), m_name(std::move(name))
{
    m_action.alsoTell(m_loader);
    // Whether the form can be edited follows the save in progress, so the page has to hear about
    // both its start and its end.
    connect(&m_action, &ActionRunner::busyChanged, this, &CampaignEditScreen::editableChanged);
}

// Takes hours and minutes and ignores whatever follows: "18:30:00" gives 18:30. "24:00" or "18"
// gives nothing, so the form shows "--:--" while outgoing() still returns the loaded text.
std::optional<QTime> CampaignEditScreen::parseTime(const std::optional<QString> &text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    const QStringList parts = text->split(u':');
    if (parts.size() < 2) return std::nullopt;
    const auto hour = parseInteger(parts[0]);
    const auto minute = parseInteger(parts[1]);
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    return QTime(int(*hour), int(*minute));
}

// Cuts a timestamp to its first ten characters, "2025-03-31 23:59:59" to "2025-03-31". It does not
// check that they form a date; parseIsoDate() does that where a real date is needed.
std::optional<QString> CampaignEditScreen::dateOnly(const std::optional<QString> &text)
{
    if (!text || text->size() < 10) return std::nullopt;
    return text->left(10);
}

// The backend's form with seconds, which are fixed at zero: 8:05 becomes "08:05:00". timeText() is
// the shorter form for the page.
QString CampaignEditScreen::fmtTime(QTime time)
{
    return QStringLiteral("%1:%2:00")
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'));
}

QString CampaignEditScreen::timeText(const Held<QTime> &held)
{
    return held.value ? held.value->toString(QStringLiteral("HH:mm")) : QStringLiteral("--:--");
}

void CampaignEditScreen::setActive(bool active)
{
    if (m_active == active) return;
    m_active = active;
    emit formChanged();
}

QString CampaignEditScreen::activeText() const
{
    return m_active ? QStringLiteral("Discando (ATIVA)") : QStringLiteral("Parada (INATIVA)");
}

void CampaignEditScreen::setRetries(const QString &retries)
{
    if (m_retries == retries) return;
    m_retries = retries;
    emit formChanged();
}

void CampaignEditScreen::setScript(const QString &script)
{
    if (m_script == script) return;
    m_script = script;
    emit formChanged();
}

// Returns the text to show, or an empty string when the ranges hold. A pair is compared only when
// both ends are known, and equal ends pass: 08:00 to 08:00 is accepted, 18:00 to 08:00 is not.
QString CampaignEditScreen::rangeProblem() const
{
    if (m_dailyStart.value && m_dailyEnd.value && *m_dailyEnd.value < *m_dailyStart.value)
        return QStringLiteral("O horário de fim é antes do início.");
    const auto first = m_firstDate.value ? parseIsoDate(*m_firstDate.value) : std::nullopt;
    const auto last = m_lastDate.value ? parseIsoDate(*m_lastDate.value) : std::nullopt;
    if (first && last && *last < *first) return QStringLiteral("A data final é antes da inicial.");
    return {};
}

// Once the campaign has been shown it is not loaded again, since show() would overwrite what the
// agent has typed.
void CampaignEditScreen::retry()
{
    if (!m_loader.isLoading() && !m_loaded) run(load());
}

QCoro::Task<> CampaignEditScreen::load()
{
    co_await m_loader.load([this] { return m_api.getCampaign(m_campaignId); },
                           [this](const Json &campaign) { show(campaign); });
}

void CampaignEditScreen::show(const Json &campaign)
{
    // A missing status counts as active, and case does not matter; a text other than "A" shows as
    // inactive.
    m_active = jsonOptionalText(campaign, "estatus").value_or(QStringLiteral("A")).toUpper() == u"A";
    m_retries = jsonOptionalText(campaign, "retries").value_or(QString());
    m_script = jsonOptionalText(campaign, "script").value_or(QString());
    m_dailyStart.loaded = jsonOptionalText(campaign, "daytime_init");
    m_dailyStart.value = parseTime(m_dailyStart.loaded);
    m_dailyEnd.loaded = jsonOptionalText(campaign, "daytime_end");
    m_dailyEnd.value = parseTime(m_dailyEnd.loaded);
    m_firstDate.loaded = jsonOptionalText(campaign, "datetime_init");
    m_firstDate.value = dateOnly(m_firstDate.loaded);
    m_lastDate.loaded = jsonOptionalText(campaign, "datetime_end");
    m_lastDate.value = dateOnly(m_lastDate.loaded);
    m_loaded = true;
    emit formChanged();
    emit editableChanged();
}

void CampaignEditScreen::pickTime(bool start)
{
    if (editable()) run(askTime(start));
}

QCoro::Task<> CampaignEditScreen::askTime(bool start)
{
    const auto alive = this->alive();
    // The picker starts from the current value, or from 08:00 when there is none.
    const QTime initial = (start ? m_dailyStart : m_dailyEnd).value.value_or(QTime(8, 0));
    const std::optional<QTime> picked = co_await dialogs().pickTime(initial);
    if (!alive || !picked) co_return;
    // Picked only after the alive check, because it refers to a member of this screen.
    Held<QTime> &held = start ? m_dailyStart : m_dailyEnd;
    held.value = QTime(picked->hour(), picked->minute());
    // Set even when the agent confirms the same time, so the value then goes out in fmtTime()'s
    // form rather than as loaded.
    held.changed = true;
    emit formChanged();
}

void CampaignEditScreen::pickDate(bool start)
{
    if (editable()) run(askDate(start));
}

QCoro::Task<> CampaignEditScreen::askDate(bool start)
{
    const auto alive = this->alive();
    const std::optional<QString> &held = (start ? m_firstDate : m_lastDate).value;
    const std::optional<QDate> parsed = held ? parseIsoDate(*held) : std::nullopt;
    // A missing or unreadable date starts the picker at today.
    const QDate initial = parsed.value_or(QDate::currentDate());
    const std::optional<QDate> picked =
        co_await dialogs().pickDate(initial, QDate(2020, 1, 1), QDate(2035, 1, 1));
    if (!alive || !picked) co_return;
    Held<QString> &target = start ? m_firstDate : m_lastDate;
    target.value = isoDate(*picked);
    target.changed = true;
    emit formChanged();
}

// Builds the update from the form. Blank retries and unknown times or dates are left out, while
// the status and the script always go, so an emptied script is sent as an empty text.
Json CampaignEditScreen::body() const
{
    Json body = Json::object();
    body["estatus"] = m_active ? "A" : "I";
    const QString retries = m_retries.trimmed();
    if (!retries.isEmpty()) body["retries"] = jsonString(retries);
    if (const auto start = outgoing(m_dailyStart, fmtTime)) body["daytime_init"] = jsonString(*start);
    if (const auto end = outgoing(m_dailyEnd, fmtTime)) body["daytime_end"] = jsonString(*end);
    const auto asIs = [](const QString &text) { return text; };
    if (const auto first = outgoing(m_firstDate, asIs)) body["datetime_init"] = jsonString(*first);
    if (const auto last = outgoing(m_lastDate, asIs)) body["datetime_end"] = jsonString(*last);
    body["script"] = jsonString(m_script);
    return body;
}

// Checks in order and stops at the first problem, with one toast for it. Blank retries pass and
// "0" passes; "abc" and "-1" do not.
void CampaignEditScreen::save()
{
    if (!editable()) return;
    const QString retries = m_retries.trimmed();
    if (!retries.isEmpty()) {
        const auto count = parseInteger(retries);
        if (!count) {
            notices().toast(QStringLiteral("Tentativas deve ser um número."));
            return;
        }
        if (*count < 0) {
            notices().toast(QStringLiteral("Tentativas não pode ser negativo."));
            return;
        }
    }
    if (const QString problem = rangeProblem(); !problem.isEmpty()) {
        notices().toast(problem);
        return;
    }
    // body() runs here, at the press, so the request carries the values that were just checked.
    m_action.start([this, body = body()] { return send(body); }, QStringLiteral("Falha ao salvar: "));
}

QCoro::Task<> CampaignEditScreen::send(Json body)
{
    const auto alive = this->alive();
    // A failure is not caught here: it skips the toast and leave(), so the form stays open, and
    // reaches m_action with its prefix.
    co_await m_api.updateCampaign(m_campaignId, std::move(body));
    if (!alive) co_return;
    notices().toast(QStringLiteral("Campanha atualizada."));
    leave(true);
}
