/*
 * Reads the members of a CRM answer. The flag and the error fall back to a plain default, while
 * both lists go through presentList, which separates a list that is not there from one of the
 * wrong type.
 */
#include "crm_answers.h"

#include "models.h"

namespace {

// Returns null for an absent or null member, which both callers turn into an empty list.
const Json *presentList(const Json &result, const char *member)
{
    const Json *list = jsonPresent(result, member);
    if (list && !list->is_array()) throw DecodeError("resposta do servidor em formato inesperado");
    return list;
}

} // namespace

bool crmOk(const Json &result)
{
    const Json *ok = jsonMember(result, "ok");
    return ok && ok->is_boolean() && ok->get<bool>();
}

QString crmError(const Json &result)
{
    // A blank text would leave the agent with a failure and no reason: it counts as absent.
    const std::optional<QString> error = jsonOptionalText(result, "error");
    return error && !error->trimmed().isEmpty() ? *error : QStringLiteral("?");
}

QList<Json> crmMatches(const Json &result)
{
    QList<Json> matches;
    const Json *list = presentList(result, "matches");
    if (!list) return matches;
    for (const Json &match : *list) {
        // One element of the wrong kind rejects the whole answer, so a caller never receives part
        // of the matches.
        if (!match.is_object()) throw DecodeError("resposta do servidor em formato inesperado");
        matches.append(match);
    }
    return matches;
}

QStringList crmTemplateNames(const Json &result)
{
    QStringList names;
    const Json *list = presentList(result, "templates");
    if (!list) return names;
    for (const Json &name : *list)
        names.append(jsonText(name));
    return names;
}
