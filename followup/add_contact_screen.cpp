/*
 * Reads the agent's campaigns, keeps which one is selected, and sends the typed phone and name to
 * it as a new contact. show sets the list and the selection together, so m_selected is either -1
 * or an index into m_campaigns. add checks the fields and hands copies to send, which closes the
 * screen once the request succeeds.
 */
#include "add_contact_screen.h"

#include "notices.h"
#include "phone_number.h"

AddContactScreen::AddContactScreen(NorviApi &api, QString agent, std::optional<QString> phone,
                                   std::optional<QString> contactName, std::optional<qint64> callId,
                                   const CallWatch *watch)
    : m_api(api), m_agent(std::move(agent)), m_phone(phone.value_or(QString())),
      m_name(contactName.value_or(QString())), m_followed(callId, phone, watch, this)
{
    m_action.alsoTell(m_loader);
}

QVariantList AddContactScreen::campaignList() const
{
    QVariantList list;
    for (const IdName &campaign : m_campaigns)
        list.append(
            QVariantMap{{QStringLiteral("id"), campaign.id}, {QStringLiteral("name"), campaign.name}});
    return list;
}

void AddContactScreen::select(int index)
{
    // -1 is refused as well, so once a campaign is selected only a new list can take the selection
    // away.
    if (index < 0 || index >= m_campaigns.size() || index == m_selected) return;
    m_selected = index;
    emit selectionChanged();
}

std::optional<qint64> AddContactScreen::selectedCampaign() const
{
    if (m_selected < 0 || m_selected >= m_campaigns.size()) return std::nullopt;
    return m_campaigns.at(m_selected).id;
}

void AddContactScreen::setPhone(const QString &phone)
{
    if (phone == m_phone) return;
    m_phone = phone;
    emit fieldsChanged();
}

void AddContactScreen::setName(const QString &name)
{
    if (name == m_name) return;
    m_name = name;
    emit fieldsChanged();
}

QCoro::Task<> AddContactScreen::load()
{
    co_await m_loader.load([this] { return m_api.getMyCampaigns(m_agent); },
                           [this](const QList<IdName> &campaigns) { show(campaigns); });
}

void AddContactScreen::show(const QList<IdName> &campaigns)
{
    m_campaigns = campaigns;
    // The first campaign is preselected; an empty list gives -1, which selectedCampaign turns into
    // none and add refuses.
    m_selected = campaigns.isEmpty() ? -1 : 0;
    if (campaigns.isEmpty())
        m_action.setError(QStringLiteral("Voce nao participa de nenhuma campanha (fila)."));
    emit campaignsChanged();
    // Told even when the index stays 0, since another campaign may now stand there.
    emit selectionChanged();
}

void AddContactScreen::add()
{
    // A page leaving the window may still be clicked: nothing is sent for it.
    if (!isShown() || m_action.isBusy() || m_loader.isLoading()) return;
    // One problem is told per click, in this order: empty phone, no campaign, invalid number.
    const QString typed = m_phone.trimmed();
    if (typed.isEmpty()) {
        m_action.setError(QStringLiteral("Informe o telefone."));
        return;
    }
    const std::optional<qint64> campaign = selectedCampaign();
    if (!campaign) {
        m_action.setError(QStringLiteral("Selecione a campanha."));
        return;
    }
    const std::optional<QString> phone = normalizedPhone(typed);
    if (!phone) {
        m_action.setError(InvalidPhoneNumber::message());
        return;
    }
    const QString name = m_name.trimmed();
    const qint64 id = *campaign;
    const QString number = *phone;
    // Captured by value, so edits made in the fields while the request runs do not reach it.
    m_action.start([this, id, name, number] { return send(id, name, number); },
                   QStringLiteral("Falha ao adicionar: "));
}

QCoro::Task<> AddContactScreen::send(qint64 campaignId, QString name, QString phone)
{
    const auto alive = this->alive();
    // An exception here skips the toast and leave, so the screen stays open with its fields for
    // another try.
    co_await m_api.addCampaignContact(campaignId, name, phone);
    if (!alive) co_return;
    notices().toast(QStringLiteral("Contato adicionado a campanha!"));
    leave(true);
}
