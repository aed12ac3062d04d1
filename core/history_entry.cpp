/*
 * Reads one call out of a JSON object through the json_text helpers, so a missing or null member
 * leaves a default instead of throwing. fromJson fills the record once; the title, subtitle and
 * field lines are worked out from it on each call. outcome needs no record and judges a status
 * text alone.
 */
#include "history_entry.h"

namespace {

QString textOf(const Json &object, const char *key)
{
    const Json *value = jsonMember(object, key);
    return value && !value->is_null() ? jsonText(*value) : QString();
}

} // namespace

HistoryEntry HistoryEntry::fromJson(const Json &object)
{
    HistoryEntry entry;
    entry.id = jsonOptionalInteger(object, "id").value_or(0);
    entry.phone = textOf(object, "phone");
    entry.status = textOf(object, "status");
    entry.campaign = textOf(object, "campaign");
    // A null start_time counts as absent and lets fecha_llamada in; an empty string counts as
    // present and is kept.
    if (const Json *start = jsonPresent(object, "start_time"))
        entry.start = jsonText(*start);
    else if (const Json *fecha = jsonPresent(object, "fecha_llamada"))
        entry.start = jsonText(*fecha);
    entry.duration = textOf(object, "duration");
    // Only true or a number equal to 1 says yes; the string "true" or the number 2 leaves false.
    const Json *recording = jsonMember(object, "has_recording");
    entry.hasRecording = recording && ((recording->is_boolean() && recording->get<bool>()) ||
                                       (recording->is_number() && *recording == Json(1)));
    const Json *fields = jsonMember(object, "fields");
    // Anything but an object is dropped, so the loops over fields always have named members.
    if (fields && fields->is_object()) entry.fields = *fields;
    return entry;
}

bool HistoryEntry::hasFields() const
{
    for (const auto &[key, value] : fields.items())
        if (!jsonText(value).trimmed().isEmpty()) return true;
    return false;
}

QString HistoryEntry::title() const
{
    return phone.isEmpty() ? QStringLiteral("(sem numero)") : phone;
}

QString HistoryEntry::subtitle() const
{
    QStringList parts;
    if (!campaign.isEmpty()) parts.append(campaign);
    if (!start.isEmpty()) parts.append(start);
    if (!duration.isEmpty() && duration != QStringLiteral("0")) parts.append(duration + u's');
    if (!status.isEmpty()) parts.append(status);
    return parts.join(QStringLiteral("  ·  "));
}

QList<std::pair<QString, QString>> HistoryEntry::fieldLines() const
{
    QList<std::pair<QString, QString>> lines;
    for (const auto &[key, value] : fields.items())
        lines.append({QString::fromStdString(key), jsonText(value)});
    return lines;
}

HistoryEntry::Outcome HistoryEntry::outcome(const QString &status)
{
    const QString upper = status.toUpper();
    // Has to come before the loop below: "NOANSWER" contains "ANSWER" and would read as Through.
    if (upper.contains(QStringLiteral("NOANSWER"))) return Outcome::Failed;
    for (const char *word : {"SUCCESS", "ANSWER", "OK"})
        if (upper.contains(QLatin1String(word))) return Outcome::Through;
    for (const char *word : {"FAIL", "BUSY", "CONGESTION"})
        if (upper.contains(QLatin1String(word))) return Outcome::Failed;
    return Outcome::Other;
}
