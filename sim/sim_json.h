// The JSON shapes of the simulator's records, shared by the REST routes and the control endpoint.
#pragma once

#include "call_center.h"

// A call as the backend describes it to the console: ids, customer, campaign flags, extra fields.
Json callJson(const CallCenter &center, const SimCall &call);
Json agentStateJson(const CallCenter &center, const SimAgent &agent);
Json dispositionJson(const SimDisposition &disposition);
Json campaignJson(const SimCampaign &campaign, bool withScript);
Json idList(const QList<qint64> &ids);
inline std::string text(const QString &value)
{
    return value.toStdString();
}
