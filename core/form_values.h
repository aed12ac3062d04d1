// The values a disposition form starts with: the last saved ones that still fit its fields, then
// the draft of what the agent typed before a restart.
#pragma once

#include "form_field.h"

#include <QList>
#include <QMap>
#include <utility>

// The saved values the form's fields take: not empty and, in a list field, one of its options.
QMap<qint64, QString> formDefaultsFor(const QList<FormField> &fields, const QMap<qint64, QString> &saved);

// The draft's values the form's fields take, in the fields' order: a list field only empty or one
// of its options (the options may have changed since the draft was kept).
QList<std::pair<qint64, QString>> formDraftFor(const QList<FormField> &fields,
                                               const QMap<qint64, QString> &draft);
