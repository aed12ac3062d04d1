/*
 * Builds a match's line through chains of fallbacks, keeping the number shown apart from the
 * digits used for lookup.
 */
#include "crm_match.h"

#include "phone_number.h"

CrmMatch CrmMatch::fromJson(const Json &match)
{
    CrmMatch line;
    line.title = jsonOptionalText(match, "razao_social")
                     .value_or(jsonOptionalText(match, "nome_fantasia").value_or(QStringLiteral("Empresa")));
    line.subtitle =
        jsonOptionalText(match, "cnpj_fmt").value_or(jsonOptionalText(match, "cnpj").value_or(QString()));
    if (const auto where = jsonOptionalText(match, "onde")) line.subtitle += QStringLiteral("  ·  ") + *where;
    const Json *cnpj = jsonMember(match, "cnpj");
    // The digits come from "cnpj" even when the subtitle shows "cnpj_fmt"; without the member they
    // are empty.
    line.cnpjDigits = asciiDigits(cnpj ? jsonText(*cnpj) : QString());
    return line;
}
