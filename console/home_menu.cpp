// The console's menu sheet and the campaign choice of the campaign-bound screens.
#include "agent_report_screen.h"
#include "dialogs.h"
#include "history_screen.h"
#include "home_requests.h"
#include "home_screen.h"
#include "screen_stack.h"
#include "update_flow.h"

namespace {

// The action key comes back as the sheet's answer and must match a branch of runMenuAction()
// letter for letter. The glyph goes through UTF-8 because the icon code points lie outside
// Latin-1.
QVariantMap tile(const char *action, const QString &label, const char *glyph, bool danger = false)
{
    return {{QStringLiteral("action"), QString::fromLatin1(action)},
            {QStringLiteral("label"), label},
            {QStringLiteral("glyph"), QString::fromUtf8(glyph)},
            {QStringLiteral("danger"), danger}};
}

QVariantMap section(const QString &title, const QVariantList &tiles)
{
    return {{QStringLiteral("title"), title}, {QStringLiteral("tiles"), tiles}};
}

} // namespace

// Each action key used here has its branch in runMenuAction(). A tile added without one would
// show, and do nothing when chosen.
QVariantList HomeScreen::menuSections() const
{
    // A tile appears with the screen it opens; sections without tiles are left out.
    QVariantList sections;
    sections.append(section(QStringLiteral("Atendimento"),
                            {tile("whatsapp", QStringLiteral("WhatsApp"), "\ue0ca"),
                             tile("openCustomerRegister", QStringLiteral("Cadastro cliente"), "\ue7fe"),
                             tile("history", QStringLiteral("Histórico"), "\ue889"),
                             tile("report", QStringLiteral("Relatório"), "\ue24b"),
                             tile("callInfo", QStringLiteral("Info da chamada"), "\ue88e"),
                             tile("openDnc", QStringLiteral("Não Perturbe"), "\ue644")}));
    sections.append(section(QStringLiteral("Configuração"),
                            {tile("openRamalDid", QStringLiteral("CallerID / DID"), "\ue0bc"),
                             tile("openCampaigns", QStringLiteral("Editar campanha"), "\uef49")}));
    sections.append(section(QStringLiteral("Sessão"),
                            {tile("recoverPending", QStringLiteral("Recuperar tab."), "\uf1bb"),
                             tile("updateApp", QStringLiteral("Atualizar app"), "\ue62a"),
                             tile("switchAgent", QStringLiteral("Trocar agente"), "\ue9ed", true)}));
    return sections;
}

QCoro::Task<> HomeScreen::menuSheet()
{
    const auto alive = this->alive();
    const std::optional<QString> action = co_await pickMenuAction(dialogs(), menuSections());
    if (alive && action) runMenuAction(*action);
}

void HomeScreen::runMenuAction(const QString &action)
{
    // The sheet itself does not make the console busy, so an action may have started, or the
    // console gone out of view, between its opening and the choice. openMenu()'s own check is
    // therefore not enough.
    if (!isShown() || busy()) return;
    if (action == QLatin1String("whatsapp"))
        openWhatsapp();
    else if (action == QLatin1String("callInfo"))
        openCallInfo();
    else if (action == QLatin1String("recoverPending"))
        m_form->recoverPending();
    else if (action == QLatin1String("updateApp"))
        UpdateFlow::start(Updater(m_config, m_api), this);
    else if (action == QLatin1String("switchAgent"))
        m_actions.start([this] { return trocarAgente(); }, QString(), ActionRunner::Report::Notice);
    else if (action == QLatin1String("openDnc"))
        openDnc();
    else if (action == QLatin1String("openRamalDid"))
        openRamalDid();
    else if (action == QLatin1String("openCampaigns"))
        openCampaigns();
    else if (action == QLatin1String("history"))
        openHistory();
    else if (action == QLatin1String("report"))
        openReport();
    else if (action == QLatin1String("openCustomerRegister"))
        openCustomerRegister();
}

void HomeScreen::openHistory()
{
    stack().open(new HistoryScreen(m_api, m_agent));
}

void HomeScreen::openReport()
{
    stack().open(new AgentReportScreen(m_api, m_agent, agentTitle()));
}

bool HomeScreen::campaignFlagEnabled(const Json &choice, const char *flag)
{
    const Json *value = jsonMember(choice, flag);
    // The type is checked before get<bool>(), which would throw on anything but a boolean. A
    // number 0 or the text "false" thus leaves the feature on.
    return !(value && value->is_boolean() && !value->get<bool>());
}

std::optional<qint64> HomeScreen::campaignChoiceId(const Json &choice)
{
    return jsonOptionalInteger(choice, "id");
}

QCoro::Task<std::optional<Json>> HomeScreen::resolveCampaign()
{
    // This branch ends without a wait, so the call cannot change while the reference to it is in
    // use.
    const std::optional<CurrentCall> &call = currentCall();
    if (call && call->campaignId) {
        // Built with the keys that campaignFlagEnabled() and campaignChoiceId() look up, so
        // callers can treat it like an entry of the backend's list. It carries no name.
        Json choice = Json::object();
        choice["id"] = *call->campaignId;
        choice["wa_enabled"] = call->whatsappEnabled;
        choice["crm_enabled"] = call->crmEnabled;
        co_return choice;
    }
    const auto alive = this->alive();
    QList<Json> campaigns;
    try {
        campaigns = co_await m_api.getMyCampaignsFull(m_agent);
    } catch (const std::exception &e) {
        // The request may fail after the console is gone, and toast() is a member, so the notice
        // depends on alive. The result is none either way.
        if (alive)
            toast(prefixedFailure(e, QStringLiteral("Falha ao listar campanhas: ")), Notices::kDefaultMs,
                  Announcer::Politeness::Assertive);
        co_return std::nullopt;
    }
    if (!alive) co_return std::nullopt;
    if (campaigns.isEmpty()) {
        toast(QStringLiteral("Nenhuma campanha vinculada ao agente."));
        co_return std::nullopt;
    }
    if (campaigns.size() == 1) co_return campaigns.first();
    QStringList names;
    for (const Json &campaign : campaigns) {
        const Json *name = jsonPresent(campaign, "name");
        // A campaign without a name still gets an entry, an empty one: the picked index is used on
        // `campaigns`, so both lists must keep the same length and order.
        names.append(name ? jsonText(*name) : QString());
    }
    const std::optional<int> picked = co_await dialogs().choose(QStringLiteral("Qual campanha?"), names);
    // The index comes from the page, so its range is checked before at(): with three campaigns 0
    // to 2 are taken, while -1 or 3 counts as no choice.
    if (!alive || !picked || *picked < 0 || *picked >= campaigns.size()) co_return std::nullopt;
    co_return campaigns.at(*picked);
}

// `flag` and `offText` are held as bare pointers while the campaign is being resolved, so the text
// behind them must outlive that wait. String literals do.
QCoro::Task<std::optional<Json>> HomeScreen::campaignOffering(const char *flag, const char *offText)
{
    const auto alive = this->alive();
    std::optional<Json> choice = co_await resolveCampaign();
    // No second notice here: resolveCampaign() has already told of a failed or empty listing, and
    // a dismissed choice needs none.
    if (!alive || !choice) co_return std::nullopt;
    if (campaignFlagEnabled(*choice, flag)) co_return choice;
    toast(QString::fromUtf8(offText));
    co_return std::nullopt;
}

// The constructor hands this to the script panel as its way to ask for a campaign. Unlike
// resolveCampaign() it does not look at the current call and asks even when there is a single
// campaign. A failed request leaves the list empty and so ends in the same notice as an agent
// without campaigns.
QCoro::Task<std::optional<IdName>> HomeScreen::pickCampaign()
{
    const auto alive = this->alive();
    QList<IdName> campaigns;
    try {
        campaigns = co_await m_api.getMyCampaigns(m_agent);
    } catch (const std::exception &) {
        // counts as no campaign
    }
    if (!alive) co_return std::nullopt;
    if (campaigns.isEmpty()) {
        toast(QStringLiteral("Nenhuma campanha para mostrar o script."));
        co_return std::nullopt;
    }
    QStringList names;
    for (const IdName &campaign : campaigns)
        names.append(campaign.name);
    const std::optional<int> picked =
        co_await dialogs().choose(QStringLiteral("Script de qual campanha?"), names);
    if (!alive || !picked || *picked < 0 || *picked >= campaigns.size()) co_return std::nullopt;
    co_return campaigns.at(*picked);
}
