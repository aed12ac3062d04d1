// Recording addresses carry the API key in their query; any text that may hold one (a player's
// error, a log line) goes through here before it is shown or kept.
#pragma once

#include <QString>

// `text` with the value of every "apikey=" parameter replaced by "***".
QString withoutApiKey(const QString &text);
