/*
 * Opens and closes the call script beside the console. toggle() closes an open script, or else
 * settles which campaign to show, asking through m_pick when none is given, then widens the window
 * state and loads the text. A generation counter ties each load to the opening that started it.
 */
#include "call_script.h"

#include "api_exception.h"
#include "app_identity.h"
#include "json_text.h"
#include "screen.h"
#include "window_util.h"

CallScript::CallScript(NorviApi &api, Screen &console, CampaignPicker pick)
    : QObject(&console), m_api(api), m_console(console), m_pick(std::move(pick))
{
}

QCoro::Task<> CallScript::toggle(std::optional<qint64> campaignId, std::optional<QString> title)
{
    if (m_open) {
        close();
        co_return;
    }
    const auto alive = m_console.alive();
    if (!campaignId) {
        if (m_picking) co_return; // a second press while the first still asks
        m_picking = true;
        const std::optional<IdName> picked = co_await m_pick();
        if (!alive) co_return;
        m_picking = false;
        // The script may have been opened with a known campaign while the picker was up; that one
        // stays.
        if (!picked || m_open) co_return;
        campaignId = picked->id;
        title = picked->name;
    }
    m_open = true;
    m_loading = true;
    m_title = title;
    m_text.reset();
    emit changed();
    WindowControl::instance().resize(kWindow);
    co_await load(*campaignId);
}

QCoro::Task<> CallScript::load(qint64 campaignId)
{
    const auto alive = m_console.alive();
    const quint64 generation = ++m_generation;
    QString text;
    try {
        const Json campaign = co_await m_api.getCampaign(campaignId);
        const Json *script = jsonPresent(campaign, "script");
        text = script ? jsonText(*script) : QString();
    } catch (const std::exception &e) {
        // A failure is shown in place of the script, so loading ends either way.
        text = prefixedFailure(e, QStringLiteral("Falha ao carregar o script: "));
    }
    if (!alive || generation != m_generation) co_return;
    m_text = text;
    m_loading = false;
    emit changed();
}

void CallScript::close()
{
    if (!m_open) return;
    m_open = false;
    m_loading = false;
    // Makes a running load stale: one started as generation 3 finds 4 and drops its text.
    ++m_generation;
    emit changed();
    WindowControl::instance().setSize(AppIdentity::kWindowSize);
}
