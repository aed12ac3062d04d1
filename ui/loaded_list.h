// A list a screen loads from the backend, as its page shows it: loading, a failure, nothing, or
// the items. The newest request wins: an older answer that arrives late is dropped.
#pragma once

#include "load_tracker.h"
#include "rows_model.h"

#include <QVariantList>
#include <functional>

class LoadedList : public LoadTracker
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    // The items drawn, under the roles named when the list is made.
    Q_PROPERTY(RowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    enum class State { Loading, Error, Empty, Items };
    Q_ENUM(State)

    using Fetch = std::function<QCoro::Task<QVariantList>()>;

    // `roles`: the names of each item's values a row shows; none: an item is one value.
    LoadedList(QString emptyText, QString errorPrefix, QObject *parent = nullptr,
               QList<QByteArray> roles = {});

    State state() const;
    QVariantList items() const { return m_rows.rows(); }
    RowsModel *rows() { return &m_rows; }
    QString emptyText() const { return m_emptyText; }

    // Starts a request now, superseding any still running (a filter changed). The screen runs
    // it as one of its operations: `run(list.load(...))`.
    QCoro::Task<> load(Fetch fetch);

protected:
    void failed() override { m_rows.setRows({}); }

private:
    QString m_emptyText;
    RowsModel m_rows;
};
