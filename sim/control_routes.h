// The control endpoint (/control/...): ring and end calls, log agents in and out, pause the
// engine's answers, make the backend slow or failing, and read back what the sim received.
// Test and demo equipment: served on loopback only, beside the REST API.
#pragma once

#include "backend_faults.h"
#include "call_center.h"
#include "eccp_engine.h"
#include "request_log.h"
#include "rest_router.h"

void addControlRoutes(RestRouter &router, CallCenter &center, EccpEngine &engine, RequestLog &log,
                      BackendFaults &faults);
