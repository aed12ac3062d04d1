/*
 * Waits out the splash time once, then replaces itself with the first screen, passing the session
 * on only when the application is configured.
 */
#include "splash_screen.h"

#include "routes.h"
#include "screen_stack.h"
#include "wait_clock.h"

SplashScreen::SplashScreen(AppConfig &config, std::optional<AuthResult> session, NorviApi &api)
    : m_config(config), m_session(std::move(session)), m_api(api)
{
}

void SplashScreen::start()
{
    if (m_started) return;
    m_started = true;
    run(go());
}

QCoro::Task<> SplashScreen::go()
{
    const auto alive = this->alive();
    co_await WaitClock::current().pause(kShowMs);
    // The screen may have gone during the pause.
    if (!alive) co_return;

    const std::optional<AuthResult> session = m_config.isConfigured() ? m_session : std::nullopt;
    if (Screen *next = firstScreenAfterSplash(m_config, m_api, session)) replaceWith(next);
}
