/*
 * Registers the company on show as a CRM client and acts on the client that results. setCompany
 * replaces m_company and forgets the client; showExisting or a registration then fills m_clientId,
 * which e-mailing and the admin link need. Registering and e-mailing run through m_actions, which
 * tells what their coroutines throw. Both coroutines take alive before their first wait and test
 * it before they touch members again.
 */
#include "crm_client_actions.h"

#include "crm_answers.h"
#include "platform_actions.h"
#include "screen.h"

CrmClientActions::CrmClientActions(NorviApi &api, QString agent, std::optional<qint64> callId,
                                   std::optional<QString> phone, std::optional<qint64> campaign,
                                   ActionRunner &actions, QObject *parent)
    : ScreenPart(parent), m_api(api), m_agent(std::move(agent)), m_callId(callId), m_phone(std::move(phone)),
      m_campaign(campaign), m_actions(actions)
{
}

void CrmClientActions::setCompany(const std::optional<CrmCompany> &company, const QString &cnpj)
{
    m_company.reset();
    if (company) {
        // The call's number when the company gives none.
        const std::optional<QString> phone = company->value("telefone");
        // A new object each time, even for the same CNPJ: registerClient compares pointers, so
        // looking the company up again also makes a running registration's answer stale.
        m_company =
            std::make_shared<const Company>(Company{cnpj, company->value("email"), phone ? phone : m_phone});
    }
    // The client shown belonged to the previous company.
    m_clientId.reset();
    m_clientName.reset();
    m_existing = false;
    emit clientChanged();
}

void CrmClientActions::showExisting(const CrmClient &client)
{
    m_clientId = client.id;
    m_clientName = client.name;
    m_existing = true;
    // Set before clientChanged, since the page reads clientLink again on that signal.
    if (client.adminBase) m_adminBase = client.adminBase;
    emit clientChanged();
}

QString CrmClientActions::existingText() const
{
    if (!m_existing || !m_clientId) return {};
    // Client 42 named Ana gives "Já existe cliente WHMCS #42 (Ana) para este email."; without a
    // name the parentheses go too.
    QString text = QStringLiteral("Já existe cliente WHMCS #") + QString::number(*m_clientId);
    if (m_clientName && !m_clientName->isEmpty())
        text += QStringLiteral(" (") + *m_clientName + QStringLiteral(")");
    return text + QStringLiteral(" para este email.");
}

QString CrmClientActions::clientText() const
{
    if (!m_clientId) return {};
    QString text = QStringLiteral("Cliente WHMCS #") + QString::number(*m_clientId);
    if (m_clientName && !m_clientName->isEmpty()) text += QLatin1Char('\n') + *m_clientName;
    return text;
}

std::optional<QString> CrmClientActions::clientLink() const
{
    if (!m_adminBase || m_adminBase->isEmpty() || !m_clientId) return std::nullopt;
    // The path is appended to the base as it stands, so the whole address is what gets checked
    // below, not the base alone.
    const QString address =
        *m_adminBase + QStringLiteral("/clientssummary.php?userid=") + QString::number(*m_clientId);
    // The base comes from the backend: only a web address may reach the browser.
    if (!browsableAddress(address)) return std::nullopt;
    return address;
}

void CrmClientActions::cadastrar()
{
    // m_company is null while a lookup runs or after it found nothing, so there is nothing to send
    // then.
    if (!onScreen() || m_actions.isBusy() || !m_company) return;
    // The company looked up, not whatever the field holds since.
    m_actions.start([this, company = m_company] { return registerClient(company); },
                    QStringLiteral("Falha ao cadastrar: "));
}

QCoro::Task<> CrmClientActions::registerClient(std::shared_ptr<const Company> company)
{
    const auto alive = this->alive();
    CrmClient client;
    try {
        client = CrmClient::fromRegistration(co_await m_api.crmCadastrar(
            m_agent, company->cnpj, m_callId, m_campaign, company->email, company->phone));
    } catch (const std::exception &) {
        // The failure is dropped because the red line would seem to speak of the new company.
        // alive comes first in the test, as m_company cannot be read once the part is gone.
        if (alive && company != m_company) co_return; // another company is on show now
        throw;
    }
    // A lookup started meanwhile shows another company now.
    if (!alive || company != m_company) co_return;
    if (client.kind == CrmClient::Kind::Registered) {
        m_clientId = client.id;
        m_clientName = client.name;
        if (client.adminBase) m_adminBase = client.adminBase;
        emit clientChanged();
        toast(QStringLiteral("Cliente #") + client.idText +
              QStringLiteral(" cadastrado no WHMCS e vinculado à chamada."));
        co_return;
    }
    if (client.kind == CrmClient::Kind::Existing) {
        m_clientId = client.id;
        m_existing = true;
        if (client.adminBase) m_adminBase = client.adminBase;
        emit clientChanged();
        toast(QStringLiteral("Já existe cliente #") + client.idText + QStringLiteral(" para este email."));
        co_return;
    }
    // A refusal arrives as an ordinary answer and throws nothing, so the prefix is added here.
    m_actions.setError(QStringLiteral("Falha ao cadastrar: ") + client.failure);
}

void CrmClientActions::enviarEmail()
{
    // The template is asked on the screen's window.
    if (!owningScreen(this) || !onScreen() || m_actions.isBusy() || !m_clientId) return;
    m_actions.start([this] { return sendEmail(); }, QStringLiteral("Falha no email: "),
                    ActionRunner::Report::Notice);
}

QCoro::Task<> CrmClientActions::sendEmail()
{
    const auto alive = this->alive();
    // Fetched on the first use and kept as long as the part lives; an empty answer is asked for
    // again on the next click.
    if (m_templates.isEmpty()) {
        // Held in a local until alive is tested: assigning straight to m_templates could write
        // into a part that is gone.
        QStringList fetched = co_await m_api.crmTemplates(m_agent, m_campaign);
        if (!alive) co_return;
        m_templates = std::move(fetched);
    }
    if (m_templates.isEmpty()) {
        toast(QStringLiteral("Sem templates de email no WHMCS."));
        co_return;
    }
    const QStringList names = m_templates;
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Enviar email rápido")},
                       {QStringLiteral("options"), names},
                       {QStringLiteral("glyph"), QStringLiteral("\ue0e1")}};
    const QVariant answer =
        co_await owningScreen(this)->dialogs().ask(QStringLiteral("choose"), std::move(params));
    bool ok = false;
    const int index = answer.toInt(&ok);
    // toInt gives 0 when it fails, so without ok a non-numeric answer would choose the first
    // template. With 3 templates only 0 to 2 pass. The client is tested again because setCompany
    // may have cleared it while the dialog was open.
    if (!alive || !answer.isValid() || !ok || index < 0 || index >= names.size() || !m_clientId) co_return;
    const QString name = names.at(index);
    const qint64 clientId = *m_clientId;
    const Json result = co_await m_api.crmSendEmail(m_agent, clientId, name, m_campaign);
    if (!alive) co_return;
    // An answer that reports failure is told here; an exception goes to m_actions instead.
    if (crmOk(result))
        toast(QStringLiteral("Email \"") + name + QStringLiteral("\" enviado ao cliente."));
    else
        toast(QStringLiteral("Falha ao enviar: ") + crmError(result));
}

void CrmClientActions::abrirWhmcs()
{
    // The browser is the one the screen's window hands addresses to.
    Screen *screen = owningScreen(this);
    const std::optional<QString> link = clientLink();
    // Does not look at m_actions, so the page opens even while an e-mail is being sent.
    if (!screen || !screen->isShown() || !link) return;
    if (!screen->desktop().openInBrowser(*link)) toast(QStringLiteral("Não consegui abrir o link."));
}
