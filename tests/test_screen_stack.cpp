// The screen stack: a screen replaces or closes itself and what is above it, the dialogs a
// screen opened close with it, and a departed screen stays in memory until its last
// operation has ended.
#include "dialogs.h"
#include "notices.h"
#include "screen_stack.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A screen whose one operation waits until the test releases it, then reads its own state.
class Waiter : public Screen
{
    Q_OBJECT

public:
    explicit Waiter(QString name = {}) : m_name(std::move(name)) {}
    QString page() const override { return QStringLiteral("Waiter"); }
    const QString &name() const { return m_name; }

    // Each call starts its own operation through run(): two calls leave two coroutines suspended
    // on the same signal, and runningOperations() then gives 2.
    void startWaiting() { run(waitThenTouch()); }
    void askSomething() { run(askAndRemember()); }
    void replaceBy(Screen *next) { replaceWith(next); }
    void closeWith(const QVariant &result) { leave(result); }

    int resumed = 0;
    int *resumedCount = nullptr; // counted outside, read after the screen went
    // A valid value to start from: a dismissed question stores an invalid QVariant here, so "not
    // answered yet" and "dismissed" can be told apart.
    QVariant lastAnswer{QStringLiteral("unset")};

signals:
    void release();

private:
    QCoro::Task<> waitThenTouch()
    {
        // One emission of release() resumes all the operations suspended here at that moment.
        co_await qCoro(this, &Waiter::release);
        ++resumed; // reads and writes the screen after it may have left
        if (resumedCount) ++*resumedCount;
        m_name += QStringLiteral("!");
    }
    QCoro::Task<> askAndRemember()
    {
        QString kind = QStringLiteral("confirm");
        QVariantMap params;
        const QVariant answer = co_await dialogs().ask(std::move(kind), std::move(params));
        // Runs for a dismissed dialog too, so it may write to a screen that has already left the
        // stack; the screen must still be in memory then.
        lastAnswer = answer;
    }

    QString m_name;
};

// The push is answered when the screen closes, long after this function first returns to its
// caller, so result must point to something that lives until then.
QCoro::Task<> pushAndKeep(ScreenStack *stack, Screen *screen, QVariant *result)
{
    *result = co_await stack->push(screen);
}

// Asked outside any screen, so the dialog has no owner and no departure closes it.
QCoro::Task<> askAppWide(Dialogs *dialogs)
{
    QString kind = QStringLiteral("confirm");
    QVariantMap params;
    co_await dialogs->ask(std::move(kind), std::move(params));
}

// Lists bottom to top. The cast is unchecked: it holds because these tests put nothing but Waiters
// on the stack.
QStringList names(const ScreenStack &stack)
{
    QStringList list;
    for (int i = 0; i < stack.depth(); ++i)
        list.append(static_cast<Waiter *>(stack.at(i))->name());
    return list;
}

} // namespace

class TestScreenStack : public QObject
{
    Q_OBJECT

private slots:
    // The column "from" is an index counted from the bottom of a, b, c. With 1, b and c go and the
    // new screen takes index 1, which leaves a, new.
    void replaceTakesTheScreenAndEverythingAboveIt_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("the bottom") << 0 << QStringList{"new"};
        QTest::newRow("the middle") << 1 << QStringList{"a", "new"};
        QTest::newRow("the top") << 2 << QStringList{"a", "b", "new"};
    }
    void replaceTakesTheScreenAndEverythingAboveIt()
    {
        QFETCH(int, from);
        QFETCH(QStringList, left);
        StackFixture f;
        auto *a = new Waiter("a");
        auto *b = new Waiter("b");
        auto *c = new Waiter("c");
        f.stack.open(a);
        f.stack.open(b);
        f.stack.open(c);
        const QList<Waiter *> all{a, b, c};
        QSignalSpy replaced(&f.stack, &ScreenStack::replaced);

        all[from]->replaceBy(new Waiter("new"));
        QCOMPARE(names(f.stack), left);
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced[0][0].toInt(), from);
        // The screens that left can still be read through their raw pointers, as deletion waits
        // for the delete delay. With from = 1, a is shown while b and c are not.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(all[i]->isShown(), i < from);
    }

    void aDepartedScreenNavigatesNowhere()
    {
        StackFixture f;
        auto *a = new Waiter("a");
        auto *b = new Waiter("b");
        f.stack.open(a);
        f.stack.open(b);
        a->replaceBy(new Waiter("c"));
        QPointer<Waiter> late(new Waiter("late"));
        b->replaceBy(late); // b left with a
        QCOMPARE(names(f.stack), QStringList{"c"});
        // The stack refused the screen but still took ownership: it is gone when replaceBy()
        // returns, without a wait.
        QVERIFY(late.isNull());
        b->closeWith(1);
        QCOMPARE(names(f.stack), QStringList{"c"});
    }

    void closeTakesTheScreensAboveAndAnswersThePush()
    {
        StackFixture f;
        auto *a = new Waiter("a");
        f.stack.open(a);
        auto *b = new Waiter("b");
        QVariant bResult{QStringLiteral("unset")};
        // b is on the stack as soon as this returns, though its push is still unanswered; c
        // therefore opens above it and goes with it.
        auto pending = pushAndKeep(&f.stack, b, &bResult);
        f.stack.open(new Waiter("c"));
        QSignalSpy poppedTo(&f.stack, &ScreenStack::poppedTo);
        b->closeWith(42);
        QCOMPARE(names(f.stack), QStringList{"a"});
        QCOMPARE(poppedTo.size(), 1);
        QCOMPARE(poppedTo[0][0].toInt(), 0);
        // The stack has changed by the time closeWith() returns, but the coroutine behind the push
        // may resume later, from the event loop.
        QVERIFY(waitUntil([&] { return bResult == QVariant(42); }));
        a->closeWith(1); // the bottom never closes
        QCOMPARE(f.stack.depth(), 1);
    }

    void dialogsCloseWithTheScreenThatOpenedThem()
    {
        StackFixture f;
        auto *a = new Waiter("a");
        auto *b = new Waiter("b");
        f.stack.open(a);
        f.stack.open(b);
        a->askSomething();
        b->askSomething();
        auto app = askAppWide(&f.dialogs);
        QCOMPARE(f.dialogs.count(), 3);

        b->closeWith({});
        QVERIFY(waitUntil([&] { return f.dialogs.count() == 2; }));
        // b has left and is read through a raw pointer, so its answer has to come before the
        // delete delay ends.
        QVERIFY(waitUntil([&] { return !b->lastAnswer.isValid(); })); // dismissed
        QCOMPARE(a->lastAnswer, QVariant(QStringLiteral("unset")));

        a->replaceBy(new Waiter("c"));
        QVERIFY(waitUntil([&] { return f.dialogs.count() == 1; }));
        QVERIFY(waitUntil([&] { return !a->lastAnswer.isValid(); }));
        QVERIFY(f.dialogs.top()->owner() == nullptr); // the app-wide one stays
        // No screen's departure would end this question, so the test dismisses it itself.
        f.dialogs.dismissTop();
    }

    void aDepartedScreenLivesUntilItsOperationsEnd()
    {
        StackFixture f;
        QPointer<Waiter> a(new Waiter("a"));
        f.stack.open(a);
        a->startWaiting();
        a->startWaiting();
        QCOMPARE(a->runningOperations(), 2);
        // Lives outside the screen because it is compared after the screen was deleted.
        int resumed = 0;
        a->resumedCount = &resumed;
        f.stack.resetTo(new Waiter("b"));
        QVERIFY(!a->isShown());

        // Ends once the delay has passed, or early if the screen is gone, so that the next check
        // fails cleanly instead of reading a null pointer.
        QVERIFY(waitUntil([&] { return !a || a->deletionDue(); }));
        QVERIFY(!a.isNull()); // both operations still wait
        emit a->release();
        QVERIFY(waitUntil([&] { return a.isNull(); }));
        QCOMPARE(resumed, 2); // both resumed on the departed screen, then it went
    }

    void anIdleDepartedScreenGoesAfterTheDelay()
    {
        StackFixture f;
        QPointer<Waiter> a(new Waiter("a"));
        f.stack.open(a);
        a->startWaiting();
        emit a->release(); // done before it leaves
        f.stack.resetTo(new Waiter("b"));
        // Half the delay is too early for the deletion; three times the delay then leaves room for
        // a slow machine.
        QTest::qWait(ScreenStack::kDeleteDelayMs / 2);
        QVERIFY(!a.isNull()); // the page's exit transition may still read it
        QVERIFY(waitUntil([&] { return a.isNull(); }, ScreenStack::kDeleteDelayMs * 3));
    }
};

QTEST_MAIN(TestScreenStack)
#include "test_screen_stack.moc"
