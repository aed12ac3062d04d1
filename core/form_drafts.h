// Unsaved values of disposition forms, kept per call in the settings so that a restart or a
// crash does not lose what the agent typed. A draft is dropped once its form is saved.
#pragma once

#include "app_config.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

class FormDrafts
{
public:
    // The oldest drafts go first beyond this many.
    static constexpr int kMaxDrafts = 20;

    explicit FormDrafts(AppConfig &config) : m_config(config) {}

    // Replaces the draft of `callId` with `values` (field id to text), as the newest.
    QCoro::Task<> store(qint64 callId, QMap<qint64, QString> values);
    QCoro::Task<> drop(qint64 callId);
    // The draft of `callId`; empty when there is none or the store cannot be read.
    QCoro::Task<QMap<qint64, QString>> read(qint64 callId);

private:
    AppConfig &m_config;
};
