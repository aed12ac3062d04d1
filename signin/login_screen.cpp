#include "login_screen.h"

#include "config_screen.h"
#include "connect_screen.h"
#include "screen_stack.h"

namespace {

// The profile must name an extension and an active agent for it; otherwise the agent reads why.
void requireUsableProfile(const AuthResult &auth)
{
    if (!auth.ramal)
        throw ApiException(QStringLiteral("Seu usuario nao tem ramal associado no perfil (Perfil PBX)."));
    if (auth.agentExists && auth.agentActive) return;
    if (auth.reason) throw ApiException(*auth.reason);
    throw ApiException(QStringLiteral("Nao ha agente ativo para o ramal ") + *auth.ramal +
                       QStringLiteral(" (esperado ") + auth.agentNumber.value_or(QString()) +
                       QStringLiteral(")."));
}

} // namespace

LoginScreen::LoginScreen(AppConfig &config, NorviApi &api) : m_config(config), m_api(api) {}

void LoginScreen::setUser(const QString &user)
{
    if (user == m_user) return;
    m_user = user;
    emit fieldsChanged();
}

void LoginScreen::setPassword(const QString &password)
{
    if (password == m_password) return;
    m_password = password;
    emit fieldsChanged();
}

void LoginScreen::login()
{
    m_action.start([this, user = m_user.trimmed(), password = m_password] { return signIn(user, password); },
                   QStringLiteral("Falha no login: "), ActionRunner::Report::Line,
                   ActionRunner::Wording::RefusalAlone);
}

QCoro::Task<> LoginScreen::signIn(QString user, QString password)
{
    const auto alive = this->alive();
    const AuthResult auth = co_await m_api.authLogin(user, password);
    if (!alive) co_return; // a departed screen stores nothing
    requireUsableProfile(auth);
    co_await m_config.saveSession(auth);
    if (!alive) co_return;
    replaceWith(new ConnectScreen(m_config, m_api, auth));
}

void LoginScreen::openConfig()
{
    // While a sign-in runs the connect screen is about to replace the top screen; the
    // configuration screen must not be that top.
    if (m_action.isBusy()) return;
    run(configure());
}

QCoro::Task<> LoginScreen::configure()
{
    co_await stack().push(new ConfigScreen(m_config, m_api, false));
}
