// The console's way into the customer registration.
#include "customer_register_screen.h"
#include "customer_rows.h"
#include "home_screen.h"
#include "screen_stack.h"

QCoro::Task<> HomeScreen::customerRegister()
{
    const auto alive = this->alive();
    const std::optional<Json> choice =
        co_await campaignOffering("crm_enabled", "CRM/WHMCS desativado nesta campanha.");
    if (!alive || !choice) co_return;
    // The call as it stands once the campaign is known: the choice may have waited for the agent.
    const std::optional<CurrentCall> &call = currentCall();
    const std::optional<QString> cnpj = call ? callField(*call, "CNPJ") : std::nullopt;
    Screen *screen = new CustomerRegisterScreen(m_api, m_agent, ofCall(&CurrentCall::callId), cnpj,
                                                ofCall(&CurrentCall::phone), campaignChoiceId(*choice));
    co_await openSide(screen);
}
