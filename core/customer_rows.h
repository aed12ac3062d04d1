// The customer's data a call carries, as the console shows it for copying: the panel's two rows
// and the details screen's full list, each a label and a value.
#pragma once

#include "models.h"

#include <QList>
#include <optional>
#include <utility>

using CustomerRow = std::pair<QString, QString>; // label, value

// The text of the call's field `key` when present and not null.
std::optional<QString> callField(const CurrentCall &call, const char *key);
// The contact's name: the call's own, else its "Nome" field.
std::optional<QString> customerName(const CurrentCall &call);
// Name and phone, those not empty: the console's call panel.
QList<CustomerRow> callPanelRows(const CurrentCall &call);
// Name, phone, caller ID, campaign, then every field but "Nome" in the backend's order; blank
// values are left out.
QList<CustomerRow> customerDetailRows(const CurrentCall &call);
// Whether the details have more to show than the panel's rows.
bool hasComplementaryData(const CurrentCall &call);
