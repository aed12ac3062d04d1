#include "splash_screen.h"

// Where the splash hands over; the sign-in screens take this over.
Screen *firstScreenAfterSplash(AppConfig &, NorviApi &, const std::optional<AuthResult> &)
{
    return nullptr;
}
