/*
 * Opens and closes the script panel and resizes the window with it. toggle() closes an open panel;
 * otherwise it settles on a campaign, through the picker if the call names none, and load()
 * fetches the text. close() drops the read under way, so a late answer cannot land in a panel
 * since closed or reopened.
 */
#include "call_script.h"

#include "api_exception.h"
#include "app_identity.h"
#include "json_text.h"
#include "screen.h"
#include "window_util.h"

CallScript::CallScript(NorviApi &api, QObject *parent, CampaignPicker pick)
    : ScreenPart(parent), m_api(api), m_pick(std::move(pick))
{
    connect(&m_reads, &LoadTracker::stateChanged, this, &CallScript::changed);
}

QString CallScript::text() const
{
    return m_reads.error().isEmpty() ? m_text : m_reads.error();
}

QCoro::Task<> CallScript::toggle(std::optional<qint64> campaignId, std::optional<QString> title)
{
    if (m_open) {
        close();
        co_return;
    }
    const auto alive = this->alive();
    if (!campaignId) {
        if (m_picking) co_return; // a second press while the first still asks
        m_picking = true;
        const std::optional<IdName> picked = co_await m_pick();
        if (!alive) co_return;
        m_picking = false;
        // The panel may have been opened for a call while the question was pending; that script
        // then stays.
        if (!picked || m_open) co_return;
        campaignId = picked->id;
        title = picked->name;
    }
    m_open = true;
    m_title = title;
    // Emptied so the former campaign's script does not show while this one loads.
    m_text.clear();
    emit changed();
    WindowControl::instance().resize(kWindow);
    co_await load(*campaignId);
}

QCoro::Task<> CallScript::load(qint64 campaignId)
{
    co_await m_reads.load([this, campaignId] { return m_api.getCampaign(campaignId); },
                          [this](const Json &campaign) {
                              const Json *script = jsonPresent(campaign, "script");
                              m_text = script ? jsonText(*script) : QString();
                          });
}

void CallScript::close()
{
    if (!m_open) return;
    m_open = false;
    m_reads.drop();
    emit changed();
    // Back to its size, and where it was if widening moved it.
    WindowControl::instance().resize(AppIdentity::kWindowSize);
}
