// A list a screen loads from the backend, as its page shows it: loading, a failure, nothing, or
// the items. The newest request wins: an older answer that arrives late is dropped.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>

class LoadedList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY stateChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    enum class State { Loading, Error, Empty, Items };
    Q_ENUM(State)

    using Fetch = std::function<QCoro::Task<QVariantList>()>;

    // `errorPrefix` goes before any failure, a backend refusal's message included ("Falha ao carregar: ").
    LoadedList(QString emptyText, QString errorPrefix, QObject *parent = nullptr);

    State state() const { return m_state; }
    bool isLoading() const { return m_state == State::Loading; }
    QString error() const { return m_error; }
    QVariantList items() const { return m_items; }
    QString emptyText() const { return m_emptyText; }
    // Requests started so far; each load takes the next number.
    int sequence() const { return m_sequence; }

    // Starts a request now, superseding any still running (a filter changed). The screen runs
    // it as one of its operations: `run(list.load(...))`.
    QCoro::Task<> load(Fetch fetch);

    // The agent's "refresh": ignored while a request runs, else asks the screen to load again.
    Q_INVOKABLE void refresh();

signals:
    void stateChanged();
    void refreshRequested();

private:
    void settle(State state, QVariantList items, QString error);

    QString m_emptyText;
    QString m_errorPrefix;
    State m_state = State::Loading;
    QString m_error;
    QVariantList m_items;
    int m_sequence = 0;
};
