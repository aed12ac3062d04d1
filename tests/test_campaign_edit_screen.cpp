// The campaign list and editor over real HTTP (fake backend): what the editor reads, the body it
// sends (its keys in order), the checks before sending, the pickers and every failure text.
#include "admin_fixture.h"
#include "campaign_edit_screen.h"
#include "campaigns_screen.h"

#include <QTest>

namespace {

// The editor reads with GET and saves with PUT on this same path.
const QByteArray kCampaign = "/norvi-api/campaigns/12";
const QByteArray kMine = "/norvi-api/mycampaigns";

// Holds more than the form shows: seconds on the daily times, a time behind each date, and blanks
// ending the script. A save that sent the shown text instead of the stored one would therefore
// differ.
const char *kStored = R"({"data":{"id":12,"name":"Ativo","estatus":"A","retries":3,
    "daytime_init":"08:30:00","daytime_end":"18:00:00",
    "datetime_init":"2025-03-01 00:00:00","datetime_end":"2025-03-31 23:59:59","script":"Ola!  "}})";

// Adds the editor for campaign 12 to the shared admin fixture, whose backend, api, dialog reply
// and notices the tests use directly.
struct EditFixture : AdminFixture
{
    CampaignEditScreen *screen = nullptr;

    // Registers both answers, opens the editor and waits for its read to end. It sets the GET and
    // PUT answers itself, so a test that wants a failing PUT must script it after this call.
    CampaignEditScreen *start(const char *stored = kStored)
    {
        backend.on("GET", kCampaign, ScriptedAnswer::raw(200, stored));
        backend.on("PUT", kCampaign, ScriptedAnswer::json(Json::parse(R"({"ok":true})")));
        screen = open(new CampaignEditScreen(api, 12, QStringLiteral("Ativo")));
        waitUntil([&] { return !screen->loader()->isLoading(); });
        return screen;
    }
    // Body of the first save, or empty when none was sent.
    QByteArray sent() const { return backend.requests("PUT", kCampaign).value(0).body; }
};

} // namespace

// Stands outside the unnamed namespace, as the macro requires, and before the first test column
// that holds a ScriptedAnswer.
Q_DECLARE_METATYPE(ScriptedAnswer)

class TestCampaignEditScreen : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCampaign_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("shown"); // active text, retries, start, end, first, last, script
        QTest::newRow("full") << QByteArray(kStored)
                              << QStringList{"Discando (ATIVA)", "3",          "08:30", "18:00",
                                             "2025-03-01",       "2025-03-31", "Ola!  "};
        // The fields are also read when they are not wrapped in "data". A lower-case "i" counts as
        // inactive, while "8h30" and the out-of-range "25:70" show the placeholder instead of a
        // guessed time.
        QTest::newRow("lower-case i, odd times, short date")
            << QByteArray(
                   R"({"estatus":"i","daytime_init":"8h30","daytime_end":"25:70","datetime_init":"2025-3-1"})")
            << QStringList{"Parada (INATIVA)", "", "--:--", "--:--", "-----–--", "----------", ""};
        // A missing status means active, which is why saving an editor that was never filled would
        // be harmful.
        QTest::newRow("nothing: active, placeholders")
            << QByteArray(R"({"data":{}})")
            << QStringList{"Discando (ATIVA)", "", "--:--", "--:--", "-----–--", "----------", ""};
        // One-digit parts are accepted and padded, so 7:5:59 shows as 07:05. A null is treated
        // like a missing key.
        QTest::newRow("seconds ignored, nulls")
            << QByteArray(R"({"daytime_init":"7:5:59","daytime_end":null,"retries":null})")
            << QStringList{"Discando (ATIVA)", "", "07:05", "--:--", "-----–--", "----------", ""};
    }
    void readsTheCampaign()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, shown);
        EditFixture x;
        CampaignEditScreen *s = x.start(stored.constData());
        QVERIFY(s->loaded());
        QCOMPARE(s->loader()->error(), QString());
        // The extra parentheses keep the commas of the braced list from splitting it into several
        // macro arguments.
        QCOMPARE((QStringList{s->activeText(), s->retries(), s->dailyStartText(), s->dailyEndText(),
                              s->firstDateText(), s->lastDateText(), s->script()}),
                 shown);
    }

    // Each row lists its edits separated by "|", and the value that the picker dialog gives back.
    // The expected body is compared byte for byte, including the order of the keys.
    void theBodyKeepsWhatTheAgentDidNotChange_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("edits"); // "inactive", "retries=..", "start", "first", "script=.."
        QTest::addColumn<QVariant>("picked");
        QTest::addColumn<QByteArray>("body");
        // The number 3 goes back as the text "3". Times and dates return in their full stored form
        // although the form shows them shortened.
        QTest::newRow("untouched")
            << QByteArray(kStored) << "" << QVariant()
            << QByteArray(
                   R"({"estatus":"A","retries":"3","daytime_init":"08:30:00","daytime_end":"18:00:00",)"
                   R"("datetime_init":"2025-03-01 00:00:00","datetime_end":"2025-03-31 23:59:59","script":"Ola!  "})");
        // Retries are trimmed to "5", but the script keeps its trailing blanks and line break,
        // since they may be part of the text.
        QTest::newRow("stopped, retries between blanks, script with trailing blanks")
            << QByteArray(kStored) << "inactive|retries= 5 |script=Novo roteiro  \n"
            << QVariant()
            << QByteArray(
                   R"({"estatus":"I","retries":"5","daytime_init":"08:30:00","daytime_end":"18:00:00",)"
                   R"("datetime_init":"2025-03-01 00:00:00","datetime_end":"2025-03-31 23:59:59",)"
                   R"("script":"Novo roteiro  \n"})");
        // The picked 09:05:42 is sent with its seconds set to zero.
        QTest::newRow("a picked start time")
            << QByteArray(kStored) << "start" << QVariant(QTime(9, 5, 42))
            << QByteArray(R"({"estatus":"A","retries":"3","daytime_init":"09:05:00",)"
                          R"("daytime_end":"18:00:00","datetime_init":"2025-03-01 00:00:00",)"
                          R"("datetime_end":"2025-03-31 23:59:59","script":"Ola!  "})");
        // A picked date goes out without a time, while the untouched last date keeps its stored
        // 23:59:59.
        QTest::newRow("a picked first date")
            << QByteArray(kStored) << "first" << QVariant(QDate(2025, 2, 3))
            << QByteArray(R"({"estatus":"A","retries":"3","daytime_init":"08:30:00",)"
                          R"("daytime_end":"18:00:00","datetime_init":"2025-02-03",)"
                          R"("datetime_end":"2025-03-31 23:59:59","script":"Ola!  "})");
        // Blank retries leave the key out, and times or dates that were never stored are not
        // invented. The status and the script are still sent.
        QTest::newRow("empty retries left out, nothing else stored")
            << QByteArray(R"({"retries":"2"})") << "retries=  " << QVariant()
            << QByteArray(R"({"estatus":"A","script":""})");
        // The form shows a placeholder for "8h30"; sending that instead would destroy the stored
        // text.
        QTest::newRow("a stored text the form cannot show goes back as it was")
            << QByteArray(R"({"daytime_init":"8h30","estatus":"I"})") << "" << QVariant()
            << QByteArray(R"({"estatus":"I","daytime_init":"8h30","script":""})");
    }
    void theBodyKeepsWhatTheAgentDidNotChange()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, edits);
        QFETCH(QVariant, picked);
        QFETCH(QByteArray, body);
        EditFixture x;
        // Must be set before the pickers open, as it is what they answer with. An invalid QVariant
        // stands for a dismissed dialog.
        x.reply = picked;
        CampaignEditScreen *s = x.start(stored.constData());
        // Skipping empty parts makes an empty edits text mean no edit at all.
        for (const QString &edit : edits.split(u'|', Qt::SkipEmptyParts)) {
            if (edit == "inactive") s->setActive(false);
            // 8 is the length of "retries=", and 7 below that of "script=".
            if (edit.startsWith("retries=")) s->setRetries(edit.mid(8));
            if (edit.startsWith("script=")) s->setScript(edit.mid(7));
            if (edit == "start") s->pickTime(true);
            if (edit == "first") s->pickDate(true);
        }
        // Lets the event loop deliver a picker's answer before save() reads the form.
        QTest::qWait(20);
        s->save();
        // A successful save closes the editor, so its disappearance marks the end of the request.
        QVERIFY(waitUntil([&] { return !s->isShown(); }));
        QCOMPARE(x.sent(), body);
        QCOMPARE(x.notices(), QStringList{"Campanha atualizada."});
    }

    void refusedBeforeAnyRequest_data()
    {
        QTest::addColumn<QString>("retries");
        QTest::addColumn<QVariant>("pickedEnd"); // a daily end or a last date picked by the agent
        QTest::addColumn<QString>("notice");
        QTest::newRow("not a number") << "3a" << QVariant() << "Tentativas deve ser um número.";
        QTest::newRow("a fraction") << "2.5" << QVariant() << "Tentativas deve ser um número.";
        QTest::newRow("negative") << "-1" << QVariant() << "Tentativas não pode ser negativo.";
        // 07:00 lies before the stored start of 08:30; in the next row 28 February lies before the
        // stored 1 March.
        QTest::newRow("end before start")
            << "3" << QVariant(QTime(7, 0)) << "O horário de fim é antes do início.";
        QTest::newRow("last date before first")
            << "3" << QVariant(QDate(2025, 2, 28)) << "A data final é antes da inicial.";
    }
    // The type of the picked value chooses the picker: a QTime sets the daily end, a QDate the
    // last date, and an invalid value opens neither.
    void refusedBeforeAnyRequest()
    {
        QFETCH(QString, retries);
        QFETCH(QVariant, pickedEnd);
        QFETCH(QString, notice);
        EditFixture x;
        x.reply = pickedEnd;
        CampaignEditScreen *s = x.start();
        s->setRetries(retries);
        if (pickedEnd.typeId() == QMetaType::QTime) s->pickTime(false);
        if (pickedEnd.typeId() == QMetaType::QDate) s->pickDate(false);
        QTest::qWait(20);
        // The range problem is already known once the value is picked, before anyone saves.
        if (pickedEnd.isValid()) QCOMPARE(s->rangeProblem(), notice);
        s->save();
        // Checked without waiting: the refusal is announced within save() itself.
        QCOMPARE(x.notices(), QStringList{notice});
        QVERIFY(!s->action()->isBusy());
        // Leaves time for a wrongly sent PUT to arrive before the count of zero is taken.
        QTest::qWait(50);
        QCOMPARE(x.backend.count("PUT", kCampaign), 0);
        QVERIFY(s->isShown());
    }

    // Opens the screen by hand, because start() would script a successful read.
    void aFailedReadCannotBeSavedUntilRetried()
    {
        EditFixture x;
        x.backend.on("GET", kCampaign, AdminFixture::refused("Campanha bloqueada.", 423));
        CampaignEditScreen *s = x.open(new CampaignEditScreen(x.api, 12, "Ativo"));
        QVERIFY(waitUntil([&] { return !s->loader()->isLoading(); }));
        QCOMPARE(s->loader()->error(), QString("Falha ao carregar: Campanha bloqueada."));
        QCOMPARE(s->action()->error(), s->loader()->error()); // the page's one red line
        QVERIFY(!s->loaded());
        // The initial values would reactivate the campaign and wipe its script.
        s->save();
        s->pickTime(true);
        QTest::qWait(100);
        QCOMPARE(x.backend.count("PUT", kCampaign), 0);
        // The time picker stays shut as well while nothing is loaded.
        QVERIFY(x.asked.isEmpty());

        x.backend.on("GET", kCampaign, ScriptedAnswer::raw(200, kStored));
        x.backend.on("PUT", kCampaign, ScriptedAnswer::json(Json::object()));
        // A successful retry clears both error texts and fills the form, and only then does save()
        // send its PUT.
        s->retry();
        QVERIFY(waitUntil([&] { return s->loaded() && !s->loader()->isLoading(); }));
        QCOMPARE(s->loader()->error(), QString());
        QCOMPARE(s->action()->error(), QString());
        QCOMPARE(s->script(), QString("Ola!  "));
        s->save();
        QVERIFY(waitUntil([&] { return x.backend.count("PUT", kCampaign) == 1; }));
    }

    // The text for a dropped connection is not fixed, so that row gives only the prefix and the
    // test compares beginnings.
    void aFailedSaveKeepsTheForm_data()
    {
        QTest::addColumn<ScriptedAnswer>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << AdminFixture::refused("retries deve ser um inteiro >= 0.")
                                 << "Falha ao salvar: retries deve ser um inteiro >= 0.";
        QTest::newRow("unreachable") << AdminFixture::dropped() << "Falha ao salvar: ";
    }
    void aFailedSaveKeepsTheForm()
    {
        QFETCH(ScriptedAnswer, failure);
        QFETCH(QString, error);
        EditFixture x;
        CampaignEditScreen *s = x.start();
        x.backend.on("PUT", kCampaign, failure);
        s->setScript("Editado");
        s->save();
        QVERIFY(s->action()->isBusy());
        QVERIFY(waitUntil([&] { return !s->action()->isBusy(); }));
        QVERIFY2(s->action()->error().startsWith(error), qPrintable(s->action()->error()));
        QVERIFY(s->isShown());
        QCOMPARE(s->script(), QString("Editado"));
        // A failed request is reported in the action's error line, unlike a value refused before
        // sending, which raises a notice.
        QVERIFY(x.notices().isEmpty());
    }

    void pickersStartWhereTheFormIs_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shown"); // the "De" tile, unchanged by the dismissed pickers
        QTest::newRow("stored values")
            << QByteArray(kStored) << QTime(8, 30) << QDate(2025, 3, 1) << "2025-03-01";
        // Without a stored value the time picker starts at 08:00 and the date picker at today.
        QTest::newRow("nothing stored")
            << QByteArray("{}") << QTime(8, 0) << QDate::currentDate() << "-----–--";
        // The tile still shows the first ten characters of the stored text, but the picker cannot
        // start from them and falls back to today.
        QTest::newRow("a date that does not parse") << QByteArray(R"({"datetime_init":"31/03/2025 10:00"})")
                                                    << QTime(8, 0) << QDate::currentDate() << "31/03/2025";
    }
    // No reply is set, so both pickers are dismissed. They are recorded in the order opened: the
    // time first, then the date.
    void pickersStartWhereTheFormIs()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QTime, time);
        QFETCH(QDate, date);
        QFETCH(QString, shown);
        EditFixture x;
        CampaignEditScreen *s = x.start(stored.constData());
        s->pickTime(true);
        s->pickDate(true);
        QVERIFY(waitUntil([&] { return x.asked.size() == 2; }));
        QCOMPARE(x.asked[0].value("initial").toTime(), time);
        QCOMPARE(x.asked[1].value("initial").toDate(), date);
        // The date picker is limited to 1 January 2020 through 1 January 2035.
        QCOMPARE(x.asked[1].value("first").toDate(), QDate(2020, 1, 1));
        QCOMPARE(x.asked[1].value("last").toDate(), QDate(2035, 1, 1));
        // Dismissed: nothing changes.
        QCOMPARE(s->firstDateText(), shown);
    }

    void theListReloadsOnlyAfterASave()
    {
        AdminFixture x;
        // The second campaign has its id as text and a "label" in place of "name"; the list must
        // show that label as its name.
        x.backend.on("GET", kMine, ScriptedAnswer::raw(200, R"({"data":{"campaigns":[{"id":12,"name":"Ativo"},
            {"id":"13","label":"Pesquisa"}]}})"));
        x.backend.on("GET", kCampaign, ScriptedAnswer::raw(200, kStored));
        x.backend.on("PUT", kCampaign, ScriptedAnswer::json(Json::object()));
        CampaignsScreen *list = x.open(new CampaignsScreen(x.api, QStringLiteral("90 01")));
        QVERIFY(waitUntil([&] { return list->list()->state() == LoadedList::State::Items; }));
        // The blank in the agent's number has to be percent-encoded in the query.
        QCOMPARE(x.backend.requests("GET", kMine).value(0).target, QByteArray(kMine + "?agent=90%2001"));
        QCOMPARE(list->list()->items().value(1).toMap().value("name").toString(), QString("Pesquisa"));

        // Back without saving: no reload.
        list->open(12, "Ativo");
        auto *editor = x.f.top<CampaignEditScreen>();
        QVERIFY(editor);
        QCOMPARE(editor->name(), QString("Ativo"));
        editor->close();
        // Time for an unwanted reload to show up before the count is checked.
        QTest::qWait(100);
        QCOMPARE(x.backend.count("GET", kMine), 1);

        list->open(12, "Ativo");
        // The second open() puts a new editor on the stack, so the pointer is fetched again.
        // Waiting for loaded() matters, since save() sends nothing before that.
        editor = x.f.top<CampaignEditScreen>();
        QVERIFY(waitUntil([&] { return editor->loaded(); }));
        editor->save();
        QVERIFY(waitUntil([&] { return x.backend.count("GET", kMine) == 2; }));
        // After the save the editor is gone and the same list screen is on top again.
        QCOMPARE(x.f.top<CampaignsScreen>(), list);
    }

    // The error state is not final: a refresh that succeeds with no campaigns moves the list from
    // Error to Empty.
    void listFailureIsShownInItsPlace()
    {
        AdminFixture x;
        x.backend.on("GET", kMine, AdminFixture::refused("Agente desconhecido.", 404));
        CampaignsScreen *list = x.open(new CampaignsScreen(x.api, QStringLiteral("9001")));
        QVERIFY(waitUntil([&] { return list->list()->state() == LoadedList::State::Error; }));
        QCOMPARE(list->list()->error(), QString("Falha ao carregar: Agente desconhecido."));
        x.backend.on("GET", kMine, ScriptedAnswer::raw(200, R"({"data":{"campaigns":[]}})"));
        list->list()->refresh();
        QVERIFY(waitUntil([&] { return list->list()->state() == LoadedList::State::Empty; }));
        QCOMPARE(list->list()->emptyText(), QString("Nenhuma campanha."));
    }
};

// Unlike the guiless variant, this main creates a GUI application object when Qt's GUI modules are
// linked in.
QTEST_MAIN(TestCampaignEditScreen)
#include "test_campaign_edit_screen.moc"
