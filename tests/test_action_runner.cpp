// The action runner: one action at a time, its failure told with the prefix where the page shows
// it, and nothing told once the screen left.
#include "action_runner.h"
#include "api_exception.h"
#include "gate.h"
#include "screen.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QTest>

namespace {

class PlainScreen : public Screen
{
    Q_OBJECT
public:
    QString page() const override { return QStringLiteral("PlainPage"); }
};

// Coroutine standing in for a real request. It counts itself in sent before it first suspends, so
// a refused start can be told from one that ran and is still waiting. Outcome 0 ends normally, 1
// throws ApiException and 2 throws NetworkError. It takes pointers, not references captured by the
// caller's lambda, because its frame lives on after that lambda has returned.
QCoro::Task<> finish(Gate *gate, int outcome, int *sent)
{
    ++*sent;
    co_await qCoro(gate, &Gate::opened);
    if (outcome == 1) throw ApiException(QStringLiteral("Telefone invalido."));
    if (outcome == 2) throw NetworkError(QStringLiteral("O servidor nao respondeu."));
}

// Asks the agent (until `question` opens), then sends (until `sent` opens).
QCoro::Task<> askThenSend(ActionRunner *runner, Gate *question, Gate *sent)
{
    {
        // The token lives for the inner block alone. While it exists the runner is running but not
        // busy; leaving the block drops it, and the runner counts as busy until sent opens.
        // Without the block the token would last to the end of the coroutine and the busy phase
        // would not be seen.
        const auto asking = runner->asking();
        co_await qCoro(question, &Gate::opened);
    }
    co_await qCoro(sent, &Gate::opened);
}

} // namespace

// Each test holds an action suspended at a Gate, checks the runner in that state, then opens the
// gate and waits for the outcome.
class TestActionRunner : public QObject
{
    Q_OBJECT

private slots:
    void failureIsToldWithItsPrefix_data()
    {
        QTest::addColumn<int>("outcome"); // 0 done, 1 backend refusal, 2 network failure
        QTest::addColumn<ActionRunner::Report>("report");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("notice");
        QTest::newRow("done") << 0 << ActionRunner::Report::Line << QString() << QString();
        QTest::newRow("refused on the line") << 1 << ActionRunner::Report::Line
                                             << QString("Falha ao agendar: Telefone invalido.") << QString();
        QTest::newRow("network on the line")
            << 2 << ActionRunner::Report::Line << QString("Falha ao agendar: O servidor nao respondeu.")
            << QString();
        QTest::newRow("refused as a notice") << 1 << ActionRunner::Report::Notice << QString()
                                             << QString("Falha ao agendar: Telefone invalido.");
    }
    void failureIsToldWithItsPrefix()
    {
        QFETCH(int, outcome);
        QFETCH(ActionRunner::Report, report);
        QFETCH(QString, line);
        QFETCH(QString, notice);
        StackFixture f;
        auto *screen = new PlainScreen;
        f.stack.open(screen);
        ActionRunner runner(screen);
        // An old failure is planted so that its clearing by start() can be seen.
        runner.setError(QStringLiteral("erro anterior"));
        Gate gate;
        int sent = 0;

        QVERIFY(runner.start([&] { return finish(&gate, outcome, &sent); },
                             QStringLiteral("Falha ao agendar: "), report));
        QVERIFY(runner.isBusy());
        QVERIFY2(runner.error().isEmpty(), "a new attempt clears the old failure");
        // A second press while the first waits sends nothing.
        QVERIFY(!runner.start([&] { return finish(&gate, 0, &sent); }, QStringLiteral("Falha ao agendar: "),
                              report));
        // A second finish() would have raised this to 2 before reaching its gate.
        QCOMPARE(sent, 1);
        QCOMPARE(screen->runningOperations(), 1);

        gate.open();
        QVERIFY(waitUntil([&] { return !runner.isBusy(); }));
        QCOMPARE(runner.error(), line);
        // value(0) gives an empty string when no notice was made, which is what the rows reported
        // on the line expect.
        QCOMPARE(f.notices.history().value(0), notice);
        QCOMPARE(screen->runningOperations(), 0);
    }

    void askingIsNotShownBusy()
    {
        StackFixture f;
        auto *screen = new PlainScreen;
        f.stack.open(screen);
        ActionRunner runner(screen);
        Gate question;
        Gate sent;
        QVERIFY(
            runner.start([&] { return askThenSend(&runner, &question, &sent); }, QStringLiteral("Falha: ")));
        // The question is up: no spinner, yet a second action does not start.
        QVERIFY(!runner.isBusy());
        // isRunning() covers the question as well as the sending, and it is what blocks a second
        // start; isBusy() covers the sending alone.
        QVERIFY(runner.isRunning());
        int others = 0;
        QVERIFY(!runner.start([&] { return finish(&sent, 0, &others); }, QStringLiteral("Falha: ")));
        QCOMPARE(others, 0);
        // Confirmed: busy from here until it is sent.
        question.open();
        QVERIFY(waitUntil([&] { return runner.isBusy(); }));
        sent.open();
        QVERIFY(waitUntil([&] { return !runner.isRunning(); }));
        QVERIFY(!runner.isBusy());
    }

    void nothingToldAfterTheScreenLeft()
    {
        StackFixture f;
        // A screen is opened underneath so that the one under test can be popped.
        f.stack.open(new PlainScreen);
        auto *screen = new PlainScreen;
        f.stack.open(screen);
        auto *runner = new ActionRunner(screen);
        Gate gate;
        int sent = 0;
        // Outcome 2 fails once the gate opens, and Report::Notice would leave that failure in the
        // notice history, which can still be read after the screen is gone.
        runner->start([&] { return finish(&gate, 2, &sent); }, QStringLiteral("Falha ao salvar: "),
                      ActionRunner::Report::Notice);
        // QPointer turns null when the screen is destroyed, so the checks below can ask about it
        // without touching freed memory.
        QPointer<PlainScreen> kept(screen);
        f.stack.pop();
        // Ends when the screen is either destroyed or marked for deletion; the next check accepts
        // only the second, since the suspended coroutine still needs it.
        QVERIFY(waitUntil([&] { return !kept || kept->deletionDue(); }));
        QVERIFY2(kept, "a screen with a suspended action stays in memory");
        gate.open();
        // The action has to finish before the deferred deletion goes through, so the history is
        // read after the failure has been thrown.
        QVERIFY(waitUntil([&] { return kept.isNull(); }));
        QVERIFY(f.notices.history().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestActionRunner)
#include "test_action_runner.moc"
