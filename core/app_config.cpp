/*
 * Holds the settings in memory and writes them through to the store under the SettingsKey names.
 * After load has filled the members, the getters answer without touching the store; the session,
 * the form defaults and the wa cache are not held and are read again on each request.
 * StoredSettings turns the structured values into text and back. The saving coroutines take their
 * arguments by value, since a write may still be suspended when the caller's own strings are gone.
 */
#include "app_config.h"

#include "stored_settings.h"

#include <algorithm>

AppConfig::AppConfig(std::unique_ptr<SecureStore> store) : m_store(std::move(store)) {}

QCoro::Task<> AppConfig::load()
{
    // Each read stands alone: a failing key keeps its default and the next is still read.
    try {
        // The assignment happens only if the read succeeds, so a throw leaves the member as it
        // was.
        m_baseUrl = co_await m_store->read(SettingsKey::baseUrl);
    } catch (const std::exception &) {
    }
    try {
        m_apiKey = co_await m_store->read(SettingsKey::apiKey);
    } catch (const std::exception &) {
    }
    try {
        m_themeColorName = co_await m_store->read(SettingsKey::themeColor);
    } catch (const std::exception &) {
    }
    try {
        const QString text = (co_await m_store->read(SettingsKey::dashScale)).value_or(QString());
        // Text that yields no scale is ignored and the 1.0 set in the header stays.
        if (const auto scale = StoredSettings::dashScale(text, kMinDashScale, kMaxDashScale))
            m_dashScale = *scale;
    } catch (const std::exception &) {
    }
    try {
        m_eccpUser = co_await m_store->read(SettingsKey::eccpUser);
    } catch (const std::exception &) {
    }
    try {
        m_eccpPassword = co_await m_store->read(SettingsKey::eccpPassword);
    } catch (const std::exception &) {
    }
    try {
        const std::optional<QString> stored = co_await m_store->read(SettingsKey::trustedCerts);
        // A missing entry is parsed as empty text, so a first start needs no special case.
        m_trustedCertificates = StoredSettings::trustedCertificates(stored.value_or(QString()));
    } catch (const std::exception &) {
    }
}

bool AppConfig::isConfigured() const
{
    // A stored but empty address or key counts as missing, the same as one never read.
    return m_baseUrl && !m_baseUrl->isEmpty() && m_apiKey && !m_apiKey->isEmpty();
}

QString AppConfig::apiBase() const
{
    QString base = m_baseUrl.value_or(QString()).trimmed();
    if (base.endsWith(u'/')) base.chop(1);
    if (base.endsWith(QStringLiteral("/norvi-api"))) return base;
    return base + QStringLiteral("/norvi-api");
}

QCoro::Task<> AppConfig::save(QString baseUrl, QString apiKey)
{
    // Memory takes the trimmed values before the first await, so apiBase and isConfigured see them
    // while the writes are still running.
    m_baseUrl = baseUrl.trimmed();
    m_apiKey = apiKey.trimmed();
    co_await m_store->write(SettingsKey::baseUrl, *m_baseUrl);
    co_await m_store->write(SettingsKey::apiKey, *m_apiKey);
}

QCoro::Task<> AppConfig::saveThemeColor(QString name)
{
    m_themeColorName = name;
    co_await m_store->write(SettingsKey::themeColor, name);
}

QCoro::Task<> AppConfig::saveDashScale(double scale)
{
    // The clamped value is what gets stored: asking for 3.0 keeps and writes 2.5, asking for 0.5
    // gives 0.8.
    m_dashScale = std::clamp(scale, kMinDashScale, kMaxDashScale);
    co_await m_store->write(SettingsKey::dashScale, QString::number(m_dashScale));
}

QCoro::Task<> AppConfig::saveEccpAccount(QString user, QString password)
{
    m_eccpUser = user.trimmed();
    // Only the user name is trimmed; blanks at the ends of a password may belong to it.
    m_eccpPassword = password;
    co_await m_store->write(SettingsKey::eccpUser, *m_eccpUser);
    co_await m_store->write(SettingsKey::eccpPassword, password);
}

QCoro::Task<std::optional<AuthResult>> AppConfig::loadSession()
{
    const std::optional<QString> text = co_await m_store->read(SettingsKey::agentSession);
    co_return StoredSettings::session(text.value_or(QString()));
}

QCoro::Task<> AppConfig::saveSession(AuthResult session)
{
    const QString text = StoredSettings::sessionText(session);
    co_await m_store->write(SettingsKey::agentSession, text);
}

QCoro::Task<> AppConfig::clearSession()
{
    // Only the stored session goes; address, key and the other settings remain for the next agent.
    co_await m_store->remove(SettingsKey::agentSession);
}

QCoro::Task<> AppConfig::saveFormDefaults(QMap<qint64, QString> defaults)
{
    const QString text = StoredSettings::formDefaultsText(defaults);
    co_await m_store->write(SettingsKey::formDefaults, text);
}

QCoro::Task<QMap<qint64, QString>> AppConfig::loadFormDefaults()
{
    const std::optional<QString> text = co_await m_store->read(SettingsKey::formDefaults);
    co_return StoredSettings::formDefaults(text.value_or(QString()));
}

QCoro::Task<> AppConfig::trustCertificate(QString hostPort, QString fingerprint)
{
    // Re-read, so trust given elsewhere since the start is kept; an unreadable store stops here.
    const std::optional<QString> stored = co_await m_store->read(SettingsKey::trustedCerts);
    QMap<QString, QString> trusted = StoredSettings::trustedCertificates(stored.value_or(QString()));
    // TlsGuard looks entries up by certificateHostKey, so hostPort must have that form, such as
    // "server:443" with the host in lower case, or the entry is never found.
    trusted.insert(hostPort, fingerprint);
    const QString text = StoredSettings::trustedCertificatesText(trusted);
    co_await m_store->write(SettingsKey::trustedCerts, text);
    m_trustedCertificates = std::move(trusted);
}

QCoro::Task<> AppConfig::saveWaCache(Json cache)
{
    co_await m_store->write(SettingsKey::waCache, QString::fromUtf8(jsonBytes(cache)));
}

QCoro::Task<std::optional<Json>> AppConfig::loadWaCache()
{
    const std::optional<QString> text = co_await m_store->read(SettingsKey::waCache);
    co_return StoredSettings::waCache(text.value_or(QString()));
}

QCoro::Task<std::optional<QString>> AppConfig::readValue(QString key)
{
    // The key goes to the store unchanged, so one equal to a SettingsKey name reaches that
    // setting's entry, while the member held for it stays as it was.
    co_return co_await m_store->read(key);
}
QCoro::Task<> AppConfig::writeValue(QString key, QString value)
{
    co_await m_store->write(key, value);
}
QCoro::Task<> AppConfig::removeValue(QString key)
{
    co_await m_store->remove(key);
}
