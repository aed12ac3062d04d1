#pragma once

#include <QString>

// The system's text size as a factor of the normal one, within 1 to 2.25: Windows' "Make text
// bigger" setting, or NORVI_TEXT_SCALE (a percentage, for any system) over it.
double systemTextScale();

// A percentage as the factor it stands for, kept within what the system offers (100 to 225);
// 1 for anything that is not a number.
double textScaleFromPercent(const QString &percent);
