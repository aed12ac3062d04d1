/*
 * Collects label and value pairs from a call for two views, a short panel and a full list. Both
 * take the name from customerName, so they agree on its source; the full list then adds the call's
 * remaining fields.
 */
#include "customer_rows.h"

namespace {

// Trims only for the test; the row keeps the value with its original spacing.
bool shows(const std::optional<QString> &value)
{
    return value && !value->trimmed().isEmpty();
}

} // namespace

std::optional<QString> callField(const CurrentCall &call, const char *key)
{
    if (const Json *field = jsonPresent(call.fields, key)) return jsonText(*field);
    return std::nullopt;
}

std::optional<QString> customerName(const CurrentCall &call)
{
    // The "Nome" field is read only when contactName is unset.
    return call.contactName ? call.contactName : callField(call, "Nome");
}

QList<CustomerRow> callPanelRows(const CurrentCall &call)
{
    QList<CustomerRow> rows;
    const std::optional<QString> name = customerName(call);
    if (name && !name->isEmpty()) rows.append({QStringLiteral("Nome"), *name});
    if (call.phone && !call.phone->isEmpty()) rows.append({QStringLiteral("Telefone"), *call.phone});
    return rows;
}

QList<CustomerRow> customerDetailRows(const CurrentCall &call)
{
    QList<CustomerRow> rows;
    const std::optional<QString> name = customerName(call);
    if (shows(name)) rows.append({QStringLiteral("Nome"), *name});
    if (shows(call.phone)) rows.append({QStringLiteral("Telefone"), *call.phone});
    if (shows(call.callerId)) rows.append({QStringLiteral("Bina (Caller ID)"), *call.callerId});
    if (shows(call.campaign)) rows.append({QStringLiteral("Campanha"), *call.campaign});
    for (auto it = call.fields.begin(); it != call.fields.end(); ++it) {
        // "Nome" is left out because customerName has already dealt with it, and listing it here
        // could show the name twice.
        if (it.key() == "Nome" || it.value().is_null()) continue;
        const QString value = jsonText(it.value());
        // Tested after conversion to text, so the same blank rule applies whatever JSON type the
        // field has.
        if (value.trimmed().isEmpty()) continue;
        rows.append({QString::fromStdString(it.key()), value});
    }
    return rows;
}

bool hasComplementaryData(const CurrentCall &call)
{
    for (auto it = call.fields.begin(); it != call.fields.end(); ++it)
        if (it.key() != "Nome") return true;
    // Reached only when the call has no field other than "Nome"; then a caller ID or a campaign is
    // enough.
    if (call.callerId && !call.callerId->isEmpty()) return true;
    return call.campaign && !call.campaign->isEmpty();
}
