// The console's call panel: the current call, the customer's rows the agent copies from, the
// way to the customer details screen, and the text size chosen there.
#pragma once

#include "app_config.h"
#include "call_watch.h"
#include "models.h"
#include "rows_model.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <optional>

class CallPanel : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the console")
    Q_PROPERTY(bool hasCall READ hasCall NOTIFY changed)
    Q_PROPERTY(bool callHasId READ callHasId NOTIFY changed)
    Q_PROPERTY(RowsModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(QString detailsLabel READ detailsLabel NOTIFY changed)
    Q_PROPERTY(double textScale READ textScale NOTIFY textScaleChanged)

public:
    CallPanel(AppConfig &config, QObject *parent);

    // Whether the details screen has more to show than the panel's rows.
    static bool hasComplementary(const CurrentCall &call);

    // Every change of the current call goes through here.
    void setCall(std::optional<CurrentCall> call);
    // The text size as the configuration holds it.
    void readTextScale();

    Q_INVOKABLE void copy(const QString &label, const QString &value);
    // Asks the console for the customer details screen of the call on show.
    Q_INVOKABLE void openCustomerDetails();

    const std::optional<CurrentCall> &current() const { return m_call; }
    const CallWatch &watch() const { return m_watch; }
    bool hasCall() const { return m_call.has_value(); }
    bool callHasId() const { return m_call && m_call->callId; }
    QVariantList rows() const;
    RowsModel *rowsModel() { return &m_rows; }
    QString detailsLabel() const;
    QString announcement() const;
    double textScale() const { return m_textScale; }

signals:
    void changed();
    void textScaleChanged();
    // A new call reached the panel; the page announces it to assistive technology.
    void callArrived(const QString &announcement);
    // The agent asked for the customer details of `call`.
    void detailsRequested(const CurrentCall &call);

private:
    AppConfig &m_config;
    std::optional<CurrentCall> m_call;
    CallWatch m_watch;
    double m_textScale = 1.0;
    // rows(), as the page draws them.
    RowsModel m_rows{{"label", "value"}, this};
};
