// The console's ways into the administration screens.
#include "campaigns_screen.h"
#include "dnc_screen.h"
#include "home_screen.h"
#include "ramal_did_screen.h"
#include "screen_stack.h"

QCoro::Task<> HomeScreen::openSide(Screen *screen)
{
    // No member is touched after the wait, so this needs no alive check.
    co_await stack().push(screen);
}

void HomeScreen::openDnc()
{
    run(openSide(new DncScreen(m_api, ofCall(&CurrentCall::phone), ofCall(&CurrentCall::callId))));
}

void HomeScreen::openRamalDid()
{
    // An absent or blank extension ends in a notice, so the screen is built only with a trimmed,
    // non-empty one.
    const QString extension = m_auth.ramal.value_or(QString()).trimmed();
    if (extension.isEmpty()) {
        toast(QStringLiteral("Ramal indisponivel."));
        return;
    }
    run(openSide(new RamalDidScreen(m_api, extension)));
}

void HomeScreen::openCampaigns()
{
    run(openSide(new CampaignsScreen(m_api, m_agent)));
}
