// What the CRM's answers say: whether an action went through and why not, the companies a search
// matched and the e-mail templates. The lists throw DecodeError when the list is there but not a
// list of the expected kind.
#pragma once

#include "json_text.h"

#include <QList>
#include <QStringList>

// Whether the answer's "ok" is the JSON value true.
bool crmOk(const Json &result);
// The answer's "error" as text, or "?" when it gives none or a blank one.
QString crmError(const Json &result);

QList<Json> crmMatches(const Json &result);
QStringList crmTemplateNames(const Json &result);
