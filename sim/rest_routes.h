// The backend operations the console calls, by area. Handlers run on the main thread.
#pragma once

#include "call_center.h"
#include "rest_router.h"

void addSignInRoutes(RestRouter &router, CallCenter &center);
void addLiveRoutes(RestRouter &router, CallCenter &center);
void addCampaignRoutes(RestRouter &router, CallCenter &center);
void addFollowUpRoutes(RestRouter &router, CallCenter &center);
// POST /cclive/{agent} with the action "schedule": a callback kept in the "callbacks" collection.
RestAnswer scheduleCallback(CallCenter &center, const QString &agent, const Json &body);
void addAdminRoutes(RestRouter &router, CallCenter &center);
void addHistoryRoutes(RestRouter &router, CallCenter &center);
void addWhatsappRoutes(RestRouter &router, CallCenter &center);
// GET and POST /crm (company lookups, CRM clients, e-mail templates) and the CRM's admin page.
void addCrmRoutes(RestRouter &router, CallCenter &center);

// Every area above on one router: the backend the console talks to.
void addBackendRoutes(RestRouter &router, CallCenter &center);

// Reads "agent"-style members that the console may send as text or number.
QString memberText(const Json &object, const char *key);
