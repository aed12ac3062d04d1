// The campaign's call script in a panel beside the console, the window widened while it is open.
// Opening it asks which campaign when no call names one; a reopened panel ignores an earlier load.
#pragma once

#include "load_tracker.h"
#include "models.h"
#include "norvi_api.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QSize>
#include <functional>
#include <optional>

class CallScript : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the console")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool hasText READ hasText NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    static constexpr QSize kWindow{860, 720};
    // Asks the agent for a campaign; none when dismissed or there is none.
    using CampaignPicker = std::function<QCoro::Task<std::optional<IdName>>()>;

    CallScript(NorviApi &api, QObject *parent, CampaignPicker pick);

    // Closes an open panel; else opens it for the call's campaign (`campaignId`, titled `title`),
    // or for the campaign the agent picks when the call names none.
    QCoro::Task<> toggle(std::optional<qint64> campaignId, std::optional<QString> title);
    QCoro::Task<> load(qint64 campaignId);
    // Closes the panel and gives the window back its size.
    Q_INVOKABLE void close();

    bool isOpen() const { return m_open; }
    bool loading() const { return m_open && m_reads.isLoading(); }
    // The script, or why it could not be read.
    QString text() const;
    bool hasText() const { return !text().trimmed().isEmpty(); }
    QString title() const { return m_title.value_or(QString()); }

signals:
    void changed();

private:
    NorviApi &m_api;
    CampaignPicker m_pick;
    bool m_open = false;
    LoadTracker m_reads{QStringLiteral("Falha ao carregar o script: "), this};
    QString m_text;
    std::optional<QString> m_title;
    bool m_picking = false;
};
