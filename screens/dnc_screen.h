// The call center's do-not-call list: the numbers the dialer must not call. The agent blocks a
// number (usually the customer on the line) or, after confirming, unblocks one. The list is
// always what the backend sent last; changes never edit it locally.
#pragma once

#include "dnc_list_model.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>

class DncScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(DncListModel *entries READ entries CONSTANT)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    DncScreen(NorviApi &api, std::optional<QString> phone, std::optional<qint64> callId);
    QString page() const override { return QStringLiteral("DncPage"); }

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    // What the body says instead of rows: nothing blocked, or nothing matching the filter.
    QString emptyText() const;
    DncListModel *entries() { return &m_entries; }
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    QString filter() const { return m_entries.filter(); }
    void setFilter(const QString &filter);

    void start();
    void entered() override { start(); }
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void block();
    Q_INVOKABLE void remove(qint64 id, const QString &number);
    Q_INVOKABLE void close() { leave(); }

    QCoro::Task<> load();

signals:
    void stateChanged();
    void numberChanged();
    void filterChanged();

private:
    QCoro::Task<> blockNumber(QString number);
    QCoro::Task<> removeEntry(qint64 id, QString number);
    void setBusy(bool busy);

    NorviApi &m_api;
    const std::optional<qint64> m_callId;
    DncListModel m_entries;
    bool m_started = false;
    bool m_loading = true;
    bool m_busy = false;
    QString m_error;
    QString m_number;
    int m_loadSequence = 0; // the newest load wins
};
