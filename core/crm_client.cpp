/*
 * Turns two kinds of CRM answer into one client record. Each reader starts from a default client,
 * whose kind is None, and fills in only what its branch of the answer supports.
 */
#include "crm_client.h"

#include "crm_answers.h"

namespace {

bool isTrue(const Json &object, const char *key)
{
    const Json *value = jsonMember(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

} // namespace

CrmClient CrmClient::fromEmailCheck(const Json &result)
{
    CrmClient client;
    // Only the boolean true counts: a 1 or the text "true" leaves the default client.
    if (!isTrue(result, "exists")) return client;
    client.kind = Kind::Existing;
    client.id = jsonOptionalInteger(result, "clientid");
    client.idText = client.id ? QString::number(*client.id) : QString();
    client.name = jsonOptionalText(result, "nome").value_or(QString());
    client.adminBase = jsonOptionalText(result, "admin");
    return client;
}

CrmClient CrmClient::fromRegistration(const Json &result)
{
    CrmClient client;
    const Json *id = jsonPresent(result, "clientid");
    // Success needs both the flag and an id, and is tested before "exists", so an answer carrying
    // all of them counts as Registered.
    if (crmOk(result) && id) {
        client.kind = Kind::Registered;
        client.id = parseInteger(jsonText(*id));
        // An id that does not parse as an integer leaves the number unset but is still shown to
        // the agent as it came.
        client.idText = client.id ? QString::number(*client.id) : jsonText(*id);
        client.name = jsonOptionalText(result, "nome")
                          .value_or(jsonOptionalText(result, "empresa").value_or(QString()));
        client.adminBase = jsonOptionalText(result, "admin");
    } else if (isTrue(result, "exists")) {
        client.kind = Kind::Existing;
        client.id = jsonOptionalInteger(result, "clientid");
        client.idText = client.id ? QString::number(*client.id) : QString();
        client.adminBase = jsonOptionalText(result, "admin");
    } else {
        // Also reached when "ok" is true but "clientid" is missing and "exists" is not true.
        client.failure = crmError(result);
    }
    return client;
}
