#include "home_screen.h"
#include "routes.h"

Screen *makeConsoleScreen(AppConfig &config, NorviApi &api, const AuthResult &auth)
{
    return new HomeScreen(config, api, auth);
}
