// The script panel: the campaign's call script beside the console, the window widened for it.
#include "home_screen.h"
#include "window_util.h"

// Opens or closes the panel. The campaign comes from the current call, or from the agent's choice
// when the call gives none.
QCoro::Task<> HomeScreen::toggleScript()
{
    if (m_scriptOpen) {
        closeScript();
        co_return;
    }
    const auto alive = this->alive();
    std::optional<qint64> campaignId = m_call ? m_call->campaignId : std::nullopt;
    std::optional<QString> title = m_call ? m_call->campaign : std::nullopt;
    if (!campaignId) {
        if (m_scriptPicking) co_return; // a second press while the first still asks
        m_scriptPicking = true;
        const std::optional<IdName> picked = co_await pickCampaign();
        if (!alive) co_return;
        m_scriptPicking = false;
        // Tested again because the panel may have been opened while the agent was choosing.
        if (!picked || m_scriptOpen) co_return;
        campaignId = picked->id;
        title = picked->name;
    }
    m_scriptOpen = true;
    m_scriptLoading = true;
    m_scriptTitle = title;
    m_scriptText.reset();
    emit scriptChanged();
    WindowControl::instance().resize(kScriptWindow);
    co_await loadScript(*campaignId);
}

// A failure message becomes the panel's text, so loading ends in either case; a campaign without a
// script shows empty text.
QCoro::Task<> HomeScreen::loadScript(qint64 campaignId)
{
    const auto alive = this->alive();
    const quint64 generation = ++m_scriptGeneration;
    QString text;
    try {
        const Json campaign = co_await m_api.getCampaign(campaignId);
        const Json *script = jsonPresent(campaign, "script");
        text = script ? jsonText(*script) : QString();
    } catch (const std::exception &e) {
        text = prefixedFailure(e, QStringLiteral("Falha ao carregar o script: "));
    }
    // Drops the answer if the panel was closed or another load began during the request.
    if (!alive || generation != m_scriptGeneration) co_return;
    m_scriptText = text;
    m_scriptLoading = false;
    emit scriptChanged();
}

void HomeScreen::closeScript()
{
    if (!m_scriptOpen) return;
    m_scriptOpen = false;
    m_scriptLoading = false;
    // Makes a request still under way stale: opening takes 1, closing raises it to 2, and the
    // answer carrying 1 is ignored even if the panel has been reopened as 3.
    ++m_scriptGeneration;
    emit scriptChanged();
    WindowControl::instance().setSize(kConsoleWindow);
}
