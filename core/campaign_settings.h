// One campaign's dialer settings and call script as its editor holds them: what the backend sent,
// what the agent changed, and the body a save sends back.
#pragma once

#include "json_text.h"

#include <QString>
#include <QTime>
#include <optional>

struct CampaignSettings
{
    // A value as the backend sent it and as the agent may have changed it.
    template <typename T> struct Held
    {
        std::optional<QString> loaded; // the text sent by the backend
        std::optional<T> value;        // what the form shows
        bool changed = false;          // set by the agent
        bool operator==(const Held &) const = default;
    };

    bool active = true; // "estatus" "A" (any case), the default
    QString retries;
    QString script;
    Held<QTime> dailyStart;  // "daytime_init"
    Held<QTime> dailyEnd;    // "daytime_end"
    Held<QString> firstDate; // "datetime_init", shown as its date
    Held<QString> lastDate;  // "datetime_end"

    static CampaignSettings fromJson(const Json &campaign);
    // The body of a save, in the backend's key order. A time or date goes back as the agent's new
    // value, else as the backend's own text untouched (a stored "2025-03-31 23:59:59" must not
    // come back as a bare date).
    Json body() const;
    bool operator==(const CampaignSettings &) const = default;

    // "HH:mm[:...]" with an hour 0-23 and a minute 0-59; none otherwise.
    static std::optional<QTime> parseTime(const std::optional<QString> &text);
    // The first 10 characters; none when shorter.
    static std::optional<QString> dateOnly(const std::optional<QString> &text);
    // "HH:mm:00".
    static QString fmtTime(QTime time);
};
