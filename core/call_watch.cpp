/*
 * Reduces the console's call to its id and phone and signals only when either differs.
 */
#include "call_watch.h"

void CallWatch::follow(const std::optional<CurrentCall> &call)
{
    const std::optional<qint64> id = call ? call->callId : std::nullopt;
    const std::optional<QString> phone = call ? call->phone : std::nullopt;
    // Two empty optionals compare equal, so repeated updates without a call stay silent.
    if (id == m_callId && phone == m_phone) return;
    m_callId = id;
    m_phone = phone;
    // Emitted after both members are set, so a slot reads a matching pair.
    emit changed();
}
