// Where the installer sets the backend's address and API key (checked against the server),
// the ECCP account for real-time status, and the colour of the interface. First-run form from
// the splash screen (leads on to the login screen); later form from the login screen (returns).
#pragma once

#include "action_runner.h"
#include "app_config.h"
#include "norvi_api.h"
#include "screen.h"

#include <QColor>
#include <QCoroTask>

class ConfigScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen stack")
    Q_PROPERTY(bool firstRun READ firstRun CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY fieldsChanged)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY fieldsChanged)
    Q_PROPERTY(QString eccpUser READ eccpUser WRITE setEccpUser NOTIFY fieldsChanged)
    Q_PROPERTY(QString eccpPassword READ eccpPassword WRITE setEccpPassword NOTIFY fieldsChanged)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)
    Q_PROPERTY(QColor themeColor READ themeColor NOTIFY themeColorChanged)
    Q_PROPERTY(bool canCheckUpdate READ canCheckUpdate CONSTANT)
    // The certificate the last check refused (the system does not trust it), offered for trust:
    // its host:port and SHA-256 fingerprint; empty when there is none to offer.
    Q_PROPERTY(QString certificateHost READ certificateHost NOTIFY certificateChanged)
    Q_PROPERTY(QString certificateFingerprint READ certificateFingerprint NOTIFY certificateChanged)

public:
    ConfigScreen(AppConfig &config, NorviApi &api, bool firstRun);
    QString page() const override { return QStringLiteral("ConfigPage"); }

    bool firstRun() const { return m_firstRun; }
    QString title() const;
    QString actionLabel() const;
    static QString versionText();

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString &key);
    QString eccpUser() const { return m_eccpUser; }
    void setEccpUser(const QString &user);
    QString eccpPassword() const { return m_eccpPassword; }
    void setEccpPassword(const QString &password);

    ActionRunner *action() { return &m_action; }
    QColor themeColor() const;
    // The update check is not part of this build yet; the button stays disabled until it is.
    bool canCheckUpdate() const { return true; }
    // "Atualizar": the update check, whose dialogs and notices belong to this screen.
    Q_INVOKABLE void checkUpdate();

    // The main button: saves the fields, then checks the address and the key.
    Q_INVOKABLE void validateAndSave();
    // A colour swatch: the whole interface takes the colour at once; the name is stored.
    Q_INVOKABLE void pickColor(const QString &name, const QColor &color);
    // The back arrow of the later form: closes without saving.
    Q_INVOKABLE void close();

    QString certificateHost() const { return m_certificateHost; }
    QString certificateFingerprint() const { return m_certificateFingerprint; }
    // "Confiar neste certificado": trusts exactly the offered certificate for its host:port, then
    // checks again. Ignored while busy or when nothing is offered.
    Q_INVOKABLE void trustCertificate();

signals:
    void fieldsChanged();
    void themeColorChanged();
    void certificateChanged();

private:
    QCoro::Task<> validate();
    QCoro::Task<> storeColor(QString name, QColor color);
    QCoro::Task<> trust(QString hostPort, QString fingerprint);
    void offerCertificate(const QString &hostPort, const QString &fingerprint);

    AppConfig &m_config;
    NorviApi &m_api;
    const bool m_firstRun;
    QString m_url;
    QString m_apiKey;
    QString m_eccpUser;
    QString m_eccpPassword;
    ActionRunner m_action{this};
    QString m_certificateHost;
    QString m_certificateFingerprint;
};
