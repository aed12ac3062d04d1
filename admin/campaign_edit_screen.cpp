/*
 * Reads one campaign into an editable form, lets the user change it and sends it back. Entering
 * the screen runs load(), whose result show() turns into m_form; the setters and the pickers then
 * change m_form and emit formChanged. save() checks the form and hands send() to m_action, and
 * editable() is false while that action is busy. After a successful update send() leaves with
 * true, which tells the list that opened this screen to reload.
 */
#include "campaign_edit_screen.h"

#include "calendar_text.h"
#include "notices.h"

CampaignEditScreen::CampaignEditScreen(NorviApi &api, qint64 campaignId, QString name)
    : m_api(api), m_campaignId(campaignId), m_name(std::move(name))
{
    m_action.alsoTell(m_loader);
    // editable() depends on m_action.isBusy() as well as on m_loaded, so a change of either has to
    // announce it.
    connect(&m_action, &ActionRunner::busyChanged, this, &CampaignEditScreen::editableChanged);
}

QString CampaignEditScreen::timeText(const CampaignSettings::Held<QTime> &held)
{
    return held.value ? held.value->toString(QStringLiteral("HH:mm")) : QStringLiteral("--:--");
}

void CampaignEditScreen::setActive(bool active)
{
    // The signal goes out only on a real change, so a control bound both ways does not echo its
    // own value back.
    if (m_form.active == active) return;
    m_form.active = active;
    emit formChanged();
}

QString CampaignEditScreen::activeText() const
{
    return m_form.active ? QStringLiteral("Discando (ATIVA)") : QStringLiteral("Parada (INATIVA)");
}

void CampaignEditScreen::setRetries(const QString &retries)
{
    if (m_form.retries == retries) return;
    m_form.retries = retries;
    emit formChanged();
}

void CampaignEditScreen::setScript(const QString &script)
{
    if (m_form.script == script) return;
    m_form.script = script;
    emit formChanged();
}

QString CampaignEditScreen::rangeProblem() const
{
    const CampaignSettings &f = m_form;
    // Compared only when both ends are set. Equal ends pass, while 18:00 to 08:00 is refused, and
    // so is a window over midnight such as 22:00 to 06:00.
    if (f.dailyStart.value && f.dailyEnd.value && *f.dailyEnd.value < *f.dailyStart.value)
        return QStringLiteral("O horário de fim é antes do início.");
    // A date that is missing or does not parse becomes nullopt and skips the comparison below.
    const auto first = f.firstDate.value ? parseIsoDate(*f.firstDate.value) : std::nullopt;
    const auto last = f.lastDate.value ? parseIsoDate(*f.lastDate.value) : std::nullopt;
    if (first && last && *last < *first) return QStringLiteral("A data final é antes da inicial.");
    return {};
}

void CampaignEditScreen::retry()
{
    // Once a read has succeeded another one is refused, because show() would replace the user's
    // edits in m_form.
    if (!m_loader.isLoading() && !m_loaded) run(load());
}

QCoro::Task<> CampaignEditScreen::load()
{
    co_await m_loader.load([this] { return m_api.getCampaign(m_campaignId); },
                           [this](const Json &campaign) { show(campaign); });
}

void CampaignEditScreen::show(const Json &campaign)
{
    m_form = CampaignSettings::fromJson(campaign);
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
    // Taken before the dialog is awaited: the screen may be gone when the coroutine resumes, and
    // m_form with it.
    const auto alive = this->alive();
    const QTime initial = (start ? m_form.dailyStart : m_form.dailyEnd).value.value_or(QTime(8, 0));
    const std::optional<QTime> picked = co_await dialogs().pickTime(initial);
    if (!alive || !picked) co_return;
    CampaignSettings::Held<QTime> &held = start ? m_form.dailyStart : m_form.dailyEnd;
    // Seconds are dropped: a pick of 08:30:45 is held as 08:30, the precision timeText() shows.
    held.value = QTime(picked->hour(), picked->minute());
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
    const std::optional<QString> &held = (start ? m_form.firstDate : m_form.lastDate).value;
    const std::optional<QDate> parsed = held ? parseIsoDate(*held) : std::nullopt;
    // The picker opens at today when no date is held or the held text does not parse.
    const QDate initial = parsed.value_or(QDate::currentDate());
    const std::optional<QDate> picked =
        co_await dialogs().pickDate(initial, QDate(2020, 1, 1), QDate(2035, 1, 1));
    if (!alive || !picked) co_return;
    CampaignSettings::Held<QString> &target = start ? m_form.firstDate : m_form.lastDate;
    target.value = isoDate(*picked);
    target.changed = true;
    emit formChanged();
}

void CampaignEditScreen::save()
{
    if (!editable()) return;
    const QString retries = m_form.retries.trimmed();
    // Blank retries are allowed. Other text must parse as an integer, and zero is the lowest value
    // accepted.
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
    // The body is built now and captured by value, so what is sent is the form that passed these
    // checks, even if m_form changes later.
    m_action.start([this, body = body()] { return send(body); }, QStringLiteral("Falha ao salvar: "));
}

QCoro::Task<> CampaignEditScreen::send(Json body)
{
    const auto alive = this->alive();
    // If the update throws, the toast and leave() are skipped and the screen stays open with the
    // edits in place.
    co_await m_api.updateCampaign(m_campaignId, std::move(body));
    if (!alive) co_return;
    notices().toast(QStringLiteral("Campanha atualizada."));
    leave(true);
}
