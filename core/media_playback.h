// The process-wide set-up of the media library that plays call recordings.
#pragma once

// Call once, right after the QApplication is made and before any player exists: the library
// refuses to start under a locale whose decimal separator is not a point, and Qt has just set
// the user's locale for every category.
void initialiseMediaPlayback();
