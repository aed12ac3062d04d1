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
    const std::optional<Json> choice =
        co_await campaignOffering("wa_enabled", "WhatsApp desativado nesta campanha.");
    // Without a campaign the agent has already been told why (or dismissed the choice).
    if (!alive || !choice) co_return;
    Screen *screen = new WhatsappScreen(m_api, m_config, ofCall(&CurrentCall::phone),
                                        ofCall(&CurrentCall::contactName), campaignChoiceId(*choice));
    co_await openSide(screen);
}
