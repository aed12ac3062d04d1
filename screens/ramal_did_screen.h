// The public number (DID) tied to one extension: calls from it go out with that caller ID and
// calls to it ring the extension. Shows what the backend reports, sets, replaces or removes it.
#pragma once

#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>

class RamalDidScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(QString extension READ extension CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasDid READ hasDid NOTIFY stateChanged)
    Q_PROPERTY(QString currentDid READ currentDidText NOTIFY stateChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY stateChanged)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)

public:
    RamalDidScreen(NorviApi &api, QString extension);
    QString page() const override { return QStringLiteral("RamalDidPage"); }

    // Whether the setting's "inbound" member says an inbound route exists: a true value, a
    // non-zero number, a text other than "", "0" or "false", a non-empty object or array.
    static bool inboundPresent(const Json &setting);
    // "outboundcid", else "did", as text; empty when neither is set.
    static QString didOf(const Json &setting);

    QString extension() const { return m_extension; }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    QString error() const { return m_error; }
    bool hasDid() const { return m_currentDid.has_value(); }
    QString currentDidText() const { return m_currentDid.value_or(QString()); }
    bool inboundOk() const { return m_inboundOk; }
    // "Sem DID configurado", or "DID atual: ..." with the inbound mark.
    QString statusLine() const;
    QString saveLabel() const;
    QString number() const { return m_number; }
    void setNumber(const QString &number);

    // Runs once, when the stack enters the screen (tests may call it sooner).
    void start();
    void entered() override { start(); }
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void save();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void close() { leave(); }

    QCoro::Task<> load();

signals:
    void stateChanged();
    void numberChanged();

private:
    QCoro::Task<> saveDid(QString digits);
    QCoro::Task<> clearDid();
    void setSaving(bool saving);
    void setError(const QString &error);

    NorviApi &m_api;
    const QString m_extension;
    bool m_started = false;
    bool m_loading = true;
    bool m_saving = false;
    QString m_error;
    std::optional<QString> m_currentDid;
    bool m_inboundOk = false;
    QString m_number;
    int m_loadSequence = 0; // the newest load wins
};
