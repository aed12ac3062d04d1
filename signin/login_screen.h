// Where the agent signs in with a user name and password. Accepted only for a profile with an
// extension and an active call-center agent; the profile becomes the saved session and the
// connect screen takes over.
#pragma once

#include "action_runner.h"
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
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)

public:
    LoginScreen(AppConfig &config, NorviApi &api);
    QString page() const override { return QStringLiteral("LoginPage"); }

    QString user() const { return m_user; }
    void setUser(const QString &user);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    ActionRunner *action() { return &m_action; }

    // "Entrar" or Enter in the password field; ignored while a sign-in runs.
    Q_INVOKABLE void login();
    // The settings button: the configuration screen in its later form, above this one.
    Q_INVOKABLE void openConfig();

signals:
    void fieldsChanged();

private:
    QCoro::Task<> signIn(QString user, QString password);
    QCoro::Task<> configure();

    AppConfig &m_config;
    NorviApi &m_api;
    QString m_user;
    QString m_password;
    ActionRunner m_action{this};
};
