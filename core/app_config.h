// The one settings object of the process: server address, API key, theme colour, the
// customer-data text scale, the agent session and the remembered form values, all kept
// in the protected store.
#pragma once

#include "json_text.h"
#include "models.h"
#include "secure_store.h"
#include "settings_keys.h"

#include <QMap>
#include <memory>

class AppConfig
{
public:
    static constexpr double kMinDashScale = 0.8;
    static constexpr double kMaxDashScale = 2.5;

    explicit AppConfig(std::unique_ptr<SecureStore> store);

    QCoro::Task<> load();
    bool isConfigured() const;
    QString apiBase() const;

    QCoro::Task<> save(QString baseUrl, QString apiKey);
    QCoro::Task<> saveThemeColor(QString name);
    QCoro::Task<> saveDashScale(double scale);
    // The ECCP client account (user name and password of the engine); empty user = no real time.
    QCoro::Task<> saveEccpAccount(QString user, QString password);
    bool hasEccpAccount() const { return m_eccpUser && !m_eccpUser->isEmpty(); }

    QCoro::Task<std::optional<AuthResult>> loadSession();
    QCoro::Task<> saveSession(AuthResult session);
    QCoro::Task<> clearSession();

    QCoro::Task<> saveFormDefaults(QMap<qint64, QString> defaults);
    QCoro::Task<QMap<qint64, QString>> loadFormDefaults();

    // Certificates trusted by hand: host:port -> SHA-256 fingerprint of the one trusted there.
    const QMap<QString, QString> &trustedCertificates() const { return m_trustedCertificates; }
    // Trusts exactly the certificate `fingerprint` at `hostPort`, in place of any trusted there
    // before. Merged into what the store holds; taken in memory only once it is stored.
    QCoro::Task<> trustCertificate(QString hostPort, QString fingerprint);

    QCoro::Task<> saveWaCache(Json cache);
    QCoro::Task<std::optional<Json>> loadWaCache();

    // Free keys for later settings; written and read like the others.
    QCoro::Task<std::optional<QString>> readValue(QString key);
    QCoro::Task<> writeValue(QString key, QString value);
    QCoro::Task<> removeValue(QString key);

    const std::optional<QString> &baseUrl() const { return m_baseUrl; }
    const std::optional<QString> &apiKey() const { return m_apiKey; }
    const std::optional<QString> &themeColorName() const { return m_themeColorName; }
    double dashScale() const { return m_dashScale; }
    const std::optional<QString> &eccpUser() const { return m_eccpUser; }
    const std::optional<QString> &eccpPassword() const { return m_eccpPassword; }

    SecureStore &store() { return *m_store; }

private:
    std::unique_ptr<SecureStore> m_store;
    std::optional<QString> m_baseUrl;
    std::optional<QString> m_apiKey;
    std::optional<QString> m_themeColorName;
    double m_dashScale = 1.0;
    std::optional<QString> m_eccpUser;
    std::optional<QString> m_eccpPassword;
    QMap<QString, QString> m_trustedCertificates;
};
