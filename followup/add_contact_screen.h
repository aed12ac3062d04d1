// Adds one phone number, with an optional name, as a new contact of one of the agent's campaigns
// so that the campaign's dialer calls it.
#pragma once

#include "action_runner.h"
#include "call_watch.h"
#include "followed_call.h"
#include "load_tracker.h"
#include "models.h"
#include "norvi_api.h"
#include "screen.h"

#include <QVariantList>
#include <optional>

class AddContactScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(LoadTracker *loader READ loader CONSTANT)
    Q_PROPERTY(QVariantList campaigns READ campaignList NOTIFY campaignsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)
    Q_PROPERTY(FollowedCall *followed READ followed CONSTANT)

public:
    // `phone` and `contactName` come from the console's current call (none without one); `callId`
    // only tells the page which call the prefilled data belong to.
    AddContactScreen(NorviApi &api, QString agent, std::optional<QString> phone,
                     std::optional<QString> contactName, std::optional<qint64> callId = std::nullopt,
                     const CallWatch *watch = nullptr);
    QString page() const override { return QStringLiteral("AddContactPage"); }
    void entered() override { run(load()); }

    LoadTracker *loader() { return &m_loader; }
    const QList<IdName> &campaigns() const { return m_campaigns; }
    QVariantList campaignList() const;
    int selectedIndex() const { return m_selected; }
    void select(int index);
    std::optional<qint64> selectedCampaign() const;
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    QString name() const { return m_name; }
    void setName(const QString &name);
    ActionRunner *action() { return &m_action; }
    FollowedCall *followed() { return &m_followed; }

    // "Adicionar a campanha"; ignored while a request runs.
    Q_INVOKABLE void add();
    Q_INVOKABLE void close() { leave(); }

signals:
    void campaignsChanged();
    void selectionChanged();
    void fieldsChanged();

private:
    QCoro::Task<> load();
    void show(const QList<IdName> &campaigns);
    QCoro::Task<> send(qint64 campaignId, QString name, QString phone);

    NorviApi &m_api;
    const QString m_agent;
    QList<IdName> m_campaigns;
    int m_selected = -1;
    QString m_phone;
    QString m_name;
    LoadTracker m_loader{QStringLiteral("Falha ao carregar campanhas: "), this};
    // Adding; its red line also tells a failed read of the campaigns.
    ActionRunner m_action{this};
    FollowedCall m_followed;
};
