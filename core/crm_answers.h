// The lists inside the CRM's answers: the companies a search matched and the e-mail templates.
// Both throw DecodeError when the list is there but not a list of the expected kind.
#pragma once

#include "json_text.h"

#include <QList>
#include <QStringList>

QList<Json> crmMatches(const Json &result);
QStringList crmTemplateNames(const Json &result);
