/*
 * Builds the home and login screens on the heap, returned as plain Screen pointers.
 */
#include "home_screen.h"
#include "login_screen.h"
#include "routes.h"

Screen *makeConsoleScreen(AppConfig &config, NorviApi &api, const AuthResult &auth)
{
    return new HomeScreen(config, api, auth);
}

Screen *makeLoginScreen(AppConfig &config, NorviApi &api)
{
    return new LoginScreen(config, api);
}
