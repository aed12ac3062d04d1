// The CRM client an answer names: the one an e-mail check found already registered, or the one a
// registration made or found.
#pragma once

#include "json_text.h"

#include <QString>
#include <optional>

struct CrmClient
{
    enum class Kind {
        None,       // no client: the check found none, or the registration failed
        Registered, // a registration made it
        Existing,   // registered before with that e-mail
    };
    Kind kind = Kind::None;
    std::optional<qint64> id; // "clientid" as a number
    // The id as the agent is told: the number; after a registration, else the member's own text.
    QString idText;
    // An e-mail check's "nome" (empty without one); a registration's "nome", else "empresa", else
    // empty. None when the answer does not name it (a registration that found an existing client).
    std::optional<QString> name;
    // "admin": where the CRM's admin pages are. None keeps the one known before.
    std::optional<QString> adminBase;
    // Why a registration failed: its "error", or "?" without one.
    QString failure;

    static CrmClient fromEmailCheck(const Json &result);
    static CrmClient fromRegistration(const Json &result);
    bool operator==(const CrmClient &) const = default;
};
