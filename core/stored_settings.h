// The settings kept as text in the protected store, read and written apart from the store itself.
// Another version of the program may have written them: what does not read is missing, never an
// error.
#pragma once

#include "json_text.h"
#include "models.h"

#include <QMap>
#include <QString>
#include <optional>

namespace StoredSettings {

// The customer-data text scale, only within [min, max].
std::optional<double> dashScale(const QString &text, double min, double max);

// The agent session; none when it is not an object or its groups are damaged.
std::optional<AuthResult> session(const QString &text);
QString sessionText(const AuthResult &session);

// The remembered form values, field id -> value; members whose name is no integer are skipped.
QMap<qint64, QString> formDefaults(const QString &text);
QString formDefaultsText(const QMap<qint64, QString> &defaults);

// Certificates trusted by hand, host:port -> fingerprint; members that are not text are skipped.
QMap<QString, QString> trustedCertificates(const QString &text);
QString trustedCertificatesText(const QMap<QString, QString> &trusted);

// The WhatsApp lists kept between runs; none unless it is an object.
std::optional<Json> waCache(const QString &text);

} // namespace StoredSettings
