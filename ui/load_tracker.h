// Whether what a screen shows from the backend is being read, or could not be: the newest
// request wins, an older answer that arrives late is dropped, and so is any answer that arrives
// after the screen the tracker belongs to has left.
#pragma once

#include "api_exception.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

class LoadTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its screen")
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    // `errorPrefix` goes before any failure, a backend refusal's message included ("Falha ao carregar: ").
    explicit LoadTracker(QString errorPrefix, QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString error() const { return m_error; }
    // Requests started so far; each load takes the next number.
    int sequence() const { return m_sequence; }
    // The newest request is still waiting for its answer (a periodic read skips its tick then).
    bool isReading() const { return m_sequence > 0 && m_loading; }

    // Starts `fetch()` now, superseding any request still running. The answer goes to `apply`
    // before the loading ends, and only while it is the newest and the screen is still on the
    // stack; a failure is kept as the error.
    // True when this request's answer was applied. The screen runs it as one of its operations.
    template <typename Fetch, typename Apply> QCoro::Task<bool> load(Fetch fetch, Apply apply);

    // Forgets the request still running: its answer will be dropped, and nothing is loading.
    void drop();

    // The agent's "refresh": ignored while a request runs, else asks the screen to load again.
    Q_INVOKABLE void refresh();

signals:
    void stateChanged();
    void refreshRequested();

protected:
    // A failed newest request, before its error is shown (a list forgets its rows).
    virtual void failed() {}

private:
    // False once the screen this tracker belongs to (its nearest Screen parent) has left.
    bool onItsScreen() const;
    int begin();
    void finish(QString failure);

    QString m_errorPrefix;
    bool m_loading = true; // nothing read yet: the screen loads as it is entered
    QString m_error;
    int m_sequence = 0;
};

template <typename Fetch, typename Apply> QCoro::Task<bool> LoadTracker::load(Fetch fetch, Apply apply)
{
    QPointer self(this);
    const int mine = begin();
    // Copied: the tracker may be gone when the failure arrives.
    const QString prefix = m_errorPrefix;
    using Answer = typename decltype(fetch())::value_type;
    std::optional<Answer> answer;
    QString failure;
    try {
        auto request = fetch();
        answer = co_await request;
    } catch (const std::exception &e) {
        failure = prefixedFailure(e, prefix);
    }
    if (!self || mine != m_sequence || !onItsScreen()) co_return false;
    if (answer)
        apply(std::move(*answer));
    else
        failed();
    finish(std::move(failure));
    co_return answer.has_value();
}
