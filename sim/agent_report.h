// The agent's performance over a period of days, computed from what happened in this run.
#pragma once

#include "call_center.h"

#include <QDate>

Json agentReport(const CallCenter &center, const QString &agentNumber, QDate from, QDate to);
