// Every key the console keeps in the protected store, in one place: they are stored data, so a
// key is never renamed.
#pragma once

#include <QString>

namespace SettingsKey {
inline const QString baseUrl = QStringLiteral("norvi_base_url");
inline const QString apiKey = QStringLiteral("norvi_api_key");
inline const QString themeColor = QStringLiteral("norvi_theme_color");
inline const QString dashScale = QStringLiteral("norvi_dash_scale");
inline const QString agentSession = QStringLiteral("norvi_agent_session");
inline const QString formDefaults = QStringLiteral("norvi_form_defaults");
// Unsaved form values, per call, that survive a restart.
inline const QString formDrafts = QStringLiteral("norvi_form_drafts");
inline const QString waCache = QStringLiteral("norvi_wa_cache");
inline const QString eccpUser = QStringLiteral("norvi_eccp_user");
inline const QString eccpPassword = QStringLiteral("norvi_eccp_password");
inline const QString trustedCerts = QStringLiteral("norvi_trusted_certs");
// The update server's address when the installer set one (else the backend's).
inline const QString updateServer = QStringLiteral("norvi_update_server");
} // namespace SettingsKey
