/*
 * Resets only the number format, leaving other locale categories alone.
 */
#include "media_playback.h"

#include <clocale>

void initialiseMediaPlayback()
{
    std::setlocale(LC_NUMERIC, "C");
}
