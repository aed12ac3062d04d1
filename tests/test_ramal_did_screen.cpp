// The extension's DID screen over real HTTP (fake backend): what it reads from the setting, what
// it sends, the confirmations and every failure text.
#include "admin_fixture.h"
#include "ramal_did_screen.h"

#include <QTest>

namespace {

// One path serves all three requests, told apart by method: GET reads the setting, POST sets it
// and DELETE removes it.
const QByteArray kPath = "/norvi-api/ramaldid";

ScriptedAnswer setting(const char *json)
{
    return ScriptedAnswer::json(Json::parse(json));
}

// Puts the screen under test on top of AdminFixture. A test scripts the backend first, because
// start() reads at once, and sets reply beforehand when a question is expected. It then acts on
// the screen, waits with idle() and compares the requests, the notices, the questions asked and
// the red line.
struct DidFixture : AdminFixture
{
    // Null until start() has run, and both idle() and told() go through it.
    RamalDidScreen *screen = nullptr;

    RamalDidScreen *start(const QString &extension = QStringLiteral("2001"))
    {
        screen = open(new RamalDidScreen(api, extension));
        // The result of the wait is not checked here; a first read that never ends shows up in the
        // comparisons of the test.
        waitUntil([&] { return !screen->loader()->isLoading(); });
        return screen;
    }
    // Both are looked at together because a successful change is followed by a new read: the
    // action being done does not mean the screen is.
    bool idle()
    {
        return waitUntil([&] { return !screen->loader()->isLoading() && !screen->action()->isBusy(); });
    }
    // The page's red line.
    QString told() const { return screen->action()->error(); }
};

} // namespace

// Lets a ScriptedAnswer travel in a QVariant, which a data column needs. The macro has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

class TestRamalDidScreen : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSetting_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::newRow("did only") << QByteArray(R"({"data":{"did":"3432112270"}})") << "DID atual: 3432112270"
                                  << "3432112270"
                                  << "Atualizar";
        // The two fields disagree on purpose, to show which one is taken when both are set.
        QTest::newRow("outboundcid wins")
            << QByteArray(R"({"data":{"outboundcid":"111","did":"222"}})") << "DID atual: 111"
            << "111"
            << "Atualizar";
        // A null counts as missing, so did is used, and a JSON number ends up as the same text a
        // quoted one would.
        QTest::newRow("outboundcid null")
            << QByteArray(R"({"data":{"outboundcid":null,"did":222}})") << "DID atual: 222"
            << "222"
            << "Atualizar";
        QTest::newRow("neither") << QByteArray(R"({"data":{"outboundcid":null}})") << "Sem DID configurado"
                                 << ""
                                 << "Configurar";
        // With no object under data, the fields are looked for at the top of the answer. The
        // inbound rows that have no data at all rely on this too.
        QTest::newRow("data null: the whole answer")
            << QByteArray(R"({"data":null,"did":"55"})") << "DID atual: 55"
            << "55"
            << "Atualizar";
        // From here on only inbound changes. An object, a list or a text with content, true and 1
        // all count as a route and add the second half of the status.
        QTest::newRow("inbound object") << QByteArray(R"({"data":{"did":"9","inbound":{"dest":"2001"}}})")
                                        << "DID atual: 9  ·  entrada OK"
                                        << "9"
                                        << "Atualizar";
        QTest::newRow("inbound true")
            << QByteArray(R"({"did":"9","inbound":true})") << "DID atual: 9  ·  entrada OK"
            << "9"
            << "Atualizar";
        QTest::newRow("inbound text")
            << QByteArray(R"({"did":"9","inbound":"from-did-9"})") << "DID atual: 9  ·  entrada OK"
            << "9"
            << "Atualizar";
        QTest::newRow("inbound 1") << QByteArray(R"({"did":"9","inbound":1})")
                                   << "DID atual: 9  ·  entrada OK"
                                   << "9"
                                   << "Atualizar";
        QTest::newRow("inbound list")
            << QByteArray(R"({"did":"9","inbound":[1]})") << "DID atual: 9  ·  entrada OK"
            << "9"
            << "Atualizar";
        // Values that say "no route" must not read as a route.
        QTest::newRow("inbound false") << QByteArray(R"({"did":"9","inbound":false})") << "DID atual: 9"
                                       << "9"
                                       << "Atualizar";
        QTest::newRow("inbound 0") << QByteArray(R"({"did":"9","inbound":0})") << "DID atual: 9"
                                   << "9"
                                   << "Atualizar";
        // Text with content is not enough: 0 and false in quotes mean the same as the bare values.
        QTest::newRow("inbound text 0") << QByteArray(R"({"did":"9","inbound":"0"})") << "DID atual: 9"
                                        << "9"
                                        << "Atualizar";
        QTest::newRow("inbound text false")
            << QByteArray(R"({"did":"9","inbound":"false"})") << "DID atual: 9"
            << "9"
            << "Atualizar";
        QTest::newRow("inbound empty text") << QByteArray(R"({"did":"9","inbound":""})") << "DID atual: 9"
                                            << "9"
                                            << "Atualizar";
        QTest::newRow("inbound empty object") << QByteArray(R"({"did":"9","inbound":{}})") << "DID atual: 9"
                                              << "9"
                                              << "Atualizar";
        QTest::newRow("inbound empty list") << QByteArray(R"({"did":"9","inbound":[]})") << "DID atual: 9"
                                            << "9"
                                            << "Atualizar";
        QTest::newRow("inbound null") << QByteArray(R"({"did":"9","inbound":null})") << "DID atual: 9"
                                      << "9"
                                      << "Atualizar";
    }
    void readsTheSetting()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        QFETCH(QString, field);
        QFETCH(QString, button);
        DidFixture x;
        // Sent as raw bytes, so the screen has to parse exactly what the row says.
        x.backend.on("GET", kPath, ScriptedAnswer::raw(200, answer));
        RamalDidScreen *s = x.start();
        QCOMPARE(x.told(), QString());
        QCOMPARE(s->statusLine(), status);
        QCOMPARE(s->number(), field);
        QCOMPARE(s->saveLabel(), button);
        // No column is needed for this: a DID is set exactly when the field is not empty.
        QCOMPARE(s->hasDid(), !field.isEmpty());
    }

    // The extension holds a blank, an ampersand and an equals sign. Left as they are, its
    // "&apply=0" would become a parameter of its own and compete with the real apply=1 of the
    // removal. Encoded as %20, %26 and %3D, they stay part of ext.
    void extensionIsEncodedInEveryQuery()
    {
        DidFixture x;
        x.backend.on("GET", kPath, setting(R"({"data":{"did":"9"}})"));
        x.backend.on("DELETE", kPath, setting(R"({"ok":true})"));
        // Removal asks first; without a yes no DELETE would go out to be looked at.
        x.reply = true;
        RamalDidScreen *s = x.start(QStringLiteral("20 01&apply=0"));
        s->clear();
        QVERIFY(x.idle());
        QCOMPARE(x.backend.requests("GET", kPath).value(0).target,
                 QByteArray("/norvi-api/ramaldid?ext=20%2001%26apply%3D0"));
        QCOMPARE(x.backend.requests("DELETE", kPath).value(0).target,
                 QByteArray("/norvi-api/ramaldid?ext=20%2001%26apply%3D0&apply=1"));
    }

    // The blanks, parentheses and hyphen typed here are dropped, so 3432112270 is what appears in
    // the body and the notice.
    void saveSendsTheDigitsAndReloads()
    {
        DidFixture x;
        x.backend.on("GET", kPath, setting(R"({"data":{}})"));
        x.backend.on("POST", kPath, setting(R"({"ok":true})"));
        RamalDidScreen *s = x.start();
        s->setNumber(QStringLiteral(" (34) 3211-2270 "));
        s->save();
        // The screen is busy as soon as save() returns, before the backend has answered.
        QVERIFY(s->action()->isBusy());
        QVERIFY(x.idle());
        QCOMPARE(x.backend.requests("POST", kPath).value(0).body,
                 QByteArray(R"({"ext":"2001","did":"3432112270","apply":1})"));
        QCOMPARE(x.notices(), QStringList{"DID 3432112270 vinculado ao ramal 2001."});
        // One read on opening and one after the save.
        QCOMPARE(x.backend.count("GET", kPath), 2);
        QVERIFY(x.asked.isEmpty()); // nothing to replace
        QCOMPARE(x.told(), QString());
    }

    void nothingIsSentWithoutDigits()
    {
        DidFixture x;
        x.backend.on("GET", kPath, setting(R"({"data":{}})"));
        RamalDidScreen *s = x.start();
        // Nothing is left once the other characters are dropped, so the text counts as empty
        // although it is not.
        s->setNumber(QStringLiteral(" - () abc "));
        s->save();
        QVERIFY(!s->action()->isBusy());
        QCOMPARE(x.lastNotice(), QString("Informe o número (DID)."));
        // Gives a request sent by mistake time to reach the backend; counted at once, it could be
        // missed.
        QTest::qWait(50);
        QCOMPARE(x.backend.count("POST", kPath), 0);
    }

    void replacingAnotherDidAsksFirst_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("sent");
        QTest::newRow("declined") << "3432110000" << QVariant(false) << true << false;
        // A dialog closed without an answer gives an invalid QVariant, which must count as a no.
        QTest::newRow("dismissed") << "3432110000" << QVariant() << true << false;
        QTest::newRow("accepted") << "3432110000" << QVariant(true) << true << true;
        // The numbers are compared by their digits, so this is the DID already set: nothing is
        // asked and the save is still sent.
        QTest::newRow("same number, formatted") << "(34) 3211-2270" << QVariant() << false << true;
    }
    void replacingAnotherDidAsksFirst()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, reply);
        QFETCH(bool, asks);
        QFETCH(bool, sent);
        DidFixture x;
        x.reply = reply;
        x.backend.on("GET", kPath, setting(R"({"data":{"outboundcid":"3432112270","inbound":{"x":1}}})"));
        x.backend.on("POST", kPath, setting(R"({"ok":true})"));
        RamalDidScreen *s = x.start();
        s->setNumber(typed);
        s->save();
        // A declined question must also leave the screen free, not just send nothing.
        QVERIFY(x.idle());
        QTest::qWait(50);
        QCOMPARE(x.asked.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(x.asked[0].value("title").toString(), QString("Substituir DID"));
            QCOMPARE(x.asked[0].value("text").toString(),
                     QString("Substituir o DID atual 3432112270 por 3432110000 no ramal 2001?"));
        }
        QCOMPARE(x.backend.count("POST", kPath), sent ? 1 : 0);
        // The notice tells of a change made, so a save that was not sent must give none.
        QCOMPARE(x.notices().isEmpty(), !sent);
    }

    void removalAsksAndClears_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("sent");
        QTest::newRow("Cancelar") << QVariant(false) << false;
        QTest::newRow("closed") << QVariant() << false;
        QTest::newRow("Remover") << QVariant(true) << true;
    }
    void removalAsksAndClears()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, sent);
        DidFixture x;
        x.reply = reply;
        x.backend.on("GET", kPath, setting(R"({"data":{"did":"3432112270"}})"));
        // The backend changes its setting while it answers the removal, so the read that follows
        // finds no DID. Without this the screen would load the old number again and hasDid() would
        // stay true.
        x.backend.on("DELETE", kPath, [&x](const RecordedRequest &) {
            x.backend.on("GET", kPath, setting(R"({"data":{"did":null}})"));
            return setting(R"({"ok":true})");
        });
        RamalDidScreen *s = x.start();
        s->clear();
        QVERIFY(x.idle());
        QTest::qWait(50);
        QCOMPARE(x.asked.size(), 1);
        QCOMPARE(x.asked[0].value("kind").toString(), QString("confirm"));
        QCOMPARE(x.asked[0].value("title").toString(), QString("Remover configuração"));
        QCOMPARE(x.asked[0].value("text").toString(),
                 QString("Remover a rota de entrada e limpar a bina de saída do ramal 2001?"));
        QCOMPARE(x.asked[0].value("okLabel").toString(), QString("Remover"));
        QCOMPARE(x.asked[0].value("cancelLabel").toString(), QString("Cancelar"));
        QCOMPARE(x.backend.count("DELETE", kPath), sent ? 1 : 0);
        QCOMPARE(s->hasDid(), !sent);
        // A declined removal leaves the number in the field as well as the setting.
        QCOMPARE(s->number(), sent ? QString() : QString("3432112270"));
        QCOMPARE(x.notices(), sent ? QStringList{"Configuração removida."} : QStringList{});
        // Taking the first request is valid only when one was sent.
        if (sent)
            QCOMPARE(x.backend.requests("DELETE", kPath)[0].target, QByteArray(kPath + "?ext=2001&apply=1"));
    }

    void failuresAreTold_data()
    {
        QTest::addColumn<QByteArray>("method"); // which request fails
        QTest::addColumn<ScriptedAnswer>("failure");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("read refused")
            << QByteArray("GET") << AdminFixture::refused("Ramal 2001 nao encontrado.", 404)
            << "Falha ao carregar: Ramal 2001 nao encontrado." << QStringList();
        QTest::newRow("set refused") << QByteArray("POST") << AdminFixture::refused("DID invalido.")
                                     << "Falha ao salvar: DID invalido." << QStringList();
        // No backend text exists for a dropped connection, so the row gives only the fixed start
        // of the message; that is why the error is compared with startsWith below.
        QTest::newRow("set unreachable")
            << QByteArray("POST") << AdminFixture::dropped() << "Falha ao salvar: " << QStringList();
        QTest::newRow("remove refused") << QByteArray("DELETE") << AdminFixture::refused("PBX ocupado.", 503)
                                        << "Falha ao remover: PBX ocupado." << QStringList();
    }
    void failuresAreTold()
    {
        QFETCH(QByteArray, method);
        QFETCH(ScriptedAnswer, failure);
        QFETCH(QString, error);
        QFETCH(QStringList, notices);
        DidFixture x;
        // Needed for the removal row, which asks first. The save row has no DID to replace and
        // asks nothing.
        x.reply = true;
        // Only the request named by the row fails and the other two succeed, so the message can
        // come from no other step.
        x.backend.on("GET", kPath, method == "GET" ? failure : setting(R"({"data":{}})"));
        x.backend.on("POST", kPath, method == "POST" ? failure : setting("{}"));
        x.backend.on("DELETE", kPath, method == "DELETE" ? failure : setting("{}"));
        RamalDidScreen *s = x.start();
        if (method == "POST") {
            s->setNumber("3432112270");
            s->save();
        } else if (method == "DELETE") {
            s->clear();
        }
        QVERIFY(x.idle());
        QVERIFY2(x.told().startsWith(error), qPrintable(x.told()));
        if (method != "GET") QCOMPARE(x.backend.count("GET", kPath), 1); // no reload after a failure
        QCOMPARE(x.notices(), notices);
    }

    // The save itself worked, so its notice must stay, and the red line must blame the loading and
    // not the saving. The backend is switched to failing inside the POST handler, since the first
    // read has to succeed and only the one after the save may fail.
    void aFailedReloadAfterAChangeIsShownAfterItsNotice()
    {
        DidFixture x;
        x.backend.on("GET", kPath, setting(R"({"data":{}})"));
        x.backend.on("POST", kPath, [&x](const RecordedRequest &) {
            x.backend.on("GET", kPath, AdminFixture::refused("Banco indisponivel.", 500));
            return setting("{}");
        });
        RamalDidScreen *s = x.start();
        s->setNumber("3432112270");
        s->save();
        QVERIFY(x.idle());
        QCOMPARE(x.notices(), QStringList{"DID 3432112270 vinculado ao ramal 2001."});
        QCOMPARE(x.told(), QString("Falha ao carregar: Banco indisponivel."));
        QVERIFY(!s->hasDid()); // the previous state stays
    }

    void theNewestReadWins()
    {
        // A refresh during a save reads the old setting slowly; the save's own read, started
        // later, answers first and must stay.
        DidFixture x;
        int reads = 0;
        // Read 1, on opening, gives 111. Read 2 is the refresh made during the save: it also gives
        // 111, but 600 ms late. Read 3 follows the save, which takes 200 ms, and gives 222 at
        // once. Read 2 therefore arrives last with the older setting and has to be dropped.
        x.backend.on("GET", kPath, [&reads](const RecordedRequest &) {
            ++reads;
            ScriptedAnswer answer = setting(reads == 3 ? R"({"did":"222"})" : R"({"did":"111"})");
            if (reads == 2) answer.delayMs = 600;
            return answer;
        });
        x.backend.on("POST", kPath, [](const RecordedRequest &) {
            ScriptedAnswer answer = setting("{}");
            answer.delayMs = 200;
            return answer;
        });
        // Going from 111 to 222 replaces a DID, so the save asks first and needs a yes.
        x.reply = true;
        RamalDidScreen *s = x.start();
        s->setNumber("222");
        s->save();
        // The refresh must fall within the 200 ms of the save, so it waits until the POST has
        // reached the backend.
        QVERIFY(waitUntil([&] { return x.backend.count("POST", kPath) == 1; }));
        s->loader()->refresh();
        QVERIFY(waitUntil([&] { return s->currentDidText() == "222"; }));
        QVERIFY(x.idle());
        // Longer than the 600 ms delay, so the late answer has come in before the number is
        // checked again.
        QTest::qWait(700);
        QCOMPARE(reads, 3);
        QCOMPARE(s->currentDidText(), QString("222"));
        QCOMPARE(s->number(), QString("222"));
        // The dropped answer must not leave the loader waiting for it.
        QVERIFY(!s->loader()->isLoading());
    }

    void aScreenThatLeftTellsNothing()
    {
        DidFixture x;
        x.backend.on("GET", kPath, setting(R"({"data":{}})"));
        // The answer is held back until releaseHeld(), so the screen can be closed with its save
        // still on the way.
        x.backend.on("POST", kPath, AdminFixture::held(setting("{}")));
        RamalDidScreen *s = x.start();
        s->setNumber("3432112270");
        s->save();
        QVERIFY(waitUntil([&] { return x.backend.count("POST", kPath) == 1; }));
        // The screen is not touched after this; what it did is read from the fixture and the
        // backend.
        s->close();
        x.backend.releaseHeld();
        QTest::qWait(200);
        QVERIFY(x.notices().isEmpty());
        // Still only the opening read: a save that ends after the screen has left starts no reload
        // either.
        QCOMPARE(x.backend.count("GET", kPath), 1);
    }
};

QTEST_MAIN(TestRamalDidScreen)
#include "test_ramal_did_screen.moc"
