// The WhatsApp sender over real HTTP (fake backend): the lists asked for the campaign, the inbox
// offered first, the cache kept per campaign and what it covers when the backend is down, the
// canned responses that never overwrite a typed message unasked, and the message as the backend
// reads it.
#include "console_fixture.h"
#include "stack_fixture.h"
#include "whatsapp_screen.h"

#include <QSignalSpy>
#include <QTest>

// Lets QTest carry these types in data columns, where values travel as QVariant. The macro has to
// stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QByteArray kInboxes = "/norvi-api/whatsapp/inboxes";
const QByteArray kCanned = "/norvi-api/whatsapp/canned";
const QByteArray kMacros = "/norvi-api/whatsapp/macros";
const QByteArray kSend = "/norvi-api/whatsapp/send";

// Wraps a list the way the backend does: listOf("inboxes", "[]") gives {"data":{"inboxes":[]}}.
// `list` must be valid JSON text, as the whole body is parsed here.
ScriptedAnswer listOf(const char *member, const char *list)
{
    return ScriptedAnswer::json(Json::parse(std::string(R"({"data":{")") + member + R"(":)" + list + "}}"));
}

// One id is a number and the other a string, and both must be read as numbers. Only the second
// inbox passes as WhatsApp, by its name, so inbox 2 is the one selected after a plain open().
const char *kTwoInboxes = R"([{"id":1,"name":"Chat site","channel":"webchat"},
                              {"id":"2","name":"Vendas WhatsApp","channel":"email"}])";
const char *kOneCanned = R"([{"id":5,"short_code":"oi","content":"Olá, tudo bem?"}])";
// In the drop-down these stand at index 1 and 2, because "(nenhum)" takes index 0: selectMacro(2)
// chooses id 4.
const char *kTwoMacros = R"([{"id":3,"name":"Encerrar"},{"id":4,"name":"Pesquisa"}])";

// The sender with its backend, settings, API and screen stack, but no window. The order of the
// members matters: the config is built from the backend's address and the API from the config, and
// they are destroyed the other way round. Once `closed` is set, the tests read what was kept here
// or by the backend and no longer touch `screen`.
struct Whatsapp
{
    FakeBackend backend;
    TestConfig t{TestConfig::configured(backend.baseUrl())};
    NorviApi api{*t.config};
    StackFixture f;
    WhatsappScreen *screen = nullptr;
    // Both are filled from the screen's left() signal, so the result outlives the screen.
    bool closed = false;
    QVariant closedWith;
    QList<QVariantMap> asked;

    Whatsapp()
    {
        backend.on("GET", kInboxes, listOf("inboxes", kTwoInboxes));
        backend.on("GET", kCanned, listOf("canned", kOneCanned));
        backend.on("GET", kMacros, listOf("macros", kTwoMacros));
        backend.on("POST", kSend, ScriptedAnswer::json(Json::parse(R"({"data":{"link":"conversa-1"}})")));
    }

    // Opens the screen and waits until its load has ended.
    void open(std::optional<qint64> campaign = 7,
              std::optional<QString> phone = QStringLiteral("11955550101"),
              std::optional<QString> name = QStringLiteral("Ana Souza"))
    {
        // A blank screen goes underneath so that the sender has something to return to when it
        // closes.
        f.stack.open(new Blank);
        screen = new WhatsappScreen(api, *t.config, std::move(phone), std::move(name), campaign);
        QObject::connect(screen, &Screen::left, screen, [this](const QVariant &result) {
            closed = true;
            closedWith = result;
        });
        f.stack.open(screen);
        // Loading must have begun as soon as the screen is opened; otherwise the wait below could
        // pass before anything had run. Waiting for the running operations too lets a test compare
        // the stored cache right after open().
        QVERIFY(screen->loading());
        QVERIFY(waitUntil([&] { return !screen->loading() && screen->runningOperations() == 0; }));
    }

    // Answers every dialog with `answer`, keeping what was asked.
    void answer(QVariant answer)
    {
        // The answer is captured by value because the script runs long after this function has
        // returned. An empty QVariant stands for a dialog dismissed without a choice. The kind is
        // added to the kept parameters so that a test can check both in one map.
        f.dialogs.setScript([this, answer](DialogRequest *request) {
            asked.append(request->params());
            asked.last().insert(QStringLiteral("kind"), request->kind());
            request->resolve(answer);
        });
    }

    // Targets in the order they arrived, query included, so one comparison proves both what was
    // asked and in which order.
    QList<QByteArray> listTargets() const
    {
        QList<QByteArray> targets;
        for (const RecordedRequest &r : backend.requests())
            if (r.method == "GET") targets.append(r.target);
        return targets;
    }
    // The raw bytes of the bodies: tests comparing them also fix the order of the keys and which
    // keys are left out.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> bodies;
        for (const RecordedRequest &r : backend.requests("POST", kSend))
            bodies.append(r.body);
        return bodies;
    }
    // Reads the store directly, past the config; an empty string means that nothing was saved.
    QString cache() const { return t.store->values.value(SettingsKey::waCache); }
    // Writes the text as it is, so a test can also store something that the config would not write
    // itself.
    void storeCache(const char *text) { t.store->values[SettingsKey::waCache] = QString::fromUtf8(text); }
};

QStringList inboxNames(const WhatsappScreen &screen)
{
    QStringList names;
    for (const WaInbox &inbox : screen.inboxes())
        names.append(inbox.name);
    return names;
}

// Inbox 9 exists nowhere in the backend's lists, so its name or id in a result shows that the
// lists came from the cache.
const char *kCacheFor7 = R"({"campaign_id":7,"inboxes":[{"id":9,"name":"Salvo WhatsApp","channel":"api"}],
    "canned":[{"id":1,"short_code":"s","content":"salvo"}],"macros":[{"id":3,"name":"Encerrar"}]})";

} // namespace

// Tests of the screen build their own Whatsapp, so no cache, answer or notice carries over. List
// answers, cached text and store failures are set before open(), because loading starts there; the
// answer to a send can still be changed afterwards.
class TestWhatsappScreen : public QObject
{
    Q_OBJECT

private slots:
    // The readers are lenient about types: the string "12" becomes the number 12, the number 7 the
    // text "7", null an empty text. Unknown keys are dropped, so writing a record gives just its
    // own keys, in a fixed order that the cache comparisons rely on.
    void recordsReadAndWriteTheirKeys()
    {
        const WaInbox inbox =
            WaInbox::fromJson(Json::parse(R"({"id":"12","name":7,"channel":null,"extra":1})"));
        QCOMPARE(inbox, (WaInbox{12, "7", ""}));
        QCOMPARE(QString::fromStdString(inbox.toJson().dump()),
                 QString(R"({"id":12,"name":"7","channel":""})"));
        // An id that is no number reads as 0 instead of failing the record.
        QCOMPARE(WaInbox::fromJson(Json::parse(R"({"id":"x"})")).id, 0);
        const WaCanned canned =
            WaCanned::fromJson(Json::parse(R"({"id":3.5,"short_code":"oi","content":true})"));
        // 3.5 is not cut down to 3: a number that is not whole gives 0 as well.
        QCOMPARE(canned, (WaCanned{0, "oi", "true"}));
        QCOMPARE(QString::fromStdString(WaCanned{4, "a", "b"}.toJson().dump()),
                 QString(R"({"id":4,"short_code":"a","content":"b"})"));
    }

    // An inbox counts as WhatsApp by "api" in its channel, or by "whats" or "wba" in its name,
    // whatever the case. The last two rows swap the words round and must fail: "api" says nothing
    // in a name, nor "whats" in a channel.
    void whatsappInboxTest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("whatsapp");
        QTest::newRow("api channel") << "Suporte"
                                     << "Whatsapp_API" << true;
        QTest::newRow("whats in the name") << "Vendas WhatsApp"
                                           << "email" << true;
        QTest::newRow("wba in the name") << "Linha WBA"
                                         << "" << true;
        QTest::newRow("api in the name only") << "API"
                                              << "email" << false;
        QTest::newRow("whats in the channel only") << "Chat"
                                                   << "whatsapp" << false;
    }
    void whatsappInboxTest()
    {
        QFETCH(QString, name);
        QFETCH(QString, channel);
        QFETCH(bool, whatsapp);
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        QCOMPARE((WaInbox{1, name, channel}.isWhatsapp()), whatsapp);
    }

    void listsAskedForTheCampaign_data()
    {
        QTest::addColumn<std::optional<qint64>>("campaign");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("campaign 7") << std::optional<qint64>(7) << QByteArray("?campaign_id=7");
        // Campaign 0 is treated like no campaign: no query is sent, and the cache is marked null.
        QTest::newRow("campaign 0") << std::optional<qint64>(0) << QByteArray();
        QTest::newRow("no campaign") << std::optional<qint64>() << QByteArray();
    }
    void listsAskedForTheCampaign()
    {
        QFETCH(std::optional<qint64>, campaign);
        QFETCH(QByteArray, query);
        Whatsapp w;
        w.open(campaign);
        // The three requests arrive one after the other, inboxes first, so a failure there can
        // stop the rest.
        QCOMPARE(w.listTargets(), (QList<QByteArray>{kInboxes + query, kCanned + query, kMacros + query}));
        QCOMPARE(inboxNames(*w.screen), (QStringList{"Chat site", "Vendas WhatsApp"}));
        // The display name is the short code with a slash in front; the content itself is not part
        // of the list.
        QCOMPARE(w.screen->cannedList(), (QVariantList{QVariantMap{{"id", 5}, {"name", "/oi"}}}));
        QCOMPARE(w.screen->macroList(), (QVariantList{QVariantMap{{"id", 0}, {"name", "(nenhum)"}},
                                                      QVariantMap{{"id", 3}, {"name", "Encerrar"}},
                                                      QVariantMap{{"id", 4}, {"name", "Pesquisa"}}}));
        // -1 means that no macro was ever chosen, which is not the same as "(nenhum)" at index 0.
        QCOMPARE(w.screen->macroIndex(), -1);
        QVERIFY(w.screen->action()->error().isEmpty());
        QVERIFY(!w.screen->disabledHere());
        // The fresh lists are kept, with the campaign they belong to.
        const QString owner = campaign && *campaign > 0 ? QString::number(*campaign) : QString("null");
        // The cache holds the records as they were read, not the backend's text: the inbox sent
        // with id "2" is stored with the number 2.
        QCOMPARE(w.cache(), QString(R"({"campaign_id":)") + owner +
                                R"(,"inboxes":[{"id":1,"name":"Chat site","channel":"webchat"},)"
                                R"({"id":2,"name":"Vendas WhatsApp","channel":"email"}],)"
                                R"("canned":[{"id":5,"short_code":"oi","content":"Olá, tudo bem?"}],)"
                                R"("macros":[{"id":3,"name":"Encerrar"},{"id":4,"name":"Pesquisa"}]})");
    }

    void inboxOfferedFirst_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<qint64>("selected"); // 0: none
        // Both inboxes pass here, one by channel and one by name; the earlier one in the list
        // wins.
        QTest::newRow("channel with api first")
            << QByteArray(R"([{"id":1,"name":"Suporte","channel":"whatsapp_api"},
                             {"id":2,"name":"Vendas WhatsApp","channel":"email"}])")
            << qint64(1);
        QTest::newRow("name with whats second")
            << QByteArray(R"([{"id":1,"name":"Chat site","channel":"webchat"},
                             {"id":2,"name":"Vendas WhatsApp","channel":"email"}])")
            << qint64(2);
        // When no inbox passes, the agent still gets a selection: inbox 5, simply the first.
        QTest::newRow("none passes: the first")
            << QByteArray(R"([{"id":5,"name":"Chat site","channel":"webchat"},
                             {"id":6,"name":"E-mail","channel":"email"}])")
            << qint64(5);
        QTest::newRow("empty") << QByteArray("[]") << qint64(0);
    }
    void inboxOfferedFirst()
    {
        QFETCH(QByteArray, list);
        QFETCH(qint64, selected);
        Whatsapp w;
        w.backend.on("GET", kInboxes, listOf("inboxes", list.constData()));
        w.open();
        QCOMPARE(w.screen->selectedInbox().value_or(0), selected);
    }

    // The selection is kept by id and not by position, so it follows the inbox when the order of
    // the list changes.
    void chosenInboxSurvivesNewLists()
    {
        Whatsapp w;
        w.open();
        QCOMPARE(w.screen->selectedInbox(), std::optional<qint64>(2));
        w.screen->selectInbox(0);
        QCOMPARE(w.screen->selectedInbox(), std::optional<qint64>(1));
        // Created after the first load has ended, so it counts just the signals of applyData().
        QSignalSpy redraws(w.screen, &WhatsappScreen::listsChanged);
        // The same two inboxes in reverse: inbox 1 moves from index 0 to index 1 and stays
        // selected.
        w.screen->applyData({{2, "Vendas WhatsApp", ""}, {1, "Chat site", ""}}, {}, {});
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(w.screen->selectedInbox(), std::optional<qint64>(1));
        QCOMPARE(w.screen->inboxIndex(), 1);
        // Inbox 1 is gone, so the choice starts over as on a first load. Inbox 2 passes by its
        // name and is taken ahead of inbox 8, which comes first but does not pass.
        w.screen->applyData({{8, "Outro", ""}, {2, "Vendas WhatsApp", ""}}, {}, {});
        QCOMPARE(w.screen->selectedInbox(), std::optional<qint64>(2));
    }

    void macroGoneFromNewListsIsDropped()
    {
        Whatsapp w;
        w.open();
        w.screen->selectMacro(2);
        QCOMPARE(w.screen->selectedMacro(), std::optional<qint64>(4));
        QCOMPARE(w.screen->macroIndex(), 2);
        // Without macro 3 the chosen macro 4 moves from index 2 to index 1; its id stays the same.
        w.screen->applyData(w.screen->inboxes(), {}, {{4, "Pesquisa"}});
        QCOMPARE(w.screen->selectedMacro(), std::optional<qint64>(4));
        QCOMPARE(w.screen->macroIndex(), 1);
        w.screen->applyData(w.screen->inboxes(), {}, {{3, "Encerrar"}});
        // A macro that is gone leaves no choice at all, instead of falling back to "(nenhum)" or
        // to another macro.
        QCOMPARE(w.screen->selectedMacro(), std::nullopt);
        QCOMPARE(w.screen->macroIndex(), -1);
        // "(nenhum)" is always offered.
        w.screen->selectMacro(0);
        // Even with no macros, the explicit choice of "(nenhum)" remains: id 0 at index 0, not an
        // empty selection.
        w.screen->applyData(w.screen->inboxes(), {}, {});
        QCOMPARE(w.screen->selectedMacro(), std::optional<qint64>(0));
        QCOMPARE(w.screen->macroIndex(), 0);
    }

    void noInboxMeansWhatsappIsOffHere()
    {
        Whatsapp w;
        // The three answers are empty in different ways: no member, no "data" at all, and an empty
        // list. All of them read as empty lists and none as a failure.
        w.backend.on("GET", kInboxes, ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        w.backend.on("GET", kCanned, ScriptedAnswer::json(Json::object()));
        w.backend.on("GET", kMacros, ScriptedAnswer::json(Json::parse(R"({"data":{"macros":[]}})")));
        // Lists saved for this same campaign must not come back here: the backend has answered, so
        // its empty answer counts and replaces them.
        w.storeCache(kCacheFor7);
        w.open();
        QVERIFY(w.screen->disabledHere());
        QVERIFY(w.screen->inboxes().isEmpty());
        QVERIFY(w.screen->staleNote().isEmpty());
        QCOMPARE(w.cache(), QString(R"({"campaign_id":7,"inboxes":[],"canned":[],"macros":[]})"));
    }

    // A failed inbox request ends the load, and the lists saved for this campaign take the place
    // of all three. The screen then behaves as after a normal load, apart from the note.
    void cacheCoversABackendThatIsDown()
    {
        Whatsapp w;
        w.backend.on("GET", kInboxes, dropped());
        w.storeCache(kCacheFor7);
        w.open();
        QCOMPARE(inboxNames(*w.screen), QStringList{"Salvo WhatsApp"});
        QCOMPARE(w.screen->selectedInbox(), std::optional<qint64>(9));
        QCOMPARE(w.screen->cannedList(), (QVariantList{QVariantMap{{"id", 1}, {"name", "/s"}}}));
        QCOMPARE(w.screen->macros(), (QList<IdName>{{3, "Encerrar"}}));
        QVERIFY(w.screen->action()->error().isEmpty());
        QVERIFY(!w.screen->disabledHere());
        // Said discreetly, not as a failure.
        QCOMPARE(w.screen->staleNote(), QString("Mostrando a lista salva; não consegui atualizar agora."));
        // Once the inboxes have failed, the other two lists are not even requested; the saved ones
        // are used.
        QCOMPARE(w.backend.count("GET", kCanned), 0);
        // The saved text stays exactly as it was, so it can serve again the next time.
        QCOMPARE(w.cache(), QString::fromUtf8(kCacheFor7));

        // The agent can still send from the saved inbox.
        w.screen->setMessage(QStringLiteral("Oi"));
        w.screen->send();
        QVERIFY(waitUntil([&] { return w.closed; }));
        // The saved inbox 9 goes out like a fresh one. No macro was chosen, so the body has no
        // macro_id.
        QCOMPARE(w.sent(),
                 QList<QByteArray>{R"({"phone":"11955550101","message":"Oi","inbox_id":9,"name":"Ana Souza",)"
                                   R"("campaign_id":7})"});
    }

    void freshListsReplaceTheCachedOnes()
    {
        Whatsapp w;
        w.storeCache(kCacheFor7);
        w.open();
        QCOMPARE(inboxNames(*w.screen), (QStringList{"Chat site", "Vendas WhatsApp"}));
        // The selection belongs to the fresh lists: inbox 2, and nothing left of the saved inbox
        // 9.
        QCOMPARE(w.screen->selectedInbox(), std::optional<qint64>(2));
        QVERIFY(w.screen->staleNote().isEmpty());
        QVERIFY(w.cache().startsWith(R"({"campaign_id":7,"inboxes":[{"id":1,)"));
    }

    // In all these rows the cache must be passed over. It is used only when its campaign is the
    // current one, and a cache that does not name its campaign, or names null, does not match
    // campaign 7.
    void cacheOfAnotherCampaignIsNotOffered_data()
    {
        QTest::addColumn<std::optional<qint64>>("campaign");
        QTest::addColumn<QByteArray>("cache"); // empty: the store cannot be read
        QTest::newRow("another campaign") << std::optional<qint64>(8) << QByteArray(kCacheFor7);
        QTest::newRow("no campaign now") << std::optional<qint64>() << QByteArray(kCacheFor7);
        QTest::newRow("kept without its campaign")
            << std::optional<qint64>(7)
            << QByteArray(R"({"inboxes":[{"id":9,"name":"Salvo WhatsApp","channel":"api"}]})");
        QTest::newRow("kept for no campaign")
            << std::optional<qint64>(7)
            << QByteArray(R"({"campaign_id":null,"inboxes":[{"id":9,"name":"Salvo","channel":"api"}]})");
        QTest::newRow("not an object") << std::optional<qint64>(7) << QByteArray("[1]");
        QTest::newRow("store unreadable") << std::optional<qint64>(7) << QByteArray();
    }
    void cacheOfAnotherCampaignIsNotOffered()
    {
        QFETCH(std::optional<qint64>, campaign);
        QFETCH(QByteArray, cache);
        Whatsapp w;
        w.backend.on("GET", kInboxes, refused("Servico de mensagens fora do ar."));
        // An empty column makes the read itself fail, which must end like a cache that does not
        // match.
        if (cache.isEmpty())
            w.t.store->failingReads = {SettingsKey::waCache};
        else
            w.storeCache(cache.constData());
        w.open(campaign);
        QVERIFY(w.screen->inboxes().isEmpty());
        // The agent is told why the inboxes failed, even in the row where reading the cache failed
        // after that.
        QCOMPARE(w.screen->action()->error(), QString("Falha ao carregar: Servico de mensagens fora do ar."));
        // Having no inbox because of a failure does not mean that WhatsApp is off; that needs an
        // answer from the backend.
        QVERIFY(!w.screen->disabledHere());
        QVERIFY(w.screen->staleNote().isEmpty());
    }

    // Campaign 0 and a cache marked null both stand for no campaign, so they match. The saved text
    // has no canned or macro lists, and these read as empty.
    void cachedListsFromNoCampaignServeNoCampaign()
    {
        Whatsapp w;
        w.backend.on("GET", kInboxes, dropped());
        w.storeCache(R"({"campaign_id":null,"inboxes":[{"id":9,"name":"Salvo","channel":"api"}]})");
        w.open(0);
        QCOMPARE(inboxNames(*w.screen), QStringList{"Salvo"});
        QVERIFY(w.screen->cannedList().isEmpty());
        QVERIFY(w.screen->action()->error().isEmpty());
    }

    void inboxFailureWithoutCacheIsTold_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error"); // "" when only the prefix is known
        QTest::newRow("refused") << refused("Sem permissao.") << "Falha ao carregar: Sem permissao.";
        // One element that is not an object spoils the whole list: it is reported as an unexpected
        // format and not skipped.
        QTest::newRow("element not an object")
            << listOf("inboxes", "[1]") << "Falha ao carregar: resposta do servidor em formato inesperado";
        // The text of a network error comes from below the application, so the row leaves it open.
        QTest::newRow("network") << dropped() << "";
    }
    void inboxFailureWithoutCacheIsTold()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        Whatsapp w;
        w.backend.on("GET", kInboxes, answer);
        w.open();
        const QString shown = w.screen->action()->error();
        // The prefix "Falha ao carregar: " is 19 characters long, so a longer text proves that a
        // reason follows it.
        if (error.isEmpty())
            QVERIFY2(shown.startsWith("Falha ao carregar: ") && shown.size() > 19, qPrintable(shown));
        else
            QCOMPARE(shown, error);
        QVERIFY(!w.screen->disabledHere());
        // A failed load saves nothing, so the next opening does not find an empty list that looks
        // like a real one.
        QVERIFY(w.cache().isEmpty());
        // The form answers with the missing inbox.
        w.screen->setMessage(QStringLiteral("Oi"));
        w.screen->send();
        QCOMPARE(w.screen->action()->error(), QString("Selecione o inbox."));
        // Gives a request that should not have been made time to reach the backend before the
        // count.
        QTest::qWait(50);
        QVERIFY(w.sent().isEmpty());
    }

    // Just the inboxes are essential for sending. A failed canned or macro request, refused or
    // dropped, becomes an empty list without an error, and the lists are still saved that way.
    void cannedAndMacroFailuresOnlyHideThem()
    {
        Whatsapp w;
        w.backend.on("GET", kCanned, refused("x"));
        w.backend.on("GET", kMacros, dropped());
        w.open();
        QCOMPARE(inboxNames(*w.screen), (QStringList{"Chat site", "Vendas WhatsApp"}));
        QVERIFY(w.screen->cannedList().isEmpty());
        QVERIFY(w.screen->macros().isEmpty());
        QVERIFY(w.screen->action()->error().isEmpty());
        QVERIFY(w.cache().endsWith(R"("canned":[],"macros":[]})"));
    }

    // A failed save matters to the agent only if there is nothing to work with. With two inboxes
    // on the screen it is kept quiet; with an empty list it is shown as a loading error.
    void cacheThatCannotBeStored_data()
    {
        QTest::addColumn<QByteArray>("inboxes");
        QTest::addColumn<bool>("told");
        QTest::newRow("lists shown: silent") << QByteArray(kTwoInboxes) << false;
        QTest::newRow("nothing shown: told") << QByteArray("[]") << true;
    }
    void cacheThatCannotBeStored()
    {
        QFETCH(QByteArray, inboxes);
        QFETCH(bool, told);
        Whatsapp w;
        w.backend.on("GET", kInboxes, listOf("inboxes", inboxes.constData()));
        w.t.store->failingWrites = {SettingsKey::waCache};
        w.open();
        const QString error = w.screen->action()->error();
        QVERIFY2(told ? error.startsWith("Falha ao carregar: ") && error.size() > 19 : error.isEmpty(),
                 qPrintable(error));
        QVERIFY(w.screen->staleNote().isEmpty());
        // False in the second row too, although the backend answered with no inboxes: the error is
        // shown in place of the panel that a successful save would have led to.
        QCOMPARE(w.screen->disabledHere(), false);
    }

    // A message of blanks counts as empty and is filled at once. Over typed text the dialog
    // decides, and dismissing it counts as a refusal.
    void cannedResponseNeverOverwritesUnasked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty: filled") << "" << QVariant() << false << "Olá, tudo bem?";
        QTest::newRow("blanks: filled") << "  \n" << QVariant() << false << "Olá, tudo bem?";
        QTest::newRow("typed, agreed") << "Bom dia" << QVariant(true) << true << "Olá, tudo bem?";
        QTest::newRow("typed, refused") << "Bom dia" << QVariant(false) << true << "Bom dia";
        QTest::newRow("typed, dismissed") << "Bom dia" << QVariant() << true << "Bom dia";
    }
    void cannedResponseNeverOverwritesUnasked()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, answer);
        QFETCH(bool, asks);
        QFETCH(QString, message);
        Whatsapp w;
        w.open();
        w.answer(answer);
        w.screen->setMessage(typed);
        w.screen->chooseCanned(0);
        // Choosing a response may wait for a dialog, so the message is compared once that
        // operation has ended.
        QVERIFY(waitUntil([&] { return w.screen->runningOperations() == 0; }));
        QCOMPARE(w.screen->message(), message);
        // The number of dialogs is checked apart from the text: asking needlessly over an empty
        // message would give the same text.
        QCOMPARE(w.asked.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(w.asked[0].value("kind").toString(), QString("confirm"));
            QCOMPARE(w.asked[0].value("title").toString(), QString("Substituir a mensagem?"));
            QCOMPARE(w.asked[0].value("okLabel").toString(), QString("Substituir"));
            QVERIFY(w.asked[0].value("text").toString().contains("/oi"));
        }
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("macro"); // index in the drop-down; -1: never chosen
        QTest::addColumn<QString>("error");
        // Message and macro are both valid here, so the blank phone alone stops the sending.
        QTest::newRow("phone of blanks") << " \t "
                                         << "Oi" << 2 << "Informe o telefone.";
        // "(nenhum)" counts as no macro, so it cannot stand in for a missing message the way a
        // real macro does.
        QTest::newRow("no message, (nenhum)") << "11955550101"
                                              << "  " << 0 << "Escreva a mensagem ou escolha um macro.";
        QTest::newRow("no message, no macro") << "11955550101"
                                              << "" << -1 << "Escreva a mensagem ou escolha um macro.";
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, phone);
        QFETCH(QString, message);
        QFETCH(int, macro);
        QFETCH(QString, error);
        Whatsapp w;
        w.open();
        w.screen->setPhone(phone);
        w.screen->setMessage(message);
        // -1 leaves the macro unchosen, as it is after opening.
        w.screen->selectMacro(macro);
        w.screen->send();
        QCOMPARE(w.screen->action()->error(), error);
        QTest::qWait(50);
        QVERIFY(w.sent().isEmpty());
        // The fields keep exactly what was typed, blanks included; trimming is for checking and
        // sending.
        QCOMPARE(w.screen->phone(), phone);
        QCOMPARE(w.screen->message(), message);
    }

    // Phone and message are sent trimmed. What does not apply is left out of the body and not sent
    // as null or 0: an absent or empty name, "(nenhum)", campaign 0 or no campaign.
    void sentAsTheBackendReadsIt_data()
    {
        QTest::addColumn<std::optional<qint64>>("campaign");
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<int>("macro");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("campaign and name, typed loosely")
            << std::optional<qint64>(7) << std::optional<QString>("Ana Souza") << -1 << "  Olá!\n"
            << QByteArray(
                   R"({"phone":"11955550101","message":"Olá!","inbox_id":2,"name":"Ana Souza","campaign_id":7})");
        // With a macro the message may be blank. It is still sent, as an empty text; index 2 gives
        // macro_id 4.
        QTest::newRow("macro with a blank message")
            << std::optional<qint64>(7) << std::optional<QString>("Ana Souza") << 2 << " "
            << QByteArray(
                   R"({"phone":"11955550101","message":"","inbox_id":2,"name":"Ana Souza","macro_id":4,"campaign_id":7})");
        QTest::newRow("no name, campaign 0, (nenhum)")
            << std::optional<qint64>(0) << std::optional<QString>() << 0 << "Oi"
            << QByteArray(R"({"phone":"11955550101","message":"Oi","inbox_id":2})");
        QTest::newRow("empty name, no campaign")
            << std::optional<qint64>() << std::optional<QString>("") << 1 << "Oi"
            << QByteArray(R"({"phone":"11955550101","message":"Oi","inbox_id":2,"macro_id":3})");
    }
    void sentAsTheBackendReadsIt()
    {
        QFETCH(std::optional<qint64>, campaign);
        QFETCH(std::optional<QString>, name);
        QFETCH(int, macro);
        QFETCH(QString, message);
        QFETCH(QByteArray, body);
        Whatsapp w;
        // The blanks around the phone must be gone from all the expected bodies.
        w.open(campaign, QStringLiteral(" 11955550101 "), name);
        w.screen->selectMacro(macro);
        w.screen->setMessage(message);
        w.screen->send();
        // The sending flag is set before send() returns, and that is what holds back the second
        // press.
        QVERIFY(w.screen->sending());
        w.screen->send(); // a second press while the first runs sends nothing
        QVERIFY(waitUntil([&] { return w.closed; }));
        // One body in the list proves both its content and that the second press added none.
        QCOMPARE(w.sent(), QList<QByteArray>{body});
        QCOMPARE(w.backend.requests("POST", kSend)[0].target, kSend);
        // The screen hands true back to whoever opened it, the sign that a message was sent.
        QCOMPARE(w.closedWith, QVariant(true));
        QCOMPARE(w.f.notices.history(), QStringList{"WhatsApp enviado!"});
    }

    // After a failure the screen stays open with message, phone and macro as they were, and no
    // notice of success appears, so the agent can press send again without retyping.
    void sendFailureKeepsWhatWasTyped_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << refused("Numero sem WhatsApp.")
                                 << "Falha ao enviar: Numero sem WhatsApp.";
        QTest::newRow("network") << dropped() << "";
    }
    void sendFailureKeepsWhatWasTyped()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        Whatsapp w;
        w.backend.on("POST", kSend, answer);
        w.open();
        w.screen->setMessage(QStringLiteral("Oi"));
        w.screen->selectMacro(1);
        w.screen->send();
        // Waits for the end of the sending and not for the closing, which must not happen here.
        QVERIFY(waitUntil([&] { return !w.screen->sending(); }));
        const QString shown = w.screen->action()->error();
        // "Falha ao enviar: " is 17 characters long; anything beyond that is the reason.
        if (error.isEmpty())
            QVERIFY2(shown.startsWith("Falha ao enviar: ") && shown.size() > 17, qPrintable(shown));
        else
            QCOMPARE(shown, error);
        QVERIFY(!w.closed);
        QCOMPARE(w.screen->message(), QString("Oi"));
        QCOMPARE(w.screen->phone(), QString("11955550101"));
        QCOMPARE(w.screen->selectedMacro(), std::optional<qint64>(3));
        QVERIFY(w.f.notices.history().isEmpty());

        // And again, once the backend takes it.
        w.backend.on("POST", kSend, ScriptedAnswer::json(Json::object()));
        w.screen->send();
        QVERIFY(waitUntil([&] { return w.closed; }));
        // The backend records the failed attempt too, even the dropped one, so two requests are
        // expected.
        QCOMPARE(w.sent().size(), 2);
    }

    // Calls the API without a screen. A link at the top level wins over one inside "data", a
    // number is given as text (12 becomes "12"), and a missing link gives no value, shown here as
    // "-".
    void sendGivesTheLink_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("link"); // "-": none
        QTest::newRow("top level") << QByteArray(R"({"link":"conversa-a","data":{"link":"conversa-b"}})")
                                   << "conversa-a";
        QTest::newRow("in data") << QByteArray(R"({"data":{"link":12}})") << "12";
        QTest::newRow("none") << QByteArray(R"({"data":{}})") << "-";
    }
    void sendGivesTheLink()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, link);
        Whatsapp w;
        w.backend.on("POST", kSend, ScriptedAnswer::raw(200, answer));
        const std::optional<QString> got = awaitTask(
            w.api.sendWhatsapp(7, 1, std::nullopt, QStringLiteral("m"), std::nullopt, QStringLiteral("1")));
        QCOMPARE(got.value_or(QStringLiteral("-")), link);
    }

    // Does not use open(), which would wait for the load to end; here the screen has to be left in
    // the middle of it.
    void leavingWhileLoadingChangesNothing()
    {
        Whatsapp w;
        ScriptedAnswer slow = listOf("inboxes", kTwoInboxes);
        // Long enough for the screen to be popped while the answer is still on its way.
        slow.delayMs = 300;
        w.backend.on("GET", kInboxes, slow);
        w.f.stack.open(new Blank);
        w.screen = new WhatsappScreen(w.api, *w.t.config, std::nullopt, std::nullopt, 7);
        QPointer<WhatsappScreen> screen = w.screen;
        w.f.stack.open(w.screen);
        // Makes sure that the request has reached the backend; leaving earlier would not test an
        // answer that arrives late.
        QVERIFY(waitUntil([&] { return w.backend.count("GET", kInboxes) == 1; }));
        w.f.stack.pop();
        // Longer than the delay of 300 ms, so the answer has had time to arrive. A load that went
        // on regardless would by then have asked for the canned responses and written the cache.
        QTest::qWait(500);
        QCOMPARE(w.backend.count("GET", kCanned), 0);
        QVERIFY(w.cache().isEmpty());
    }
};

// Runs without a GUI application: the screen's logic is used directly here, with no window or
// page.
QTEST_GUILESS_MAIN(TestWhatsappScreen)
#include "test_whatsapp_screen.moc"
