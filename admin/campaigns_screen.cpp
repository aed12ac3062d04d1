/*
 * Loads the agent's campaigns into a list and opens an editor for the one chosen. edit() pushes
 * the editor and waits until it closes; a result of true, given after a save, runs load() again so
 * the list shows what the backend now holds.
 */
#include "campaigns_screen.h"

#include "campaign_edit_screen.h"
#include "screen_stack.h"

CampaignsScreen::CampaignsScreen(NorviApi &api, QString agent)
    : m_api(api), m_agent(std::move(agent)),
      m_list(QStringLiteral("Nenhuma campanha."), QStringLiteral("Falha ao carregar: "), this, {"id", "name"})
{
    connect(&m_list, &LoadedList::refreshRequested, this, [this] { run(load()); });
}

QCoro::Task<> CampaignsScreen::load()
{
    // The fetch captures the API reference and a copy of the agent instead of this, so it reads no
    // member of the screen.
    NorviApi &api = m_api;
    const QString agent = m_agent;
    LoadedList::Fetch fetch = [&api, agent]() -> QCoro::Task<QVariantList> {
        const QList<IdName> campaigns = co_await api.getMyCampaigns(agent);
        QVariantList items;
        for (const IdName &campaign : campaigns)
            items.append(
                QVariantMap{{QStringLiteral("id"), campaign.id}, {QStringLiteral("name"), campaign.name}});
        co_return items;
    };
    co_await m_list.load(std::move(fetch));
}

void CampaignsScreen::open(qint64 id, const QString &name)
{
    run(edit(id, name));
}

QCoro::Task<> CampaignsScreen::edit(qint64 id, QString name)
{
    const auto alive = this->alive();
    Screen *editor = new CampaignEditScreen(m_api, id, std::move(name));
    const QVariant saved = co_await stack().push(editor);
    if (alive && saved.toBool()) co_await load();
}
