// The console's way into the WhatsApp sender: bound to a campaign, offered only where WhatsApp is on.
#include "home_screen.h"
#include "screen_stack.h"
#include "whatsapp_screen.h"

void HomeScreen::openWhatsapp()
{
    if (!isShown() || busy()) return;
    run(whatsappForCampaign());
}

QCoro::Task<> HomeScreen::whatsappForCampaign()
{
    const auto alive = this->alive();
    const std::optional<Json> choice = co_await resolveCampaign();
    // Without a campaign the agent has already been told why (or dismissed the choice).
    if (!alive || !choice) co_return;
    if (!campaignFlagEnabled(*choice, "wa_enabled")) {
        toast(QStringLiteral("WhatsApp desativado nesta campanha."));
        co_return;
    }
    const std::optional<CurrentCall> &call = currentCall();
    const std::optional<QString> phone = call ? call->phone : std::nullopt;
    const std::optional<QString> name = call ? call->contactName : std::nullopt;
    const std::optional<qint64> campaignId = campaignChoiceId(*choice);
    Screen *screen = new WhatsappScreen(m_api, m_config, phone, name, campaignId);
    co_await openSide(screen);
}
