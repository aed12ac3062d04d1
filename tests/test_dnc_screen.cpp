// The do-not-call screen over real HTTP (fake backend): which entries it shows, what a block and
// an unblock send, the confirmation, the local filter and every failure text.
#include "admin_fixture.h"
#include "dnc_screen.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// The list and the block request use this path; an unblock appends the entry's id, so removing
// entry 1 is a DELETE on kPath + "/1".
const QByteArray kPath = "/norvi-api/dnc";

// Seven entries of which five are shown. Status "I" (id 2) and the unknown "bloqueado" (id 7) are
// hidden, while lower-case "a" and a missing status count as blocked. The id "3" sent as text
// still allows removal; the missing id and the id "x" do not. A caller_id sent as a JSON number is
// shown as text.
const char *kMixed = R"({"data":[
    {"id":1,"caller_id":"5511999998888","date_income":"2026-01-05 10:12:00","status":"A"},
    {"id":2,"caller_id":"5511000000002","date_income":"2026-01-06","status":"I"},
    {"id":"3","caller_id":"5511000000003","status":"a"},
    {"id":4,"caller_id":"(11) 3333-4444","date_income":"2026-02-11"},
    {"caller_id":"5511000000005","status":"A"},
    {"id":"x","caller_id":5511000000006,"status":"A"},
    {"id":7,"caller_id":"5511000000007","status":"bloqueado"}]})";

// Adds to the admin fixture the one screen under test. A test scripts the backend first, then
// calls start(), because opening the screen already sends the list request.
struct DncFixture : AdminFixture
{
    // Null until start() has run, and idle() and rows() dereference it, so neither may be called
    // earlier.
    DncScreen *screen = nullptr;

    // Returns once the first load has ended, well or badly. Both arguments go on to the screen as
    // they are: the phone prefills the number field and the call id travels with a block.
    DncScreen *start(std::optional<QString> phone = std::nullopt, std::optional<qint64> callId = std::nullopt)
    {
        screen = open(new DncScreen(api, phone, callId));
        // The result is not checked here, so a load that never ends shows up in the test's own
        // comparisons.
        waitUntil([&] { return !screen->loader()->isLoading(); });
        return screen;
    }
    // Waits for the list load as well as the action, since a block or unblock that succeeds is
    // followed by a reload. False means one of them was still running at the timeout.
    bool idle()
    {
        return waitUntil([&] { return !screen->loader()->isLoading() && !screen->action()->isBusy(); });
    }

    // "number|date|removable" per row shown.
    QStringList rows() const
    {
        // Read through the model's roles, so what is compared is what a view would get. A missing
        // date leaves an empty middle part, as in "5511000000003||x".
        QStringList rows;
        DncListModel *model = screen->entries();
        for (int i = 0; i < model->rowCount(); ++i) {
            const QModelIndex index = model->index(i);
            rows.append(model->data(index, DncListModel::CallerIdRole).toString() + u'|' +
                        model->data(index, DncListModel::DateIncomeRole).toString() + u'|' +
                        (model->data(index, DncListModel::RemovableRole).toBool() ? "x" : "-"));
        }
        return rows;
    }
};

} // namespace

// Lets failuresAreTold_data() use ScriptedAnswer as a column type. The macro specialises a Qt
// template, so it stands at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(ScriptedAnswer)

class TestDncScreen : public QObject
{
    Q_OBJECT

private slots:
    // The rows keep the backend's order: nothing is sorted by date or number, and the hidden
    // entries simply drop out.
    void showsTheBlockedEntriesInOrder()
    {
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, kMixed));
        DncScreen *s = x.start();
        QCOMPARE(s->loader()->error(), QString());
        QCOMPARE(x.rows(),
                 (QStringList{"5511999998888|2026-01-05 10:12:00|x", "5511000000003||x",
                              "(11) 3333-4444|2026-02-11|x", "5511000000005||-", "5511000000006||-"}));
        QCOMPARE(s->entries()->blockedCount(), 5);
    }

    // An empty list has two texts: one when nothing is blocked at all, another when entries are
    // blocked but the filter hides them. An answer with no "data" key counts as the first case.
    void emptyTexts_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        QTest::newRow("no data") << QByteArray(R"({"ok":true})") << ""
                                 << "Nenhum numero bloqueado.";
        QTest::newRow("all inactive")
            << QByteArray(R"({"data":[{"id":1,"caller_id":"1","status":"I"}]})") << ""
            << "Nenhum numero bloqueado.";
        // The entry has no status and so counts as blocked; "123" has no 9, so only the filter
        // empties the list.
        QTest::newRow("filtered out") << QByteArray(R"({"data":[{"id":1,"caller_id":"123"}]})") << "9"
                                      << "Nenhum numero encontrado.";
    }
    void emptyTexts()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, filter);
        QFETCH(QString, text);
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, answer));
        DncScreen *s = x.start();
        s->setFilter(filter);
        QCOMPARE(s->entries()->rowCount(), 0);
        QCOMPARE(s->emptyText(), text);
    }

    void filterNarrowsLocally_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("blank") << "  "
                               << QStringList{"5511999998888", "5511000000003", "(11) 3333-4444",
                                              "5511000000005", "5511000000006"};
        QTest::newRow("digits") << "99999" << QStringList{"5511999998888"};
        QTest::newRow("typed with punctuation") << "3333-44" << QStringList{"(11) 3333-4444"};
        // "(11) 3333-4444" does not contain 113333 as written; it matches because its digits alone
        // read 1133334444.
        QTest::newRow("digits across punctuation") << "113333" << QStringList{"(11) 3333-4444"};
        // Only the digits of the filter count here: 11 occurs in each of the five numbers, though
        // just one is written with parentheses.
        QTest::newRow("area code in parentheses")
            << "(11)"
            << QStringList{"5511999998888", "5511000000003", "(11) 3333-4444", "5511000000005",
                           "5511000000006"};
        // A letter turns off the digit comparison. Were the x merely dropped, the remaining 11
        // would match all five rows.
        QTest::newRow("not a number") << "11 x" << QStringList{};
        QTest::newRow("nothing") << "777" << QStringList{};
    }
    void filterNarrowsLocally()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, numbers);
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, kMixed));
        DncScreen *s = x.start();
        s->setFilter(filter);
        QStringList shown;
        for (const QString &row : x.rows())
            shown.append(row.section(u'|', 0, 0));
        QCOMPARE(shown, numbers);
        QCOMPARE(x.backend.count("GET", kPath), 1); // never asks the backend
    }

    // Typed on, deleted back or replaced: the rows shown are always those of a fresh look over
    // the whole list, reached by removing and inserting rows (the rows that stay keep their
    // delegates); only a change scattered over many runs resets the view.
    void filterChangesRowsInPlace_data()
    {
        // The filters are applied one after another to the same screen, so each step starts from
        // the rows the previous one left.
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<bool>("reset"); // at the last step
        QTest::newRow("typed on") << QStringList{"5", "55", "551", "5511", "551190000001"} << false;
        QTest::newRow("one row left") << QStringList{"5511", "551190000016"} << false;
        QTest::newRow("deleted back") << QStringList{"551190000017", "55119000001", "5511900000"} << false;
        QTest::newRow("replaced") << QStringList{"0001", "0002"} << false;
        QTest::newRow("digits then text") << QStringList{"11 9000", "11 x"} << false;
        QTest::newRow("text then digits") << QStringList{"11 9", "11 90001"} << false;
        // 00017 also finds the punctuated "(11) 90001-7", whose digits are 11900017; the empty
        // filter then brings back all 180 rows.
        QTest::newRow("cleared") << QStringList{"00017", ""} << false;
        // Every other row goes: one reset instead of some seventy changes.
        QTest::newRow("scattered") << QStringList{"", "55118"} << true;
    }
    void filterChangesRowsInPlace()
    {
        QFETCH(QStringList, filters);
        QFETCH(bool, reset);
        // 200 numbers of two prefixes in turn, some punctuated; every tenth not blocked.
        Json list = Json::array();
        QStringList blocked;
        for (int i = 0; i < 200; ++i) {
            // The prefix alternates with i: 1 gives "5511800000001" and 12 gives "5511900000012".
            // When i % 7 is 3 the number is punctuated instead, so 3 gives "(11) 90000-3". This
            // alternation is what scatters the rows that "55118" removes.
            const QString number =
                i % 7 == 3 ? QStringLiteral("(11) 9%1-%2").arg(i / 10, 4, 10, QChar(u'0')).arg(i % 10)
                           : QStringLiteral("5511%1%2").arg(i % 2 ? 8 : 9).arg(i, 8, 10, QChar(u'0'));
            list.push_back(
                {{"id", i + 1}, {"caller_id", number.toStdString()}, {"status", i % 10 == 9 ? "I" : "A"}});
            // Keeps the same numbers the screen should show, in list order: 200 less the 20 with
            // status "I" makes the 180 checked below.
            if (i % 10 != 9) blocked.append(number);
        }
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::json({{"data", list}}));
        DncScreen *s = x.start();
        QCOMPARE(s->entries()->rowCount(), 180);
        // Follows the model's signals through each filter change and fails the test if the
        // announced removals and insertions do not fit the rows it then reports.
        QAbstractItemModelTester tester(s->entries(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(s->entries(), &QAbstractItemModel::modelReset);
        for (const QString &filter : filters) {
            // Cleared at each step, so the count after the loop belongs to the last filter alone.
            resets.clear();
            s->setFilter(filter);
            // A new model that has never held another filter gives the expected rows. It uses the
            // same matching code, so this checks the step from one filter to the next; which
            // numbers match is checked in filterNarrowsLocally().
            DncListModel probe;
            QList<DncEntry> entries;
            // Just the numbers are compared, so one id for all entries will do.
            for (const QString &number : blocked)
                entries.append(DncEntry{1, number, {}, QStringLiteral("A")});
            probe.setEntries(entries);
            probe.setFilter(filter);
            QStringList expected;
            for (int row = 0; row < probe.rowCount(); ++row)
                expected.append(probe.entryAt(row).callerId);
            QStringList shown;
            for (const QString &row : x.rows())
                shown.append(row.section(u'|', 0, 0));
            QCOMPARE(shown, expected);
        }
        QCOMPARE(resets.count(), reset ? 1 : 0);
    }

    // Without a phone the field starts empty.
    void theNumberFieldStartsWithTheCallsPhone()
    {
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, R"({"data":[]})"));
        QCOMPARE(x.start(QStringLiteral("11955550101"), 55)->number(), QString("11955550101"));
        DncFixture y;
        y.backend.on("GET", kPath, ScriptedAnswer::raw(200, R"({"data":[]})"));
        QCOMPARE(y.start()->number(), QString());
    }

    void blockSendsTheNormalisedNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("callId");
        QTest::addColumn<QByteArray>("body"); // empty: nothing sent
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("field"); // afterwards
        QTest::newRow("without a call")
            << " 5511999998888 " << QVariant() << QByteArray(R"({"number":"5511999998888"})")
            << "Numero bloqueado (Nao Perturbe)."
            << "5511999998888";
        QTest::newRow("with the call")
            << "5511999998888" << QVariant(55) << QByteArray(R"({"number":"5511999998888","call_id":55})")
            << "Numero bloqueado (Nao Perturbe)."
            << "5511999998888";
        // Spaces, parentheses and the hyphen go, the leading plus stays. The field is left with
        // the number as sent, not as typed.
        QTest::newRow("punctuation") << "+55 (11) 99999-8888" << QVariant()
                                     << QByteArray(R"({"number":"+5511999998888"})")
                                     << "Numero bloqueado (Nao Perturbe)."
                                     << "+5511999998888";
        // Input that is refused never reaches the backend, and the field keeps exactly what was
        // typed so that it can be corrected.
        QTest::newRow("blanks only") << "   " << QVariant() << QByteArray() << "Informe o numero."
                                     << "   ";
        // Letters are refused, not stripped: dropping the word would leave 1199992, a different
        // number.
        QTest::newRow("letters") << "11 9999 ramal 2" << QVariant() << QByteArray()
                                 << "Telefone invalido: use apenas numeros."
                                 << "11 9999 ramal 2";
    }
    void blockSendsTheNormalisedNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, callId);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        QFETCH(QString, field);
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, R"({"data":[]})"));
        x.backend.on("POST", kPath, ScriptedAnswer::json(Json::parse(R"({"ok":true})")));
        // An invalid QVariant stands for no call, and then the body has no call_id at all, not a
        // null one.
        DncScreen *s = x.start(std::nullopt,
                               callId.isValid() ? std::optional<qint64>(callId.toLongLong()) : std::nullopt);
        s->setNumber(typed);
        s->block();
        QVERIFY(x.idle());
        // Leaves time for a stray second notice or request to turn up before the counts are
        // compared.
        QTest::qWait(50);
        QCOMPARE(x.notices(), QStringList{notice});
        // With no POST recorded, value(0) gives a default request whose body is empty, which
        // matches the rows where nothing is sent.
        QCOMPARE(x.backend.requests("POST", kPath).value(0).body, body);
        // One GET from opening the screen, and a second when the block succeeded and the list was
        // loaded again.
        QCOMPARE(x.backend.count("GET", kPath), body.isEmpty() ? 1 : 2);
        QCOMPARE(s->number(), field);
    }

    // An invalid reply is a dialog closed without an answer and must count as a no; only an
    // explicit true sends the DELETE.
    void unblockAsksFirst_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("sent");
        QTest::newRow("declined") << QVariant(false) << false;
        QTest::newRow("dismissed") << QVariant() << false;
        QTest::newRow("confirmed") << QVariant(true) << true;
    }
    void unblockAsksFirst()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, sent);
        DncFixture x;
        // The fixture answers the confirmation with this value, so it is set before remove() asks.
        x.reply = reply;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, kMixed));
        x.backend.on("DELETE", kPath + "/1", ScriptedAnswer::json(Json::parse(R"({"ok":true})")));
        DncScreen *s = x.start();
        s->remove(1, QStringLiteral("5511999998888"));
        QVERIFY(x.idle());
        QTest::qWait(50);
        QCOMPARE(x.asked.size(), 1);
        QCOMPARE(x.asked[0].value("text").toString(),
                 QString("Desbloquear 5511999998888? O discador voltará a poder ligar para este número."));
        QCOMPARE(x.backend.count("DELETE", kPath + "/1"), sent ? 1 : 0);
        QCOMPARE(x.notices(), sent ? QStringList{"5511999998888 desbloqueado."} : QStringList{});
        QCOMPARE(x.backend.count("GET", kPath), sent ? 2 : 1);
    }

    // Id 0 stands for an entry without a usable id. The call ends before the confirmation, so
    // nothing is asked and the single request is the initial load.
    void anEntryWithoutIdCannotBeRemoved()
    {
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, kMixed));
        DncScreen *s = x.start();
        s->remove(0, QStringLiteral("5511000000005"));
        QVERIFY(!s->action()->isBusy());
        QTest::qWait(50);
        QVERIFY(x.asked.isEmpty());
        QCOMPARE(x.backend.requests().size(), 1);
    }

    // The texts are compared by their beginning, because the end of a connection or parsing
    // failure is not fixed here.
    void failuresAreTold_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<ScriptedAnswer>("failure");
        QTest::addColumn<QString>("told"); // the error (load) or the notice (actions), as it starts
        QTest::newRow("load refused") << QByteArray("GET") << AdminFixture::refused("Sem permissao.", 403)
                                      << "Falha ao carregar: Sem permissao.";
        QTest::newRow("load not a list of objects")
            << QByteArray("GET") << ScriptedAnswer::raw(200, R"({"data":[1]})") << "Falha ao carregar: ";
        QTest::newRow("load unreachable")
            << QByteArray("GET") << AdminFixture::dropped() << "Falha ao carregar: ";
        QTest::newRow("block refused")
            << QByteArray("POST") << AdminFixture::refused("Numero ja bloqueado.", 409)
            << "Falha ao bloquear: Numero ja bloqueado.";
        QTest::newRow("remove refused")
            << QByteArray("DELETE") << AdminFixture::refused("Nao encontrado.", 404)
            << "Falha ao remover: Nao encontrado.";
    }
    void failuresAreTold()
    {
        QFETCH(QByteArray, method);
        QFETCH(ScriptedAnswer, failure);
        QFETCH(QString, told);
        DncFixture x;
        x.reply = true;
        // The list fails only in the load cases. The block and remove cases need a good load
        // first, to show that the five rows survive the failure.
        x.backend.on("GET", kPath, method == "GET" ? failure : ScriptedAnswer::raw(200, kMixed));
        x.backend.on("POST", kPath, failure);
        x.backend.on("DELETE", kPath + "/1", failure);
        // The phone fills the number field; with an empty one block() would stop at its own check
        // and send nothing.
        DncScreen *s = x.start(QStringLiteral("5511999998888"));
        if (method == "POST") s->block();
        if (method == "DELETE") s->remove(1, QStringLiteral("5511999998888"));
        QVERIFY(x.idle());
        QTest::qWait(50);
        // A failed load is told in the loader's error, with no notice and no rows. A failed action
        // is told in one notice and leaves the loaded list alone.
        if (method == "GET") {
            QVERIFY2(s->loader()->error().startsWith(told), qPrintable(s->loader()->error()));
            QVERIFY(x.notices().isEmpty());
            QCOMPARE(s->entries()->rowCount(), 0);
        } else {
            QCOMPARE(x.notices().size(), 1);
            QVERIFY2(x.lastNotice().startsWith(told), qPrintable(x.lastNotice()));
            QCOMPARE(s->loader()->error(), QString());
            QCOMPARE(x.backend.count("GET", kPath), 1); // not reloaded
            QCOMPARE(s->entries()->rowCount(), 5);
        }
    }

    void oneChangeAtATime()
    {
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, kMixed));
        // The answer is held back until releaseHeld(), which keeps the action busy for as long as
        // the test needs.
        x.backend.on("POST", kPath, AdminFixture::held(ScriptedAnswer::json(Json::object())));
        DncScreen *s = x.start(QStringLiteral("5511999998888"));
        s->block();
        // Busy right after the call, before any event is processed, so a second click cannot slip
        // in between.
        QVERIFY(s->action()->isBusy());
        s->block();
        s->remove(1, QStringLiteral("5511999998888"));
        QVERIFY(waitUntil([&] { return x.backend.count("POST", kPath) == 1; }));
        QTest::qWait(100);
        // The load and one POST: the second block and the removal were dropped, not queued, and
        // the removal did not even ask.
        QCOMPARE(x.backend.requests().size(), 2);
        QVERIFY(x.asked.isEmpty());
        x.backend.releaseHeld();
        QVERIFY(x.idle());
    }

    void aScreenThatLeftTellsNothing()
    {
        DncFixture x;
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, kMixed));
        x.backend.on("POST", kPath, AdminFixture::held(ScriptedAnswer::json(Json::object())));
        DncScreen *s = x.start(QStringLiteral("5511999998888"));
        s->block();
        // The request must have reached the backend before the screen closes, so that its answer
        // arrives with the screen gone.
        QVERIFY(waitUntil([&] { return x.backend.count("POST", kPath) == 1; }));
        s->close();
        x.backend.releaseHeld();
        // A plain wait, because idle() would read the screen after it was closed.
        QTest::qWait(200);
        QVERIFY(x.notices().isEmpty());
        QCOMPARE(x.backend.count("GET", kPath), 1);
    }
};

QTEST_MAIN(TestDncScreen)
#include "test_dnc_screen.moc"
