// The public number (DID) tied to one extension as the backend reports it: the caller ID its
// calls go out with, and whether calls to that number ring it.
#pragma once

#include "json_text.h"

#include <QString>
#include <optional>

struct DidSetting
{
    std::optional<QString> did; // "outboundcid", else "did", as text; none when that is empty
    bool inbound = false;       // an inbound route exists

    static DidSetting fromJson(const Json &setting);
    // Whether the setting's "inbound" member says an inbound route exists: a true value, a
    // non-zero number, a text other than "", "0" or "false", a non-empty object or array.
    static bool inboundPresent(const Json &setting);
    bool operator==(const DidSetting &) const = default;
};
