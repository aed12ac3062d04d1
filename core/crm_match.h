// One company a CRM search matched, as its line in the list of matches.
#pragma once

#include "json_text.h"

#include <QString>

struct CrmMatch
{
    QString title;      // "razao_social", else "nome_fantasia", else "Empresa"
    QString subtitle;   // "cnpj_fmt", else "cnpj", then "  ·  " and "onde" when given
    QString cnpjDigits; // the digits of "cnpj": what a pick looks up

    static CrmMatch fromJson(const Json &match);
    bool operator==(const CrmMatch &) const = default;
};
