// The public number (DID) tied to one extension: calls from it go out with that caller ID and
// calls to it ring the extension. Shows what the backend reports, sets, replaces or removes it.
#pragma once

#include "action_runner.h"
#include "did_setting.h"
#include "load_tracker.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>

class RamalDidScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(QString extension READ extension CONSTANT)
    Q_PROPERTY(LoadTracker *loader READ loader CONSTANT)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)
    Q_PROPERTY(bool hasDid READ hasDid NOTIFY settingChanged)
    Q_PROPERTY(QString currentDid READ currentDidText NOTIFY settingChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY settingChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY settingChanged)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)

public:
    RamalDidScreen(NorviApi &api, QString extension);
    QString page() const override { return QStringLiteral("RamalDidPage"); }

    QString extension() const { return m_extension; }
    LoadTracker *loader() { return &m_loader; }
    // Saving or removing. Its red line under the field also tells a failed read.
    ActionRunner *action() { return &m_action; }
    bool hasDid() const { return m_currentDid.has_value(); }
    QString currentDidText() const { return m_currentDid.value_or(QString()); }
    bool inboundOk() const { return m_inboundOk; }
    // "Sem DID configurado", or "DID atual: ..." with the inbound mark.
    QString statusLine() const;
    QString saveLabel() const;
    QString number() const { return m_number; }
    void setNumber(const QString &number);

    void entered() override { run(load()); }
    // Both ignored while the setting is read or an action runs.
    Q_INVOKABLE void save();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void close() { leave(); }

signals:
    void settingChanged();
    void numberChanged();

private:
    QCoro::Task<> load();
    void show(const Json &setting);
    QCoro::Task<> saveDid(QString digits);
    QCoro::Task<> clearDid();

    NorviApi &m_api;
    const QString m_extension;
    LoadTracker m_loader{QStringLiteral("Falha ao carregar: "), this};
    ActionRunner m_action{this};
    std::optional<QString> m_currentDid;
    bool m_inboundOk = false;
    QString m_number;
};
