// Adding a contact to one of the agent's campaigns over real HTTP (fake backend): the campaign
// list, the request as the backend reads it, the refusals made before sending and every failure.
#include "add_contact_screen.h"
#include "console_fixture.h"
#include "stack_fixture.h"

#include <QTest>

// Lets a ScriptedAnswer be stored in a QVariant, which the data tables need to pass it through
// addColumn and QFETCH.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QByteArray kCampaigns = "/norvi-api/mycampaigns";

// Wraps the text of a JSON array in the backend's envelope: "[]" becomes
// {"data":{"campaigns":[]}}. The text is parsed here, so a malformed list throws in the test and
// is not served.
ScriptedAnswer campaigns(const char *list)
{
    return ScriptedAnswer::json(Json::parse(std::string(R"({"data":{"campaigns":)") + list + "}}"));
}

// The entries differ on purpose: one has its id as text and its title under "name", the other a
// numeric id and "label". The screen has to read both forms.
const char *kTwo = R"([{"id":"12","name":"Ativo Renovacao"},{"id":11,"label":"Receptivo SAC"}])";

// A fake backend, the API client pointed at it and the screen under test. Member order matters: t
// is built from the backend's address and api from t's configuration, so backend must come first
// and be destroyed last. A test builds it, may replace an answer with backend.on(), and then calls
// open().
struct AddContact
{
    FakeBackend backend;
    TestConfig t{TestConfig::configured(backend.baseUrl())};
    NorviApi api{*t.config};
    StackFixture f;
    AddContactScreen *screen = nullptr;
    bool closed = false;
    QVariant closedWith;

    explicit AddContact(ScriptedAnswer list = campaigns(kTwo))
    {
        backend.on("GET", kCampaigns, list);
        backend.on("POST", "/norvi-api/campaigns/12/contacts", ScriptedAnswer::json(Json::object()));
        backend.on("POST", "/norvi-api/campaigns/11/contacts", ScriptedAnswer::json(Json::object()));
    }

    // Opens the screen above a blank one, so that it can leave, and returns once the campaign list
    // has loaded or failed. The loader must already be loading right after the open. QVERIFY
    // returns from this helper alone, so a failure here marks the test as failed but does not stop
    // its caller.
    void open(std::optional<QString> phone, std::optional<QString> name)
    {
        f.stack.open(new Blank);
        screen = new AddContactScreen(api, QStringLiteral("1001"), std::move(phone), std::move(name));
        // Connected before the screen is opened, so no departure is missed. The screen is also the
        // context object, which ends the connection when it is destroyed.
        QObject::connect(screen, &Screen::left, screen, [this](const QVariant &result) {
            closed = true;
            closedWith = result;
        });
        f.stack.open(screen);
        QVERIFY(screen->loader()->isLoading());
        QVERIFY(waitUntil([&] { return !screen->loader()->isLoading(); }));
    }

    // The POST requests in the order recorded, each as its path, a space and its body, so one
    // comparison checks target, content and number of sends.
    QList<QByteArray> sent() const
    {
        QList<QByteArray> bodies;
        for (const RecordedRequest &r : backend.requests())
            if (r.method == "POST") bodies.append(r.path + ' ' + r.body);
        return bodies;
    }
};

} // namespace

class TestAddContactScreen : public QObject
{
    Q_OBJECT

private slots:
    void opensWithTheCallsDataAndTheFirstCampaign()
    {
        AddContact a;
        a.open(QStringLiteral("11955550101"), QStringLiteral("Cliente Ficticio"));
        // value(0) yields an empty record when nothing was requested, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(a.backend.requests("GET", kCampaigns).value(0).target,
                 QByteArray("/norvi-api/mycampaigns?agent=1001"));
        // The id sent as the text "12" is expected as the number 12, and the "label" of the second
        // entry appears under "name".
        QCOMPARE(a.screen->campaignList(),
                 (QVariantList{QVariantMap{{"id", 12}, {"name", "Ativo Renovacao"}},
                               QVariantMap{{"id", 11}, {"name", "Receptivo SAC"}}}));
        QCOMPARE(a.screen->selectedIndex(), 0);
        QCOMPARE(a.screen->phone(), QString("11955550101"));
        QCOMPARE(a.screen->name(), QString("Cliente Ficticio"));
        QVERIFY(a.screen->action()->error().isEmpty());
    }

    void listFailures_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error"); // "" when only the prefix is known
        QTest::newRow("no campaign") << campaigns("[]") << "Voce nao participa de nenhuma campanha (fila).";
        QTest::newRow("refused") << refused("Agente 1001 nao encontrado.")
                                 << "Falha ao carregar campanhas: Agente 1001 nao encontrado.";
        QTest::newRow("network") << dropped() << "";
    }
    void listFailures()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        AddContact a(answer);
        a.open(std::nullopt, std::nullopt);
        const QString shown = a.screen->action()->error();
        // The wording of a network error is not fixed, so the test asks for the prefix and
        // something after it. The prefix is 29 characters long with its final space, hence more
        // than 29.
        if (error.isEmpty())
            QVERIFY2(shown.startsWith("Falha ao carregar campanhas: ") && shown.size() > 29,
                     qPrintable(shown));
        else
            QCOMPARE(shown, error);
        QVERIFY(a.screen->campaignList().isEmpty());
        QCOMPARE(a.screen->selectedCampaign(), std::nullopt);

        // Without a campaign the form still answers: the phone first, then the campaign.
        a.screen->add();
        QCOMPARE(a.screen->action()->error(), QString("Informe o telefone."));
        a.screen->setPhone(QStringLiteral("11955550101"));
        a.screen->add();
        QCOMPARE(a.screen->action()->error(), QString("Selecione a campanha."));
        // Requests reach the backend asynchronously; the pause gives a wrongly sent one time to be
        // recorded before the check that there is none.
        QTest::qWait(50);
        QVERIFY(a.sent().isEmpty());
    }

    void requestAsTheBackendReadsIt_data()
    {
        QTest::addColumn<int>("campaign"); // index chosen
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("sent");
        // Outer blanks are trimmed from both phone and name, and the name travels as the field
        // "nome".
        QTest::newRow("with a name")
            << 0 << " 11955550101 "
            << " Ana Souza "
            << QByteArray(
                   R"(/norvi-api/campaigns/12/contacts {"contacts":[{"phone":"11955550101","fields":{"nome":"Ana Souza"}}]})");
        // Spaces, brackets and the hyphen are dropped while the leading plus stays: "+55 (11)
        // 4000-1234" is sent as "+551140001234". A name of blanks leaves out "fields" altogether,
        // and index 1 selects campaign 11.
        QTest::newRow("no name, other campaign, typed with separators")
            << 1 << "+55 (11) 4000-1234"
            << "   "
            << QByteArray(R"(/norvi-api/campaigns/11/contacts {"contacts":[{"phone":"+551140001234"}]})");
    }
    void requestAsTheBackendReadsIt()
    {
        QFETCH(int, campaign);
        QFETCH(QString, phone);
        QFETCH(QString, name);
        QFETCH(QByteArray, sent);
        AddContact a;
        a.open(std::nullopt, std::nullopt);
        a.screen->select(campaign);
        a.screen->setPhone(phone);
        a.screen->setName(name);
        a.screen->add();
        a.screen->add(); // a second press while the first runs sends nothing
        QVERIFY(waitUntil([&] { return a.closed; }));
        // The whole list is compared, so a request from the second press would fail the test too.
        QCOMPARE(a.sent(), QList<QByteArray>{sent});
        // The screen leaves with true as its result, which tells the opener that a contact was
        // added.
        QCOMPARE(a.closedWith, QVariant(true));
        QCOMPARE(a.f.notices.history(), QStringList{"Contato adicionado a campanha!"});
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("error");
        // Spaces and a tab count as no phone at all, so the message is the one for a missing
        // number.
        QTest::newRow("blanks") << " \t "
                                << "Informe o telefone.";
        // Letters are refused, not stripped like separators; otherwise "0800 NORVI" would go out
        // as "0800".
        QTest::newRow("letters") << "0800 NORVI"
                                 << "Telefone invalido: use apenas numeros.";
    }
    void refusedBeforeSending()
    {
        QFETCH(QString, phone);
        QFETCH(QString, error);
        AddContact a;
        a.open(std::nullopt, QStringLiteral("Ana"));
        a.screen->setPhone(phone);
        a.screen->add();
        QCOMPARE(a.screen->action()->error(), error);
        QTest::qWait(50);
        QVERIFY(a.sent().isEmpty());
        // The refused text stays as typed, so the agent can correct it.
        QCOMPARE(a.screen->phone(), phone);
    }

    void failureIsToldOnTheLine_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << refused("Telefone ja existe na campanha.")
                                 << "Falha ao adicionar: Telefone ja existe na campanha.";
        QTest::newRow("network") << dropped() << "";
    }
    void failureIsToldOnTheLine()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        AddContact a;
        // Replaces the success answer set by the constructor, for campaign 12 because that is the
        // first in the list and the one selected on opening.
        a.backend.on("POST", "/norvi-api/campaigns/12/contacts", answer);
        a.open(QStringLiteral("11955550101"), QStringLiteral("Ana"));
        a.screen->add();
        QVERIFY(waitUntil([&] { return !a.screen->action()->isBusy(); }));
        const QString shown = a.screen->action()->error();
        // As with the list, the network row knows the prefix alone, here 20 characters with its
        // final space.
        if (error.isEmpty())
            QVERIFY2(shown.startsWith("Falha ao adicionar: ") && shown.size() > 20, qPrintable(shown));
        else
            QCOMPARE(shown, error);
        // A failed send keeps the form open with its data, ready for another try.
        QVERIFY(!a.closed);
        QCOMPARE(a.screen->phone(), QString("11955550101"));
        QCOMPARE(a.screen->name(), QString("Ana"));
    }
};

QTEST_GUILESS_MAIN(TestAddContactScreen)
#include "test_add_contact_screen.moc"
