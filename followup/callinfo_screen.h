// Free-form information kept on one call: field/value pairs the agent reads, adds and removes.
#pragma once

#include "action_runner.h"
#include "call_info_item.h"
#include "call_watch.h"
#include "followed_call.h"
#include "loaded_list.h"
#include "norvi_api.h"
#include "screen.h"

#include <optional>

class CallInfoScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(LoadedList *list READ list CONSTANT)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)
    Q_PROPERTY(FollowedCall *followed READ followed CONSTANT)
    Q_PROPERTY(QString phoneLine READ phoneLine CONSTANT)
    Q_PROPERTY(QString campo READ campo WRITE setCampo NOTIFY fieldsChanged)
    Q_PROPERTY(QString valor READ valor WRITE setValor NOTIFY fieldsChanged)

public:
    CallInfoScreen(NorviApi &api, qint64 callId, std::optional<QString> phone,
                   const CallWatch *watch = nullptr);
    QString page() const override { return QStringLiteral("CallInfoPage"); }
    void entered() override { load(); }

    LoadedList *list() { return &m_list; }
    ActionRunner *action() { return &m_action; }
    FollowedCall *followed() { return &m_followed; }
    // "Chamada: " and the phone; empty without a phone.
    QString phoneLine() const;
    QString campo() const { return m_campo; }
    void setCampo(const QString &text);
    QString valor() const { return m_valor; }
    void setValor(const QString &text);

    // "Adicionar informacao"; ignored while an add or a removal runs.
    Q_INVOKABLE void add();
    // Asks first; ignored while busy and for an item without id.
    Q_INVOKABLE void remove(qint64 id);
    Q_INVOKABLE void close() { leave(); }

signals:
    void fieldsChanged();

private:
    void load();
    QCoro::Task<> reload();
    QCoro::Task<QVariantList> fetch();
    QCoro::Task<> send(QString campo, QString valor);
    QCoro::Task<> removeItem(CallInfoItem item);

    NorviApi &m_api;
    const qint64 m_callId;
    const std::optional<QString> m_phone;
    QString m_campo;
    QString m_valor;
    LoadedList m_list;
    ActionRunner m_action{this};
    FollowedCall m_followed;
};
