// Everything known about the current call's customer, in large copyable text whose size the
// agent chooses (kept as the dash scale).
#pragma once

#include "app_config.h"
#include "models.h"
#include "rows_model.h"
#include "screen.h"

#include <QVariant>

// Made for one call and never refreshed: a later call in the console does not change what is shown
// here.
class CustomerDetailsScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(RowsModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY scaleChanged)

public:
    // On the scale itself, not a percentage of it: one step up from 1.0 is 1.15, shown as 115%.
    static constexpr double kStep = 0.15;

    CustomerDetailsScreen(CurrentCall call, AppConfig &config);
    QString page() const override { return QStringLiteral("CustomerDetailsPage"); }

    QList<std::pair<QString, QString>> rows() const;
    QVariantList rowList() const;
    RowsModel *rowsModel() { return &m_rows; }
    double scale() const { return m_scale; }
    QString scaleText() const;

    Q_INVOKABLE void copy(const QString &label, const QString &value);
    Q_INVOKABLE void copyAll();
    Q_INVOKABLE void setScale(double value);
    // Near the smallest scale a press moves less than a step, or not at all, because setScale()
    // clamps the result.
    Q_INVOKABLE void smaller() { setScale(m_scale - kStep); }
    Q_INVOKABLE void larger() { setScale(m_scale + kStep); }
    Q_INVOKABLE void close();

signals:
    void scaleChanged();

private:
    QCoro::Task<> saveScale(double value);

    const CurrentCall m_call;
    AppConfig &m_config;
    double m_scale;
    // Filled once from m_call, which is const, so the rows property needs no change signal.
    RowsModel m_rows{{"label", "value"}, this};
};
