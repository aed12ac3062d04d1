/*
 * Reads an extension's number and inbound flag from JSON whose members may come in several types.
 */
#include "did_setting.h"

DidSetting DidSetting::fromJson(const Json &setting)
{
    DidSetting result;
    QString did;
    // The choice depends on presence, not content: an "outboundcid" holding empty text still keeps
    // "did" from being read, and the number stays unset.
    if (const Json *outbound = jsonPresent(setting, "outboundcid"))
        did = jsonText(*outbound);
    else if (const Json *value = jsonPresent(setting, "did"))
        did = jsonText(*value);
    if (!did.isEmpty()) result.did = did;
    result.inbound = inboundPresent(setting);
    return result;
}

bool DidSetting::inboundPresent(const Json &setting)
{
    const Json *inbound = jsonPresent(setting, "inbound");
    if (!inbound) return false;
    // A backend that writes false or 0 means "no route"; only a real value counts.
    if (inbound->is_boolean()) return inbound->get<bool>();
    if (inbound->is_number()) return inbound->get<double>() != 0.0;
    if (inbound->is_string()) {
        // Trimming and lower-casing come first, so " False " also means no route.
        const QString text = jsonText(*inbound).trimmed().toLower();
        return !text.isEmpty() && text != QStringLiteral("0") && text != QStringLiteral("false");
    }
    if (inbound->is_object() || inbound->is_array()) return !inbound->empty();
    return false;
}
