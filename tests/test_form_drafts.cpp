// Drafts of unsaved disposition forms, per call, in the settings store.
#include "form_drafts.h"
#include "settings_keys.h"
#include "test_support.h"

#include <QTest>

using Values = QMap<qint64, QString>;

// Each test works on a fresh settings store and awaits every task before the next, so the
// operations never overlap and their order is exact.
class TestFormDrafts : public QObject
{
    Q_OBJECT

private slots:
    void storedDraftsReadBackPerCall()
    {
        TestConfig t;
        FormDrafts drafts(*t.config);
        awaitTask(drafts.store(77, {{1, "retornar"}, {2, "Sim"}}));
        awaitTask(drafts.store(78, {{1, "outro"}}));
        QCOMPARE(awaitTask(drafts.read(77)), (Values{{1, "retornar"}, {2, "Sim"}}));
        // A call without a draft gives an empty map, not an error.
        QCOMPARE(awaitTask(drafts.read(79)), Values());
        // A newer draft of a call replaces the older one whole: a cleared field stays cleared.
        awaitTask(drafts.store(77, {{1, ""}}));
        QCOMPARE(awaitTask(drafts.read(77)), (Values{{1, ""}}));
        awaitTask(drafts.drop(77));
        QCOMPARE(awaitTask(drafts.read(77)), Values());
        QCOMPARE(awaitTask(drafts.read(78)), (Values{{1, "outro"}}));
        awaitTask(drafts.drop(1234)); // nothing to drop: nothing written
        // Four writes in all: three stores and the drop of call 77. Reading writes nothing.
        QCOMPARE(t.store->log.filter("write").size(), 4);
    }

    // Age is counted from the last store, not the first. With the store full, saving call 1 again
    // leaves call 2 as the oldest, so adding call 100 pushes out 2 and keeps 1 and 3.
    void theOldestDraftsGoFirst()
    {
        TestConfig t;
        FormDrafts drafts(*t.config);
        for (qint64 call = 1; call <= FormDrafts::kMaxDrafts; ++call)
            awaitTask(drafts.store(call, {{1, QString::number(call)}}));
        awaitTask(drafts.store(1, {{1, "de novo"}})); // call 1 becomes the newest
        awaitTask(drafts.store(100, {{1, "novo"}}));
        QCOMPARE(awaitTask(drafts.read(2)), Values()); // the oldest went
        QCOMPARE(awaitTask(drafts.read(1)), (Values{{1, "de novo"}}));
        QCOMPARE(awaitTask(drafts.read(3)), (Values{{1, "3"}}));
        QCOMPARE(awaitTask(drafts.read(100)), (Values{{1, "novo"}}));
    }

    void damagedStoreReadsAsNoDraft_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Values>("expected");
        QTest::newRow("not JSON") << "{\"77\": {" << Values();
        QTest::newRow("not an object") << "[1, 2]" << Values();
        QTest::newRow("values not an object") << R"({"77": {"values": "x"}})" << Values();
        // One bad entry does not spoil its neighbours: 5 and null are not text and "x" is not a
        // numeric id, so only field 1 is left.
        QTest::newRow("only text values with numeric ids")
            << R"({"77": {"values": {"1": "ok", "2": 5, "x": "no", "3": null}}})" << Values{{1, "ok"}};
    }
    void damagedStoreReadsAsNoDraft()
    {
        QFETCH(QString, stored);
        QFETCH(Values, expected);
        TestConfig t;
        // Writes the raw text past FormDrafts, straight under its settings key.
        awaitTask(t.config->writeValue(SettingsKey::formDrafts, stored));
        FormDrafts drafts(*t.config);
        QCOMPARE(awaitTask(drafts.read(77)), expected);
        // Storing over a damaged store starts it afresh.
        awaitTask(drafts.store(78, {{1, "a"}}));
        QCOMPARE(awaitTask(drafts.read(78)), (Values{{1, "a"}}));
    }

    // Store and drop report no failure to the caller even though nothing is written. Reading gives
    // no draft during the outage, and "a" afterwards, so neither the failed store of "b" nor the
    // failed drop touched the saved draft.
    void aFailingStoreLosesOnlyTheDraft()
    {
        TestConfig t;
        FormDrafts drafts(*t.config);
        awaitTask(drafts.store(77, {{1, "a"}}));
        t.store->failAll = true;
        QCOMPARE(failureOf(drafts.store(77, {{1, "b"}})), QString());
        QCOMPARE(failureOf(drafts.drop(77)), QString());
        QCOMPARE(awaitTask(drafts.read(77)), Values());
        t.store->failAll = false;
        QCOMPARE(awaitTask(drafts.read(77)), (Values{{1, "a"}}));
    }
};

// Needs no window, so it runs on a core application without the GUI.
QTEST_GUILESS_MAIN(TestFormDrafts)
#include "test_form_drafts.moc"
