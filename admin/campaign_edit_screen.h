// One campaign's dialer settings and call script: running or stopped, retries, the daily time
// window, the period of dates and the script. Closes with true after a save.
#pragma once

#include "action_runner.h"
#include "campaign_settings.h"
#include "load_tracker.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>
#include <QDate>
#include <QTime>

class CampaignEditScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the campaign list")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(LoadTracker *loader READ loader CONSTANT)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY editableChanged)
    Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY formChanged)
    Q_PROPERTY(QString activeText READ activeText NOTIFY formChanged)
    Q_PROPERTY(QString retries READ retries WRITE setRetries NOTIFY formChanged)
    Q_PROPERTY(QString script READ script WRITE setScript NOTIFY formChanged)
    Q_PROPERTY(QString dailyStartText READ dailyStartText NOTIFY formChanged)
    Q_PROPERTY(QString dailyEndText READ dailyEndText NOTIFY formChanged)
    Q_PROPERTY(QString firstDateText READ firstDateText NOTIFY formChanged)
    Q_PROPERTY(QString lastDateText READ lastDateText NOTIFY formChanged)
    Q_PROPERTY(QString rangeProblem READ rangeProblem NOTIFY formChanged)

public:
    CampaignEditScreen(NorviApi &api, qint64 campaignId, QString name);
    QString page() const override { return QStringLiteral("CampaignEditPage"); }

    QString name() const { return m_name; }
    LoadTracker *loader() { return &m_loader; }
    // The save. Its red line above the button also tells a failed read.
    ActionRunner *action() { return &m_action; }
    // The campaign was read: only then can it be saved (an unread form would overwrite it).
    bool loaded() const { return m_loaded; }
    // Read and not being saved: the form's controls and its save follow this.
    bool editable() const { return m_loaded && !m_action.isBusy(); }
    bool active() const { return m_form.active; }
    void setActive(bool active);
    QString activeText() const;
    QString retries() const { return m_form.retries; }
    void setRetries(const QString &retries);
    QString script() const { return m_form.script; }
    void setScript(const QString &script);
    QString dailyStartText() const { return timeText(m_form.dailyStart); }
    QString dailyEndText() const { return timeText(m_form.dailyEnd); }
    QString firstDateText() const { return m_form.firstDate.value.value_or(QStringLiteral("-----–--")); }
    QString lastDateText() const { return m_form.lastDate.value.value_or(QStringLiteral("----------")); }
    // Why the window or the period cannot be saved (an end before its start); empty when fine.
    QString rangeProblem() const;

    // The body "Salvar alterações" sends, in the backend's key order.
    Json body() const { return m_form.body(); }

    void entered() override { run(load()); }
    // After a failed read: read again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void pickTime(bool start);
    Q_INVOKABLE void pickDate(bool start);
    Q_INVOKABLE void save();
    Q_INVOKABLE void close() { leave(); }

signals:
    void editableChanged();
    void formChanged();

private:
    static QString timeText(const CampaignSettings::Held<QTime> &held);
    QCoro::Task<> load();
    void show(const Json &campaign);
    QCoro::Task<> askTime(bool start);
    QCoro::Task<> askDate(bool start);
    QCoro::Task<> send(Json body);

    NorviApi &m_api;
    const qint64 m_campaignId;
    const QString m_name;
    LoadTracker m_loader{QStringLiteral("Falha ao carregar: "), this};
    ActionRunner m_action{this};
    bool m_loaded = false;
    CampaignSettings m_form;
};
