// The call center's do-not-call list: the numbers the dialer must not call. The agent blocks a
// number (usually the customer on the line) or, after confirming, unblocks one. The list is
// always what the backend sent last; changes never edit it locally.
#pragma once

#include "action_runner.h"
#include "dnc_list_model.h"
#include "load_tracker.h"
#include "norvi_api.h"
#include "screen.h"

#include <QCoroTask>

class DncScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(LoadTracker *loader READ loader CONSTANT)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    Q_PROPERTY(DncListModel *entries READ entries CONSTANT)
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    DncScreen(NorviApi &api, std::optional<QString> phone, std::optional<qint64> callId);
    QString page() const override { return QStringLiteral("DncPage"); }

    LoadTracker *loader() { return &m_loader; }
    ActionRunner *action() { return &m_action; }
    // What the body says instead of rows: nothing blocked, or nothing matching the filter.
    QString emptyText() const;
    DncListModel *entries() { return &m_entries; }
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    QString filter() const { return m_entries.filter(); }
    void setFilter(const QString &filter);

    void entered() override { run(load()); }
    // Ignored while an action runs, and for an empty or unreadable number (a notice says why).
    Q_INVOKABLE void block();
    // Asks first; ignored while an action runs and for an entry without id.
    Q_INVOKABLE void remove(qint64 id, const QString &number);
    Q_INVOKABLE void close() { leave(); }

signals:
    void emptyTextChanged();
    void numberChanged();
    void filterChanged();

private:
    QCoro::Task<> load();
    QCoro::Task<> blockNumber(QString number);
    QCoro::Task<> removeEntry(qint64 id, QString number);

    NorviApi &m_api;
    const std::optional<qint64> m_callId;
    DncListModel m_entries;
    LoadTracker m_loader{QStringLiteral("Falha ao carregar: "), this};
    ActionRunner m_action{this};
    QString m_number;
};
