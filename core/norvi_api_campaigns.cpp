// Backend operations on the agent's campaigns: the list behind the campaign choice and one
// campaign's record (its call script).
#include "norvi_api.h"

QCoro::Task<QList<Json>> NorviApi::getMyCampaignsFull(QString agent)
{
    // Kept non-const so that the loop below can move the objects out. The agent is encoded because
    // it is a query value.
    Json list = listPayload(co_await get(QStringLiteral("/mycampaigns?agent=") +
                                         QString::fromLatin1(QUrl::toPercentEncoding(agent))),
                            "campaigns");
    QList<Json> campaigns;
    campaigns.reserve(qsizetype(list.size()));
    // Each object is moved, which spares a deep copy of whole campaigns; `list` holds only emptied
    // values afterwards and must not be read again.
    for (Json &campaign : list)
        campaigns.append(std::move(campaign));
    co_return campaigns;
}

QCoro::Task<QList<IdName>> NorviApi::getMyCampaigns(QString agent)
{
    // Goes through the full list, so both calls give the same campaigns in the same order. Each
    // use costs a request of its own; nothing is cached.
    const QList<Json> full = co_await getMyCampaignsFull(std::move(agent));
    QList<IdName> campaigns;
    for (const Json &campaign : full)
        campaigns.append(IdName::fromJson(campaign));
    co_return campaigns;
}

QCoro::Task<Json> NorviApi::getCampaign(qint64 campaignId)
{
    const Json answer = co_await get(QStringLiteral("/campaigns/") + QString::number(campaignId));
    co_return objectPayload(answer);
}

QCoro::Task<> NorviApi::updateCampaign(qint64 campaignId, Json body)
{
    // The members of `body` are forwarded unchecked, so the caller decides which fields of the
    // campaign are touched.
    co_await put(QStringLiteral("/campaigns/") + QString::number(campaignId), std::move(body));
}
