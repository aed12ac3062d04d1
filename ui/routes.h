// Where screens of different rooms hand over to each other, so that no room includes the one it
// leads to; the process shell defines them (app/routes.cpp).
#pragma once

#include "app_config.h"
#include "models.h"
#include "norvi_api.h"
#include "screen.h"

#include <optional>

// The screen the splash hands over to: configuration, login or connect.
Screen *firstScreenAfterSplash(AppConfig &config, NorviApi &api, const std::optional<AuthResult> &session);
// The console, once the agent is logged into the call center.
Screen *makeHomeScreen(AppConfig &config, NorviApi &api, const AuthResult &auth);
// The connect screen, when the console ends (signed out or logged out elsewhere).
Screen *makeConnectScreen(AppConfig &config, NorviApi &api, const AuthResult &auth);
// The login screen, when the agent switches user.
Screen *makeLoginScreen(AppConfig &config, NorviApi &api);
