/*
 * Converts inboxes and canned responses to and from JSON, with the same member names in both
 * directions so that saved records can be read back. Absent members become 0 or empty text instead
 * of failing.
 */
#include "wa_records.h"

WaInbox WaInbox::fromJson(const Json &object)
{
    WaInbox inbox;
    inbox.id = jsonOptionalInteger(object, "id").value_or(0);
    inbox.name = jsonOptionalText(object, "name").value_or(QString());
    inbox.channel = jsonOptionalText(object, "channel").value_or(QString());
    return inbox;
}

Json WaInbox::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["name"] = jsonString(name);
    object["channel"] = jsonString(channel);
    return object;
}

bool WaInbox::isWhatsapp() const
{
    // Case is ignored and parts of words count: the name "Vendas WhatsApp" matches through
    // "whats", and the channel "Channel::Api" through "api".
    const QString lowerName = name.toLower();
    return channel.toLower().contains(QStringLiteral("api")) || lowerName.contains(QStringLiteral("wba")) ||
           lowerName.contains(QStringLiteral("whats"));
}

WaCanned WaCanned::fromJson(const Json &object)
{
    WaCanned canned;
    canned.id = jsonOptionalInteger(object, "id").value_or(0);
    // The JSON name is "short_code"; toJson has to write the same one.
    canned.shortCode = jsonOptionalText(object, "short_code").value_or(QString());
    canned.content = jsonOptionalText(object, "content").value_or(QString());
    return canned;
}

Json WaCanned::toJson() const
{
    Json object = Json::object();
    object["id"] = id;
    object["short_code"] = jsonString(shortCode);
    object["content"] = jsonString(content);
    return object;
}
