// Where the agent signs in with a user name and password. Accepted only for a profile with an
// extension and an active call-center agent; the profile becomes the saved session and the
// connect screen takes over.
#pragma once

#include "app_config.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>

class LoginScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen stack")
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    LoginScreen(AppConfig &config, NorviApi &api);
    QString page() const override { return QStringLiteral("LoginPage"); }

    QString user() const { return m_user; }
    void setUser(const QString &user);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }

    // "Entrar" or Enter in the password field; ignored while a sign-in runs.
    Q_INVOKABLE void login();
    // The settings button: the configuration screen in its later form, above this one.
    Q_INVOKABLE void openConfig();

signals:
    void fieldsChanged();
    void busyChanged();
    void errorChanged();

private:
    QCoro::Task<> signIn(QString user, QString password);
    QCoro::Task<> configure();
    void setBusy(bool busy);
    void setError(const QString &error);

    AppConfig &m_config;
    NorviApi &m_api;
    QString m_user;
    QString m_password;
    bool m_busy = false;
    QString m_error;
};
