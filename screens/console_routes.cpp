#include "home_screen.h"
#include "routes.h"

Screen *makeConsoleScreen(AppConfig &config, NorviApi &api, const AuthResult &auth)
{
    return new HomeScreen(config, api, auth);
}

// The connect screen arrives with the sign-in screens.
Screen *makeConnectScreen(AppConfig &, NorviApi &, const AuthResult &)
{
    return nullptr;
}
