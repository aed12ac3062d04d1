#include "customer_register_screen.h"

#include "api_exception.h"
#include "cnpj.h"
#include "crm_answers.h"
#include "crm_client.h"
#include "crm_match.h"
#include "notices.h"
#include "phone_number.h"
#include "platform_actions.h"

#include <algorithm>

namespace {

const QString kModes[] = {QStringLiteral("cnpj"), QStringLiteral("email"), QStringLiteral("telefone")};

} // namespace

CustomerRegisterScreen::CustomerRegisterScreen(NorviApi &api, QString agent, std::optional<qint64> callId,
                                               std::optional<QString> cnpj, std::optional<QString> phone,
                                               std::optional<qint64> campaign)
    : m_api(api), m_agent(std::move(agent)), m_callId(callId), m_phone(std::move(phone)),
      m_campaign(campaign), m_cnpj(asciiDigits(cnpj.value_or(QString())))
{
    m_actions.alsoTell(m_searches);
    m_actions.alsoTell(m_lookups);
    connect(&m_searches, &LoadTracker::stateChanged, this, &CustomerRegisterScreen::searchingChanged);
    connect(&m_lookups, &LoadTracker::stateChanged, this, &CustomerRegisterScreen::busyChanged);
    connect(&m_actions, &ActionRunner::busyChanged, this, &CustomerRegisterScreen::busyChanged);
    connect(&m_actions, &ActionRunner::errorChanged, this, &CustomerRegisterScreen::errorChanged);
    connect(this, &CustomerRegisterScreen::matchesChanged, this,
            [this] { m_matchRows.setRows(shownMatches()); });
    connect(this, &CustomerRegisterScreen::detailChanged, this, [this] { m_detailRows.setRows(rows()); });
}

void CustomerRegisterScreen::entered()
{
    if (m_cnpj.size() >= 14) startLookup();
}

void CustomerRegisterScreen::setMode(const QString &mode)
{
    if (std::find(std::begin(kModes), std::end(kModes), mode) == std::end(kModes)) return;
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
    setMatches({});
}

QString CustomerRegisterScreen::searchLabel() const
{
    if (m_mode == QLatin1String("email")) return QStringLiteral("Buscar por email");
    if (m_mode == QLatin1String("telefone")) return QStringLiteral("Buscar por telefone");
    return QStringLiteral("Buscar por CNPJ");
}

void CustomerRegisterScreen::setSearchText(const QString &text)
{
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
}

void CustomerRegisterScreen::setCnpj(const QString &text)
{
    if (text == m_cnpj) return;
    m_cnpj = text;
    emit cnpjChanged();
}

QVariantList CustomerRegisterScreen::shownMatches() const
{
    QVariantList lines;
    for (const Json &match : m_matches.mid(0, kShownMatches)) {
        const CrmMatch line = CrmMatch::fromJson(match);
        lines.append(
            QVariantMap{{QStringLiteral("title"), line.title}, {QStringLiteral("subtitle"), line.subtitle}});
    }
    return lines;
}

std::optional<QString> CustomerRegisterScreen::f(const char *key) const
{
    return m_detail ? m_detail->value(key) : std::nullopt;
}

QString CustomerRegisterScreen::companyTitle() const
{
    return m_detail ? m_detail->title() : QStringLiteral("Empresa");
}

QString CustomerRegisterScreen::companySubtitle() const
{
    return m_detail ? m_detail->subtitle() : QString();
}

QVariantList CustomerRegisterScreen::rows() const
{
    if (!m_detail) return {};
    return RowsModel::labelValueRows(m_detail->rows());
}

QString CustomerRegisterScreen::existingText() const
{
    if (!m_existing || !m_clientId) return {};
    QString text = QStringLiteral("Já existe cliente WHMCS #") + QString::number(*m_clientId);
    if (m_clientName && !m_clientName->isEmpty())
        text += QStringLiteral(" (") + *m_clientName + QStringLiteral(")");
    return text + QStringLiteral(" para este email.");
}

QString CustomerRegisterScreen::clientText() const
{
    if (!m_clientId) return {};
    QString text = QStringLiteral("Cliente WHMCS #") + QString::number(*m_clientId);
    if (m_clientName && !m_clientName->isEmpty()) text += QLatin1Char('\n') + *m_clientName;
    return text;
}

std::optional<QString> CustomerRegisterScreen::clientLink() const
{
    if (!m_adminBase || m_adminBase->isEmpty() || !m_clientId) return std::nullopt;
    const QString address =
        *m_adminBase + QStringLiteral("/clientssummary.php?userid=") + QString::number(*m_clientId);
    // The base comes from the backend: only a web address may reach the browser.
    if (!browsableAddress(address)) return std::nullopt;
    return address;
}

void CustomerRegisterScreen::buscar()
{
    if (!isShown()) return;
    const QString text = m_searchText.trimmed();
    if (text.isEmpty()) {
        notices().toast(QStringLiteral("Digite algo para buscar."));
        return;
    }
    run(search(text));
}

QCoro::Task<> CustomerRegisterScreen::search(QString text)
{
    setMatches({});
    const bool found = co_await m_searches.load(
        [this, &text] { return m_api.crmConsulta(m_agent, m_mode, text, m_callId, m_campaign); },
        [this](QList<Json> matches) { setMatches(std::move(matches)); });
    if (found && m_matches.isEmpty()) notices().toast(QStringLiteral("Nenhuma empresa encontrada."));
}

void CustomerRegisterScreen::pickMatch(int index)
{
    if (!isShown() || index < 0 || index >= std::min<qsizetype>(m_matches.size(), kShownMatches)) return;
    const QString digits = CrmMatch::fromJson(m_matches.at(index)).cnpjDigits;
    if (digits.isEmpty()) {
        notices().toast(QStringLiteral("Empresa sem CNPJ."));
        return;
    }
    setCnpj(digits);
    setMatches({});
    startLookup();
}

void CustomerRegisterScreen::consultar()
{
    if (!isShown() || busy()) return;
    startLookup();
}

void CustomerRegisterScreen::startLookup()
{
    const QString digits = asciiDigits(m_cnpj);
    // A CNPJ is 14 digits: a longer one is a typing slip, not a company.
    if (digits.size() != 14) {
        notices().toast(QStringLiteral("CNPJ inválido (14 dígitos)."));
        return;
    }
    setWarning(cnpjCheckDigitsMatch(digits) ? QString()
                                            : QStringLiteral("Dígitos verificadores do CNPJ não conferem."));
    run(lookup(digits));
}

QCoro::Task<> CustomerRegisterScreen::lookup(QString digits)
{
    m_detail.reset();
    m_detailCnpj.clear();
    emit detailChanged();
    // The client shown belonged to the previous company.
    m_clientId.reset();
    m_clientName.reset();
    m_existing = false;
    emit clientChanged();
    const bool answered =
        co_await m_lookups.load([this, &digits] { return m_api.crmCnpjDetalhe(m_agent, digits, m_campaign); },
                                [this, &digits](const Json &result) {
                                    m_detail = CrmCompany::fromAnswer(result);
                                    if (!m_detail) {
                                        m_actions.setError(QStringLiteral("CNPJ não encontrado na Receita."));
                                        return;
                                    }
                                    m_detailCnpj = digits;
                                    // The field shows the company the card shows, whatever was
                                    // typed meanwhile.
                                    if (asciiDigits(m_cnpj) != digits) setCnpj(digits);
                                    emit detailChanged();
                                });
    if (!answered || !m_detail) co_return;
    const std::optional<QString> email = f("email");
    if (!email) co_return;
    co_await checkEmail(*email, m_lookups.sequence());
}

QCoro::Task<> CustomerRegisterScreen::checkEmail(QString email, int lookup)
{
    const auto alive = this->alive();
    CrmClient client;
    try {
        client = CrmClient::fromEmailCheck(co_await m_api.crmEmailCheck(m_agent, email, m_campaign));
    } catch (const std::exception &) {
        co_return; // the card still offers the registration
    }
    // An answer for an earlier company must not attach its client to the one shown now.
    if (!alive || lookup != m_lookups.sequence() || client.kind != CrmClient::Kind::Existing) co_return;
    m_clientId = client.id;
    m_clientName = client.name;
    m_existing = true;
    if (client.adminBase) m_adminBase = client.adminBase;
    emit clientChanged();
}

void CustomerRegisterScreen::cadastrar()
{
    if (!isShown() || busy() || !m_detail) return;
    // The company looked up, not whatever the field holds since.
    std::optional<QString> email = f("email");
    std::optional<QString> phone = f("telefone") ? f("telefone") : m_phone;
    m_actions.start([this, digits = m_detailCnpj, email = std::move(email),
                     phone = std::move(phone)] { return registerClient(digits, email, phone); },
                    QStringLiteral("Falha ao cadastrar: "));
}

QCoro::Task<> CustomerRegisterScreen::registerClient(QString digits, std::optional<QString> email,
                                                     std::optional<QString> phone)
{
    const auto alive = this->alive();
    const int lookup = m_lookups.sequence();
    CrmClient client;
    try {
        client = CrmClient::fromRegistration(
            co_await m_api.crmCadastrar(m_agent, digits, m_callId, m_campaign, email, phone));
    } catch (const std::exception &) {
        if (alive && lookup != m_lookups.sequence()) co_return; // another company is on show now
        throw;
    }
    // A lookup started meanwhile shows another company now.
    if (!alive || lookup != m_lookups.sequence()) co_return;
    if (client.kind == CrmClient::Kind::Registered) {
        m_clientId = client.id;
        m_clientName = client.name;
        if (client.adminBase) m_adminBase = client.adminBase;
        emit clientChanged();
        notices().toast(QStringLiteral("Cliente #") + client.idText +
                        QStringLiteral(" cadastrado no WHMCS e vinculado à chamada."));
        co_return;
    }
    if (client.kind == CrmClient::Kind::Existing) {
        m_clientId = client.id;
        m_existing = true;
        if (client.adminBase) m_adminBase = client.adminBase;
        emit clientChanged();
        notices().toast(QStringLiteral("Já existe cliente #") + client.idText +
                        QStringLiteral(" para este email."));
        co_return;
    }
    m_actions.setError(QStringLiteral("Falha ao cadastrar: ") + client.failure);
}

void CustomerRegisterScreen::enviarEmail()
{
    if (!isShown() || busy() || !m_clientId) return;
    m_actions.start([this] { return sendEmail(); }, QStringLiteral("Falha no email: "),
                    ActionRunner::Report::Notice);
}

QCoro::Task<> CustomerRegisterScreen::sendEmail()
{
    const auto alive = this->alive();
    if (m_templates.isEmpty()) {
        QStringList fetched = co_await m_api.crmTemplates(m_agent, m_campaign);
        if (!alive) co_return;
        m_templates = std::move(fetched);
    }
    if (m_templates.isEmpty()) {
        notices().toast(QStringLiteral("Sem templates de email no WHMCS."));
        co_return;
    }
    const QStringList names = m_templates;
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Enviar email rápido")},
                       {QStringLiteral("options"), names},
                       {QStringLiteral("glyph"), QStringLiteral("\ue0e1")}};
    const QVariant answer = co_await dialogs().ask(QStringLiteral("choose"), std::move(params));
    bool ok = false;
    const int index = answer.toInt(&ok);
    if (!alive || !answer.isValid() || !ok || index < 0 || index >= names.size() || !m_clientId) co_return;
    const QString name = names.at(index);
    const qint64 clientId = *m_clientId;
    const Json result = co_await m_api.crmSendEmail(m_agent, clientId, name, m_campaign);
    if (!alive) co_return;
    if (crmOk(result))
        notices().toast(QStringLiteral("Email \"") + name + QStringLiteral("\" enviado ao cliente."));
    else
        notices().toast(QStringLiteral("Falha ao enviar: ") + crmError(result));
}

void CustomerRegisterScreen::abrirWhmcs()
{
    const std::optional<QString> link = clientLink();
    if (!isShown() || !link) return;
    if (!desktop().openInBrowser(*link)) notices().toast(QStringLiteral("Não consegui abrir o link."));
}

void CustomerRegisterScreen::setMatches(QList<Json> matches)
{
    if (matches.isEmpty() && m_matches.isEmpty()) return;
    m_matches = std::move(matches);
    emit matchesChanged();
}

void CustomerRegisterScreen::setWarning(const QString &text)
{
    if (text == m_cnpjWarning) return;
    m_cnpjWarning = text;
    emit errorChanged();
}
