// The first screen: shows the product for a moment, makes the one backend client and
// decides where the agent starts.
#pragma once

#include "app_config.h"
#include "models.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>
#include <memory>

class SplashScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    // How long the splash shows before routing, on the wait clock.
    static constexpr qint64 kShowMs = 1600;

    SplashScreen(AppConfig &config, std::optional<AuthResult> session, NorviApi &api);
    QString page() const override { return QStringLiteral("SplashPage"); }

    // Once, when the stack enters the splash (tests may call it sooner).
    void start();
    void entered() override { start(); }

private:
    QCoro::Task<> go();

    AppConfig &m_config;
    std::optional<AuthResult> m_session;
    NorviApi &m_api;
    bool m_started = false;
};
