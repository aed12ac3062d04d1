/*
 * Turns a campaign's JSON into form values and back into a save body. Times and dates keep the
 * backend's text beside the parsed value, and outgoing chooses between them for each field, so
 * what the form can't show in full still survives a save.
 */
#include "campaign_settings.h"

namespace {

template <typename T, typename Format>
std::optional<QString> outgoing(const CampaignSettings::Held<T> &held, Format format)
{
    // A changed flag without a value falls through to the loaded text; with neither, the key is
    // left out of the body.
    if (held.changed && held.value) return format(*held.value);
    if (held.loaded && !held.loaded->isEmpty()) return held.loaded;
    return std::nullopt;
}

} // namespace

CampaignSettings CampaignSettings::fromJson(const Json &campaign)
{
    CampaignSettings s;
    // A missing status counts as active, and "a" is accepted like "A".
    s.active = jsonOptionalText(campaign, "estatus").value_or(QStringLiteral("A")).toUpper() == u"A";
    s.retries = jsonOptionalText(campaign, "retries").value_or(QString());
    s.script = jsonOptionalText(campaign, "script").value_or(QString());
    s.dailyStart.loaded = jsonOptionalText(campaign, "daytime_init");
    s.dailyStart.value = parseTime(s.dailyStart.loaded);
    s.dailyEnd.loaded = jsonOptionalText(campaign, "daytime_end");
    s.dailyEnd.value = parseTime(s.dailyEnd.loaded);
    s.firstDate.loaded = jsonOptionalText(campaign, "datetime_init");
    s.firstDate.value = dateOnly(s.firstDate.loaded);
    s.lastDate.loaded = jsonOptionalText(campaign, "datetime_end");
    s.lastDate.value = dateOnly(s.lastDate.loaded);
    return s;
}

Json CampaignSettings::body() const
{
    Json body = Json::object();
    body["estatus"] = active ? "A" : "I";
    const QString trimmedRetries = retries.trimmed();
    // Blank retries leave the key out, whereas the script is sent even when empty, so clearing it
    // reaches the backend.
    if (!trimmedRetries.isEmpty()) body["retries"] = jsonString(trimmedRetries);
    if (const auto start = outgoing(dailyStart, fmtTime)) body["daytime_init"] = jsonString(*start);
    if (const auto end = outgoing(dailyEnd, fmtTime)) body["daytime_end"] = jsonString(*end);
    const auto asIs = [](const QString &text) { return text; };
    if (const auto first = outgoing(firstDate, asIs)) body["datetime_init"] = jsonString(*first);
    if (const auto last = outgoing(lastDate, asIs)) body["datetime_end"] = jsonString(*last);
    body["script"] = jsonString(script);
    return body;
}

std::optional<QTime> CampaignSettings::parseTime(const std::optional<QString> &text)
{
    if (!text || text->isEmpty()) return std::nullopt;
    const QStringList parts = text->split(u':');
    if (parts.size() < 2) return std::nullopt;
    const auto hour = parseInteger(parts[0]);
    const auto minute = parseInteger(parts[1]);
    // The range test comes before the narrowing to int. "08:30:15" gives 08:30, while "24:00"
    // gives nothing, though its loaded text still goes back on save.
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return std::nullopt;
    return QTime(int(*hour), int(*minute));
}

std::optional<QString> CampaignSettings::dateOnly(const std::optional<QString> &text)
{
    if (!text || text->size() < 10) return std::nullopt;
    // "2025-03-31 23:59:59" becomes "2025-03-31"; only the length is checked, not that the text is
    // a date.
    return text->left(10);
}

QString CampaignSettings::fmtTime(QTime time)
{
    // Both parts are zero-padded to two digits: 8:05 becomes "08:05:00".
    return QStringLiteral("%1:%2:00")
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'));
}
