// Call information over real HTTP (fake backend): the list as read, adding, removing after the
// agent confirms, and every failure text.
#include "callinfo_screen.h"
#include "console_fixture.h"
#include "stack_fixture.h"

#include <QTest>

// Lets a test column hold a ScriptedAnswer, which addColumn and QFETCH handle by its meta type.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Answers are registered under the bare path; the query, such as ?call_id=55, shows up only in the
// recorded target. Removal appends the item's id.
const QByteArray kInfo = "/norvi-api/ccinfo";

// The text is pasted in unchecked as the value of "data", so a row can also pass something that is
// no list, such as {"id":1}.
ScriptedAnswer items(const char *data)
{
    return ScriptedAnswer::raw(200, QByteArray(R"({"ok":true,"data":)") + data + "}");
}

// One screen with its own backend per test. Members are initialised in the order they are
// declared: the configuration needs the backend's address and the api needs the configuration, so
// keep that order. Destruction runs backwards, so the stack fixture goes before the api that its
// screen uses.
struct CallInfo
{
    FakeBackend backend;
    TestConfig t{TestConfig::configured(backend.baseUrl())};
    NorviApi api{*t.config};
    StackFixture f;
    CallInfoScreen *screen = nullptr;
    QList<QVariantMap> asked;

    // Sets up a list with one removable item and success for adding and removing. A test replaces
    // an answer by calling on() again for the same method and path.
    explicit CallInfo(ScriptedAnswer list = items(R"([{"id":7,"campo":"Protocolo","valor":"A-1"}])"))
    {
        backend.on("GET", kInfo, list);
        backend.on("POST", kInfo, ScriptedAnswer::json(Json::object()));
        backend.on("DELETE", kInfo + "/7", ScriptedAnswer::json(Json::object()));
    }

    // Returns after the first load has ended, so tests start with one GET already counted. A
    // failed QVERIFY here marks the test as failed but leaves only this helper, not the calling
    // test.
    void open(std::optional<QString> phone = QStringLiteral("11955550101"))
    {
        f.stack.open(new Blank);
        screen = new CallInfoScreen(api, 55, std::move(phone));
        f.stack.open(screen);
        QVERIFY(waitUntil([&] { return !screen->list()->isLoading(); }));
    }

    // Every dialog answered with `answer`, its parameters kept.
    void answer(QVariant answer)
    {
        // The answer is captured by value because dialogs appear after this function has returned.
        f.dialogs.setScript([this, answer](DialogRequest *r) {
            asked.append(r->params());
            r->resolve(answer);
        });
    }

    // Flattens each item to "id|campo|valor|x", with "-" in the last place when it is not
    // removable. A missing key reads as an empty text.
    QStringList shown() const
    {
        QStringList rows;
        for (const QVariant &item : screen->list()->items()) {
            const QVariantMap m = item.toMap();
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(m.value("id").toString(), m.value("campo").toString(),
                             m.value("valor").toString(), m.value("removable").toBool() ? "x" : "-");
        }
        return rows;
    }
    // With no notices the index is -1, and value() then gives an empty text. Tests rely on this to
    // expect "" when nothing was announced.
    QString lastNotice() const { return f.notices.history().value(f.notices.history().size() - 1); }
};

} // namespace

// Each test scripts the backend's answers, drives the screen through its methods, waits for the
// work to end, and then compares the requests received with what the screen holds.
class TestCallInfoScreen : public QObject
{
    Q_OBJECT

private slots:
    void listAsRead_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QStringList>("rows");
        // The state travels as an int, so the enum needs no meta type of its own.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("error");
        // The id "7" given as text counts as 7. A missing, null or non-numeric id becomes 0, and
        // such an item is listed but not removable. Other scalar values turn into text: 12 to
        // "12", true to "true".
        QTest::newRow("items, some without a usable id")
            << items(R"([{"id":"7","campo":"Protocolo","valor":"A-1"},{"campo":"Origem","valor":"URA"},
                        {"id":"x","campo":"Obs"},{"id":9,"campo":12,"valor":true},{"id":null,"valor":"so valor"}])")
            << QStringList{"7|Protocolo|A-1|x", "0|Origem|URA|-", "0|Obs||-", "9|12|true|x", "0||so valor|-"}
            << int(LoadedList::State::Items) << "";
        // An answer without "data" is an empty list, not an error.
        QTest::newRow("no data") << ScriptedAnswer::raw(200, R"({"ok":true})") << QStringList()
                                 << int(LoadedList::State::Empty) << "";
        QTest::newRow("refused") << refused("Chamada 55 nao encontrada.") << QStringList()
                                 << int(LoadedList::State::Error)
                                 << "Falha ao carregar: Chamada 55 nao encontrada.";
        QTest::newRow("data not a list")
            << items(R"({"id":1})") << QStringList() << int(LoadedList::State::Error)
            << "Falha ao carregar: resposta do servidor em formato inesperado";
    }
    void listAsRead()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QStringList, rows);
        QFETCH(int, state);
        QFETCH(QString, error);
        CallInfo c(answer);
        c.open();
        QCOMPARE(c.backend.requests("GET", kInfo).value(0).target,
                 QByteArray("/norvi-api/ccinfo?call_id=55"));
        QCOMPARE(int(c.screen->list()->state()), state);
        QCOMPARE(c.shown(), rows);
        QCOMPARE(c.screen->list()->error(), error);
        // The text for an empty list is the same in every state, so it is checked for all rows.
        QCOMPARE(c.screen->list()->emptyText(), QString("Nenhuma informacao adicional."));
    }

    void phoneLine_data()
    {
        QTest::addColumn<QString>("phone"); // "-" for none
        QTest::addColumn<QString>("line");
        QTest::newRow("phone") << "11955550101"
                               << "Chamada: 11955550101";
        // An empty phone and an absent one look alike on the screen: no line at all.
        QTest::newRow("empty phone") << ""
                                     << "";
        QTest::newRow("no phone") << "-"
                                  << "";
    }
    void phoneLine()
    {
        QFETCH(QString, phone);
        QFETCH(QString, line);
        CallInfo c;
        c.open(phone == "-" ? std::nullopt : std::optional<QString>(phone));
        QCOMPARE(c.screen->phoneLine(), line);
        // The call is still named by its id when there is no phone to show.
        QCOMPARE(c.screen->followed()->actsOn().startsWith("Chamada 55"), true);
    }

    void addSendsAndReloads_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("trimmed") << "  Protocolo "
                                 << " B-2 "
                                 << QByteArray(R"({"call_id":55,"campo":"Protocolo","valor":"B-2"})");
        // Only the field name is required; a blank value is sent as "".
        QTest::newRow("empty value") << "Retornar"
                                     << "   "
                                     << QByteArray(R"({"call_id":55,"campo":"Retornar","valor":""})");
    }
    // The action stays busy through both the POST and the reload that follows. When it ends, two
    // GETs are counted, one from open() and one from the reload, and the list is no longer
    // loading.
    void addSendsAndReloads()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        QFETCH(QByteArray, body);
        CallInfo c;
        c.open();
        ScriptedAnswer slow = ScriptedAnswer::json(Json::object());
        // Holds the reply back so that the second add() meets an action that is still busy.
        slow.delayMs = 200;
        c.backend.on("POST", kInfo, slow);
        c.screen->setCampo(campo);
        c.screen->setValor(valor);
        c.screen->add();
        c.screen->add(); // twice quickly: one request
        QVERIFY(c.screen->action()->isBusy());
        QVERIFY(waitUntil([&] { return !c.screen->action()->isBusy(); }));
        const QList<RecordedRequest> posts = c.backend.requests("POST", kInfo);
        QCOMPARE(posts.size(), 1);
        // Compared byte for byte, so the order of the keys and call_id being a number are part of
        // the check.
        QCOMPARE(posts[0].body, body);
        QCOMPARE(c.backend.count("GET", kInfo), 2); // read again, and waited for
        QVERIFY(!c.screen->list()->isLoading());
        QCOMPARE(c.screen->campo(), QString());
        QCOMPARE(c.screen->valor(), QString());
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("notice"); // "" when only the prefix is known
        // A space and a tab trim to nothing, so the screen refuses on its own and no POST goes
        // out.
        QTest::newRow("blank field") << " \t" << ScriptedAnswer::json(Json::object()) << "Informe o campo.";
        QTest::newRow("refused") << "Protocolo" << refused("Campo muito longo.")
                                 << "Falha ao adicionar: Campo muito longo.";
        QTest::newRow("network") << "Protocolo" << dropped() << "";
    }
    void addRefusals()
    {
        QFETCH(QString, campo);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, notice);
        CallInfo c;
        c.open();
        c.backend.on("POST", kInfo, answer);
        c.screen->setCampo(campo);
        c.screen->setValor(QStringLiteral("B-2"));
        c.screen->add();
        // The notice is awaited first, because the action may not be busy at all when the field is
        // refused before sending.
        QVERIFY(waitUntil([&] { return !c.f.notices.history().isEmpty(); }));
        QVERIFY(waitUntil([&] { return !c.screen->action()->isBusy(); }));
        // The prefix "Falha ao adicionar: " is 20 characters long, so a size above 20 proves that
        // some reason follows it.
        if (notice.isEmpty())
            QVERIFY2(c.lastNotice().startsWith("Falha ao adicionar: ") && c.lastNotice().size() > 20,
                     qPrintable(c.lastNotice()));
        else
            QCOMPARE(c.lastNotice(), notice);
        QCOMPARE(c.backend.count("POST", kInfo), campo.trimmed().isEmpty() ? 0 : 1);
        // Still the single GET from open(): a failed add does not reload the list.
        QCOMPARE(c.backend.count("GET", kInfo), 1);
        QCOMPARE(c.screen->campo(), campo); // kept for another try
        QCOMPARE(c.screen->valor(), QString("B-2"));
    }

    // Removing asks first; "Cancelar" sends nothing, a refusal keeps the item.
    void removal_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<int>("deletes");
        QTest::addColumn<QString>("notice");
        QTest::newRow("confirmed") << true << ScriptedAnswer::json(Json::object()) << 1 << "";
        QTest::newRow("cancelled") << false << ScriptedAnswer::json(Json::object()) << 0 << "";
        QTest::newRow("refused") << true << refused("Informacao 7 nao encontrada.") << 1
                                 << "Falha ao remover: Informacao 7 nao encontrada.";
    }
    // The second item has no id and so counts as id 0. The list is expected to shrink only when
    // the removal was both confirmed and accepted.
    void removal()
    {
        QFETCH(bool, confirmed);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(int, deletes);
        QFETCH(QString, notice);
        CallInfo c(items(R"([{"id":7,"campo":"Protocolo","valor":"A-1"},{"campo":"Origem","valor":"URA"}])"));
        c.open();
        c.backend.on("DELETE", kInfo + "/7", answer);
        // Once removed, the backend no longer lists it.
        if (deletes && notice.isEmpty())
            c.backend.on("GET", kInfo, items(R"([{"campo":"Origem","valor":"URA"}])"));
        c.answer(confirmed);
        c.screen->remove(0); // an item without id cannot be removed
        c.screen->remove(7);
        QVERIFY(waitUntil([&] { return !c.screen->action()->isBusy(); }));
        // One dialog for two calls: remove(0) must not even ask.
        QCOMPARE(c.asked.size(), 1);
        QCOMPARE(c.asked[0].value("title").toString(), QString("Remover informação"));
        // The question names the item by its field, found through the id 7.
        QCOMPARE(c.asked[0].value("text").toString(), QString("Remover \"Protocolo\" desta chamada?"));
        QCOMPARE(c.asked[0].value("okLabel").toString(), QString("Remover"));
        QCOMPARE(c.backend.count("DELETE", kInfo + "/7"), deletes);
        // Every request that is not a GET must be the expected DELETE, which also catches one sent
        // to another item's path.
        QCOMPARE(c.backend.requests().size() - c.backend.count("GET", kInfo), deletes);
        // A successful removal says nothing; only a failure leaves a notice.
        QCOMPARE(c.lastNotice(), notice);
        const QStringList expected = deletes && notice.isEmpty()
                                         ? QStringList{"0|Origem|URA|-"}
                                         : QStringList{"7|Protocolo|A-1|x", "0|Origem|URA|-"};
        QCOMPARE(c.shown(), expected);
    }

    // A refresh while a slow load is on its way is ignored; a later load wins over an earlier
    // one that answers last.
    void newestLoadWins()
    {
        // GET 1 comes from open(), GET 2 from the slow refresh, GET 3 from the add. The second
        // refresh() must add none.
        CallInfo c;
        c.open();
        ScriptedAnswer slow = items(R"([{"id":1,"campo":"Antigo"}])");
        slow.delayMs = 600;
        c.backend.on("GET", kInfo, slow);
        c.screen->list()->refresh();
        QVERIFY(c.screen->list()->isLoading());
        c.screen->list()->refresh();
        // Gives an unwanted third request time to arrive. It also lets the slow one reach the
        // backend before its scripted answer is replaced below.
        QTest::qWait(100);
        QCOMPARE(c.backend.count("GET", kInfo), 2);
        // An add reloads behind the slow refresh; its answer is the one shown.
        c.backend.on("GET", kInfo, items(R"([{"id":2,"campo":"Novo"}])"));
        c.screen->setCampo(QStringLiteral("Novo"));
        c.screen->add();
        QVERIFY(
            waitUntil([&] { return c.backend.count("GET", kInfo) == 3 && !c.screen->action()->isBusy(); }));
        // Longer than the 600 ms delay, so the old answer has arrived by now and had its chance to
        // overwrite the newer list.
        QTest::qWait(800);
        QCOMPARE(c.shown(), QStringList{"2|Novo||x"});
    }
};

// The event loop of a QCoreApplication is enough for the HTTP replies and the waits.
QTEST_GUILESS_MAIN(TestCallInfoScreen)
#include "test_callinfo_screen.moc"
