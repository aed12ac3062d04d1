/*
 * Creates the console's screens behind the common Screen type, so a caller needs none of the
 * concrete headers. Each function returns a newly allocated screen as a raw pointer.
 */
#include "routes.h"

#include "config_screen.h"
#include "connect_screen.h"
#include "home_screen.h"
#include "login_screen.h"
#include "splash_screen.h"

Screen *firstScreenAfterSplash(AppConfig &config, NorviApi &api, const std::optional<AuthResult> &session)
{
    // Configuration is checked before the session: an unconfigured console gets ConfigScreen even
    // with a session.
    if (!config.isConfigured()) return new ConfigScreen(config, api, true);
    if (!session) return new LoginScreen(config, api);
    return new ConnectScreen(config, api, *session);
}

Screen *makeConnectScreen(AppConfig &config, NorviApi &api, const AuthResult &auth)
{
    return new ConnectScreen(config, api, auth);
}

Screen *makeHomeScreen(AppConfig &config, NorviApi &api, const AuthResult &auth)
{
    return new HomeScreen(config, api, auth);
}

Screen *makeLoginScreen(AppConfig &config, NorviApi &api)
{
    return new LoginScreen(config, api);
}
