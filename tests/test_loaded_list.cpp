// The loaded list's states, and the newest request winning over a late older answer.
#include "api_exception.h"
#include "gate.h"
#include "loaded_list.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

namespace {
// The gate is passed by pointer and must outlive the suspended coroutine, while the items are
// taken by value and live in its frame. Only an opening that comes after the co_await resumes it,
// so a test has to start the load before it opens the gate.
QCoro::Task<QVariantList> answerWhenOpened(Gate *gate, QVariantList items)
{
    co_await qCoro(gate, &Gate::opened);
    co_return items;
}

// Throws after the suspension, so the exception is stored in the task and reaches whoever awaits
// it, as a refusal from the backend would.
QCoro::Task<QVariantList> refuseWhenOpened(Gate *gate, QString message)
{
    co_await qCoro(gate, &Gate::opened);
    throw ApiException(message);
}

// Gives a plain int instead of a list, for the LoadTracker test, where the caller applies the
// answer itself.
QCoro::Task<int> numberWhenOpened(Gate *gate, int number)
{
    co_await qCoro(gate, &Gate::opened);
    co_return number;
}

// Same path as refuseWhenOpened but with the other exception type; the "network" row expects this
// text unchanged after the list's prefix.
QCoro::Task<QVariantList> failWhenOpened(Gate *gate)
{
    co_await qCoro(gate, &Gate::opened);
    throw NetworkError(QStringLiteral("O servidor demorou demais para responder."));
}

// The lambda is not a coroutine itself: it hands the gate's address and a copy of the items to
// one. The suspended coroutine therefore does not depend on the lambda object, only on the gate.
// Nothing runs until the list calls the fetch.
LoadedList::Fetch answer(Gate &gate, QVariantList items)
{
    return [&gate, items] { return answerWhenOpened(&gate, items); };
}
} // namespace

// Each test holds its answers back with gates, so it decides in which order they arrive and can
// look at the state in between. A load runs as far as its gate at once; after open(), QTRY_VERIFY
// turns the event loop until the task is ready. Gates are declared before the tasks that wait on
// them, so they are destroyed later.
class TestLoadedList : public QObject
{
    Q_OBJECT

private slots:
    // A reload changes only what differs: rows kept at both ends keep their delegates, rows in
    // between are updated in place, and only the difference in length is removed or inserted.
    void reloadChangesOnlyWhatDiffers_data()
    {
        // The changes column is the log of model signals in the order they came, joined with
        // spaces; an empty text means that no signal came at all.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("changes");
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("same") << abc << abc << "";
        QTest::newRow("first load") << QStringList{} << QStringList{"a", "b"} << "inserted 0-1";
        // Nothing matches at the front, but a, b and c all match from the end, so only row 0 is
        // new.
        QTest::newRow("new on top") << abc << QStringList{"n", "a", "b", "c"} << "inserted 0-0";
        QTest::newRow("one gone") << abc << QStringList{"a", "c"} << "removed 1-1";
        QTest::newRow("one edited") << abc << QStringList{"a", "B", "c"} << "changed 1-1";
        // a and c are kept at the ends. Between them b stands against x, y, z: row 1 is updated in
        // place to x, and the two extra rows go in at 2-3.
        QTest::newRow("edited and longer")
            << abc << QStringList{"a", "x", "y", "z", "c"} << "changed 1-1 inserted 2-3";
        // No row is common, so the one row both lists have room for is updated, and the other two
        // are removed.
        QTest::newRow("all different, shorter") << abc << QStringList{"x"} << "changed 0-0 removed 1-2";
        QTest::newRow("emptied") << abc << QStringList{} << "removed 0-2";
        // The front match already uses up both rows of the shorter list. The end match must not
        // count them again, which leaves exactly row 2 to remove.
        QTest::newRow("repeated rows")
            << QStringList{"a", "a", "a"} << QStringList{"a", "a"} << "removed 2-2";
    }
    void reloadChangesOnlyWhatDiffers()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, changes);
        RowsModel model;
        // Filled before the tester and the handlers are attached, so the log holds only what the
        // second setRows does.
        model.setRows(QVariant(before).toList());
        // Checks the model's consistency around every change signal and reports a broken rule as a
        // failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList seen;
        // Builds one handler for each signal. Only the pointer what is captured, which is enough
        // because string literals live as long as the program.
        const auto note = [&seen](const char *what) {
            return [&seen, what](const QModelIndex &, int first, int last) {
                seen.append(QStringLiteral("%1 %2-%3").arg(what).arg(first).arg(last));
            };
        };
        connect(&model, &QAbstractItemModel::rowsRemoved, this, note("removed"));
        connect(&model, &QAbstractItemModel::rowsInserted, this, note("inserted"));
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [&seen](const QModelIndex &from, const QModelIndex &to) {
                    seen.append(QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row()));
                });
        // No row expects "reset", so replacing the whole model at once fails even when the final
        // rows are right.
        connect(&model, &QAbstractItemModel::modelReset, this, [&seen] { seen.append("reset"); });
        QSignalSpy counts(&model, &RowsModel::countChanged);

        model.setRows(QVariant(after).toList());
        QCOMPARE(seen.join(u' '), changes);
        // One signal for a new length however many steps it took: 3 rows to 1 both updates and
        // removes, yet counts once. An edit that keeps the length gives none.
        QCOMPARE(counts.count(), before.size() == after.size() ? 0 : 1);
        // The log proves only which rows were touched, so the contents are read back through the
        // model as well.
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.data(model.index(row), Qt::UserRole).toString());
        QCOMPARE(shown, after);
    }

    void answerDecidesTheState_data()
    {
        QTest::addColumn<int>("outcome"); // 0 items, 1 none, 2 backend refusal, 3 network failure
        QTest::addColumn<LoadedList::State>("state");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        // The expected errors are the prefix given to the constructor followed by the exception's
        // own text.
        QTest::newRow("items") << 0 << LoadedList::State::Items << 2 << QString();
        QTest::newRow("nothing") << 1 << LoadedList::State::Empty << 0 << QString();
        QTest::newRow("refused") << 2 << LoadedList::State::Error << 0
                                 << QString("Falha ao carregar: Sem permissao.");
        QTest::newRow("network") << 3 << LoadedList::State::Error << 0
                                 << QString("Falha ao carregar: O servidor demorou demais para responder.");
    }
    void answerDecidesTheState()
    {
        QFETCH(int, outcome);
        QFETCH(LoadedList::State, state);
        QFETCH(int, count);
        QFETCH(QString, error);
        LoadedList list("Nenhum registro.", "Falha ao carregar: ");
        Gate gate;
        LoadedList::Fetch fetch;
        // Exactly one of the four applies for outcomes 0 to 3; a new outcome needs its own line
        // here, or the fetch stays empty.
        if (outcome == 0) fetch = answer(gate, {"a", "b"});
        if (outcome == 1) fetch = answer(gate, {});
        if (outcome == 2)
            fetch = [&gate] { return refuseWhenOpened(&gate, QStringLiteral("Sem permissao.")); };
        if (outcome == 3) fetch = [&gate] { return failWhenOpened(&gate); };

        QCoro::Task<> loading = list.load(fetch);
        // Checked before the gate opens and without the event loop running, so load itself must
        // set the state before it returns.
        QCOMPARE(list.state(), LoadedList::State::Loading);
        QVERIFY(list.isLoading());
        gate.open();
        QTRY_VERIFY(loading.isReady());
        QCOMPARE(list.state(), state);
        QCOMPARE(list.items().size(), count);
        QCOMPARE(list.error(), error);
        QVERIFY(!list.isLoading());
    }

    void olderAnswerArrivingLateIsDropped()
    {
        LoadedList list("Nenhum registro.", "Falha ao carregar: ");
        Gate older, newer;
        QCoro::Task<> first = list.load(answer(older, {"antigo"}));
        QCoro::Task<> second = list.load(answer(newer, {"novo", "novo 2"}));
        newer.open();
        QTRY_VERIFY(second.isReady());
        QCOMPARE(list.items(), QVariantList({"novo", "novo 2"}));

        // The older request still has to finish, so its task becomes ready, but its answer must
        // leave rows and state alone.
        older.open();
        QTRY_VERIFY(first.isReady());
        QCOMPARE(list.state(), LoadedList::State::Items);
        QCOMPARE(list.items(), QVariantList({"novo", "novo 2"}));
        // Two loads leave the sequence at 2; the dropped answer does not move it.
        QCOMPARE(list.sequence(), 2);
    }

    // The opposite order to the test above: the older answer comes while the newer one is still
    // awaited, so it may neither show its rows nor end the loading.
    void olderAnswerCannotEndTheNewerLoading()
    {
        LoadedList list("Nenhum registro.", "Falha ao carregar: ");
        Gate older, newer;
        QCoro::Task<> first = list.load(answer(older, {"antigo"}));
        QCoro::Task<> second = list.load(answer(newer, {"novo"}));
        older.open();
        QTRY_VERIFY(first.isReady());
        QVERIFY(list.isLoading());
        QVERIFY(list.items().isEmpty());
        newer.open();
        QTRY_VERIFY(second.isReady());
        QCOMPARE(list.items(), QVariantList({"novo"}));
    }

    // refresh only emits a request and starts no load here. The same call gives no signal while
    // the answer is pending and one signal after it.
    void refreshIsIgnoredWhileLoading()
    {
        LoadedList list("Nenhum registro.", "Falha ao carregar: ");
        QSignalSpy asked(&list, &LoadedList::refreshRequested);
        Gate gate;
        QCoro::Task<> loading = list.load(answer(gate, {"a"}));
        list.refresh();
        QCOMPARE(asked.count(), 0);
        gate.open();
        QTRY_VERIFY(loading.isReady());
        list.refresh();
        QCOMPARE(asked.count(), 1);
    }

    void failureClearsOnTheNextLoad()
    {
        LoadedList list("Nenhum registro.", "Falha ao carregar: ");
        Gate failing, working;
        QCoro::Task<> first = list.load([&failing] { return failWhenOpened(&failing); });
        failing.open();
        QTRY_VERIFY(first.isReady());
        QCOMPARE(list.state(), LoadedList::State::Error);
        QCoro::Task<> second = list.load(answer(working, {"a"}));
        // The old error goes as soon as the new load starts, not when its answer comes; the gate
        // is still closed here.
        QCOMPARE(list.error(), QString());
        QCOMPARE(list.state(), LoadedList::State::Loading);
        working.open();
        QTRY_VERIFY(second.isReady());
        QCOMPARE(list.state(), LoadedList::State::Items);
    }

    // Rows survive the waiting but not the failure: they are cleared when the error state is set,
    // so an error is not shown over old rows.
    void aFailedReloadForgetsTheRows()
    {
        LoadedList list("Nenhum registro.", "Falha ao carregar: ");
        Gate working, failing;
        QCoro::Task<> first = list.load(answer(working, {"a"}));
        working.open();
        QTRY_VERIFY(first.isReady());
        QCoro::Task<> second = list.load([&failing] { return failWhenOpened(&failing); });
        QCOMPARE(list.items(), QVariantList({"a"})); // kept while loading
        failing.open();
        QTRY_VERIFY(second.isReady());
        QCOMPARE(list.state(), LoadedList::State::Error);
        QVERIFY(list.items().isEmpty());
    }

    // A screen's own answer type: applied before the loading ends, only for the newest request,
    // and never once the tracker is gone.
    void typedAnswersGoToTheNewestOnly()
    {
        // On the heap so that it can be deleted further down while a request is still waiting.
        auto *tracker = new LoadTracker("Falha ao carregar: ");
        QList<int> applied;
        bool loadingWhenApplied = false;
        // Reads tracker when called, so it may run only while the tracker lives; the last part of
        // the test depends on it not being called after the delete.
        const auto apply = [&](int number) {
            applied.append(number);
            loadingWhenApplied = tracker->isLoading();
        };
        Gate older, newer, late;
        QCoro::Task<bool> first = tracker->load([&older] { return numberWhenOpened(&older, 1); }, apply);
        QCoro::Task<bool> second = tracker->load([&newer] { return numberWhenOpened(&newer, 2); }, apply);
        // The newer answer arrives first and applies 2; the 1 that follows belongs to a replaced
        // request and must not be appended.
        newer.open();
        older.open();
        QTRY_VERIFY(first.isReady() && second.isReady());
        QCOMPARE(applied, QList<int>{2});
        // The answer is applied while the tracker still counts as loading, so whoever reacts to
        // the end of loading finds the data in place.
        QVERIFY(loadingWhenApplied);
        QVERIFY(!tracker->isLoading());

        QCoro::Task<bool> third = tracker->load([&late] { return numberWhenOpened(&late, 3); }, apply);
        // The third coroutine is still suspended at its gate. It must resume and finish without
        // its tracker, and 3 must not be applied.
        delete tracker;
        late.open();
        QTRY_VERIFY(third.isReady());
        QCOMPARE(applied, QList<int>{2});
    }
};

// Supplies main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLoadedList)
#include "test_loaded_list.moc"
