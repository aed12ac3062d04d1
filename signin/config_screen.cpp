/*
 * Edits the server address, API key and ECCP account, and stores and checks them on request. The
 * fields start from the saved configuration and live in members until validateAndSave() runs
 * validate() through m_action, the runner that trustCertificate() uses as well. When a check meets
 * a certificate the system refuses, validate() puts its host and fingerprint on offer; trusting it
 * stores that pair and runs the same validation again. The colour goes its own way: pickColor()
 * applies and stores it without the main button.
 */
#include "config_screen.h"
#include "demo_fill.h"
#include "update_flow.h"
#include "updater.h"

#include "app_info.h"
#include "login_screen.h"
#include "notices.h"
#include "screen_stack.h"
#include "theme.h"

ConfigScreen::ConfigScreen(AppConfig &config, NorviApi &api, bool firstRun)
    : m_config(config), m_api(api), m_firstRun(firstRun),
      m_url(config.baseUrl().value_or(QString()).isEmpty() ? QStringLiteral("https://") : *config.baseUrl()),
      m_apiKey(config.apiKey().value_or(QString())), m_eccpUser(config.eccpUser().value_or(QString())),
      m_eccpPassword(config.eccpPassword().value_or(QString()))
{
    // The seed belongs to the shared Theme, so its change signal is passed on for the themeColor
    // property to follow it.
    connect(Theme::instance(), &Theme::seedChanged, this, &ConfigScreen::themeColorChanged);
    if (const std::optional<DemoFill> demo = demoFill()) {
        const auto stored = [](const std::optional<QString> &value) { return value && !value->isEmpty(); };
        if (!stored(config.baseUrl())) m_url = demo->url;
        if (!stored(config.apiKey())) m_apiKey = demo->apiKey;
        if (!stored(config.eccpUser())) m_eccpUser = demo->eccpUser;
        if (!stored(config.eccpPassword())) m_eccpPassword = demo->eccpPassword;
    }
}

QString ConfigScreen::title() const
{
    return m_firstRun ? QStringLiteral("Configuracao") : QStringLiteral("Configuracoes");
}

QString ConfigScreen::actionLabel() const
{
    return m_firstRun ? QStringLiteral("Validar e continuar") : QStringLiteral("Salvar");
}

QString ConfigScreen::versionText()
{
    return AppInfo::title() + QStringLiteral("  ") + AppInfo::versionText();
}

void ConfigScreen::setUrl(const QString &url)
{
    if (url == m_url) return;
    m_url = url;
    emit fieldsChanged();
}

void ConfigScreen::setApiKey(const QString &key)
{
    if (key == m_apiKey) return;
    m_apiKey = key;
    emit fieldsChanged();
}

void ConfigScreen::setEccpUser(const QString &user)
{
    if (user == m_eccpUser) return;
    m_eccpUser = user;
    emit fieldsChanged();
}

void ConfigScreen::setEccpPassword(const QString &password)
{
    if (password == m_eccpPassword) return;
    m_eccpPassword = password;
    emit fieldsChanged();
}

QColor ConfigScreen::themeColor() const
{
    return Theme::instance()->seed();
}

namespace {
// Shared by the main button and by the check after trusting a certificate, so both word the same
// failure alike.
const QString kValidateFailure = QStringLiteral("Falha ao validar: ");
}

void ConfigScreen::validateAndSave()
{
    m_action.start([this] { return validate(); }, kValidateFailure, ActionRunner::Report::Line,
                   ActionRunner::Wording::RefusalAlone);
}

QCoro::Task<> ConfigScreen::validate()
{
    const auto alive = this->alive();
    // Withdraws the offer of an earlier check, so that one left from another address cannot be
    // accepted after this check.
    offerCertificate({}, {});
    try {
        // Saved before the checks and kept whatever they find.
        co_await m_config.save(m_url, m_apiKey);
        co_await m_config.saveEccpAccount(m_eccpUser, m_eccpPassword);
        if (!alive) co_return;
        // The address is tried before the key, so an unreachable server is not reported as a bad
        // key.
        const bool reached = co_await m_api.ping();
        if (!alive) co_return; // a departed screen sends nothing more
        if (!reached) throw ApiException(QStringLiteral("Nao consegui alcancar o sistema nessa URL."));
        const bool keyAccepted = co_await m_api.validateApiKey();
        if (!alive) co_return;
        if (!keyAccepted) throw ApiException(QStringLiteral("Chave de API invalida para este sistema."));
    } catch (const UntrustedCertificate &e) {
        if (alive) offerCertificate(e.hostPort(), e.fingerprint());
        // Rethrown so that the failure line still appears beside the certificate offer.
        throw;
    }
    if (m_firstRun)
        replaceWith(new LoginScreen(m_config, m_api));
    else
        leave();
}

void ConfigScreen::offerCertificate(const QString &hostPort, const QString &fingerprint)
{
    // Nothing to trust without a certificate to pin.
    const bool offered = !hostPort.isEmpty() && !fingerprint.isEmpty();
    // Host and fingerprint are set or cleared as a pair: a host with an empty fingerprint leaves
    // both empty.
    const QString host = offered ? hostPort : QString();
    const QString print = offered ? fingerprint : QString();
    if (host == m_certificateHost && print == m_certificateFingerprint) return;
    m_certificateHost = host;
    m_certificateFingerprint = print;
    emit certificateChanged();
}

void ConfigScreen::trustCertificate()
{
    if (m_certificateFingerprint.isEmpty()) return;
    m_action.start(
        [this, host = m_certificateHost, print = m_certificateFingerprint] { return trust(host, print); },
        QStringLiteral("Falha ao salvar o certificado: "));
}

QCoro::Task<> ConfigScreen::trust(QString hostPort, QString fingerprint)
{
    const auto alive = this->alive();
    // Must be stored before validate() runs, or the check would meet the same refusal. A failure
    // here leaves the coroutine and gets the certificate wording given to m_action.
    co_await m_config.trustCertificate(hostPort, fingerprint);
    if (!alive) co_return;
    // The check that follows words its failure as the main button's does.
    try {
        co_await validate();
    } catch (const std::exception &e) {
        // Caught here because the runner would put the certificate prefix on it. If the check
        // finds another untrusted certificate, validate() has already offered that one.
        if (alive) m_action.setError(failureText(e, kValidateFailure));
    }
}

void ConfigScreen::pickColor(const QString &name, const QColor &color)
{
    run(storeColor(name, color));
}

QCoro::Task<> ConfigScreen::storeColor(QString name, QColor color)
{
    const auto alive = this->alive();
    // Applied before it is stored, so a failed save costs only a notice and the new colour stays
    // in use for now.
    Theme::instance()->setSeed(color);
    try {
        co_await m_config.saveThemeColor(name);
    } catch (const std::exception &e) {
        if (alive) notices().toast(failureText(e, QStringLiteral("Falha ao salvar a cor: ")));
    }
}

void ConfigScreen::close()
{
    leave();
}

void ConfigScreen::checkUpdate()
{
    // A press while m_action is saving or checking is dropped.
    if (!m_action.isBusy()) UpdateFlow::start(Updater(m_config, m_api), this);
}
