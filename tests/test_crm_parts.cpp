// The customer registration's parts made alone: each under a bare screen on a stack (or under no
// screen), against the fake backend over loopback, without the screen that normally wires them.
#include "company_lookup.h"
#include "company_search.h"
#include "console_fixture.h"
#include "crm_client_actions.h"
#include "gate.h"
#include "phone_number.h"
#include "stack_fixture.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <mutex>

// Lets ScriptedAnswer be a column type for addColumn and QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QByteArray kCrm = "/norvi-api/crm";
// The digits of 11.222.333/0001-81, with matching check digits. Changing the last digit to 0 gives
// the number the lookup test warns about.
const QString kValid = QStringLiteral("11222333000181");
// A second number, for the company that overtakes the first in the tests of late answers.
const QString kOther = QStringLiteral("12345678000195");

// Wraps data in the backend's own envelope, whose ok is always true here. Data may carry an ok of
// its own: result({{"ok", false}}) gives {"ok":true,"data":{"ok":false}}, a request that was
// answered but whose action was refused.
ScriptedAnswer result(const Json &data)
{
    return ScriptedAnswer::json({{"ok", true}, {"data", data}});
}

// The e-mail and the phone are what tests vary: the e-mail decides whether a client check follows,
// and the phone whether the call's number is used instead.
Json company(const QString &email = QStringLiteral("contato@empresa.test"),
             const char *name = "Empresa Teste Ltda")
{
    return {{"razao_social", name},         {"nome_fantasia", "Teste"}, {"situacao", "ATIVA"},
            {"email", email.toStdString()}, {"telefone", "1133334444"}, {"uf", "SP"}};
}

// Goes through the same parser as a real answer, so the detail is put under "detalhe" as the
// backend sends it.
std::optional<CrmCompany> companyOf(const Json &detail)
{
    return CrmCompany::fromAnswer(Json{{"detalhe", detail}});
}

// A POST names its action in the JSON body, a GET in its query. Without a '?' indexOf gives -1, so
// the whole target is parsed. A request with no action gives an empty string, which the fixture
// answers with 404.
QString actionOf(const RecordedRequest &r)
{
    if (r.method == "POST") return QString::fromStdString(r.json().value("action", ""));
    return QUrlQuery(QString::fromUtf8(r.target.mid(r.target.indexOf('?') + 1))).queryItemValue("action");
}

// Keeps an operation running until the test opens the gate. The gate is held by reference and must
// outlive the coroutine, and it has to open after the wait began, since an earlier signal would be
// missed.
QCoro::Task<> waitFor(Gate &gate)
{
    co_await qCoro(&gate, &Gate::opened);
}

// The CRM endpoint answering by action, a bare screen on a stack, and the page's actions with
// their red line as the registration screen has them.
struct Crm
{
    // Read by the server's thread, so made before the server and gone after it.
    std::mutex mutex;
    // Keyed by action, not by path, because each CRM request goes to the same endpoint.
    QMap<QString, ScriptedAnswer> answers;
    // Requests whose query or body holds one of these are kept back until released.
    QByteArrayList held;
    // Members are made in this order, and it matters: the backend's address goes into the
    // configuration, and the configuration into the API.
    FakeBackend backend;
    TestConfig t = TestConfig::configured(backend.baseUrl());
    NorviApi api{*t.config};
    StackFixture f;
    // A QPointer because the stack deletes a screen that has left. It then reads as null, which
    // settle() takes as finished.
    QPointer<Blank> screen = new Blank;
    QPointer<ActionRunner> actions = new ActionRunner(screen);

    // The defaults make each action succeed: an empty search, a company that is found, no client
    // for its e-mail, a registration as client 42, two templates and a sent e-mail. A test
    // replaces the answers it is about.
    Crm()
    {
        set("cnpj_consulta", result({{"matches", Json::array()}}));
        set("cnpj_detalhe", result({{"detalhe", company()}}));
        set("cnpj_email_check", result({{"exists", false}}));
        set("cnpj_cadastrar", result({{"ok", true}, {"clientid", 42}, {"nome", "Empresa Teste Ltda"}}));
        set("templates", result({{"templates", {"Boas-vindas", "Cobranca"}}}));
        set("send_email", result({{"ok", true}}));
        // Runs on the server's thread. The answer is copied under the lock when the request
        // arrives, so a later set() does not change what a held request will get. The tests of
        // late answers rest on this.
        const auto handler = [this](const RecordedRequest &r) {
            std::lock_guard lock(mutex);
            ScriptedAnswer answer = answers.value(actionOf(r), ScriptedAnswer::raw(404, "{}"));
            // The parts are matched against the raw request, so they must be written as encoded
            // there, such as "q=antiga". An answer scripted with held already set stays held
            // without any match.
            for (const QByteArray &part : held)
                if (r.target.contains(part) || r.body.contains(part)) answer.held = true;
            return answer;
        };
        backend.on("GET", kCrm, handler);
        backend.on("POST", kCrm, handler);
        f.stack.open(screen);
    }

    // Affects requests that arrive from now on. To change the answer for a second request, first
    // wait until the first has been counted.
    void set(const QString &action, ScriptedAnswer answer)
    {
        std::lock_guard lock(mutex);
        answers[action] = std::move(answer);
    }
    // Must come before the request it is meant for: one that has already been answered is not
    // called back.
    void hold(const QByteArray &part)
    {
        std::lock_guard lock(mutex);
        held << part;
    }
    // Lets the answers held so far go, and holds nothing more.
    void release()
    {
        {
            // The list is cleared first, so follow-up requests set off by the released answers
            // pass freely. The lock ends before the backend is called, because the handler takes
            // the same mutex.
            std::lock_guard lock(mutex);
            held.clear();
        }
        backend.releaseHeld();
    }

    // 201, 77 and 3 come back in the requests as agent, callid and campaign. A null parent makes
    // the part work under no screen.
    CompanySearch *search(QObject *parent)
    {
        return new CompanySearch(api, QStringLiteral("201"), 77, 3, parent);
    }
    // Its reads tell their failures on the page's red line, as on the screen.
    CompanyLookup *lookup(QObject *parent)
    {
        auto *lookup = new CompanyLookup(api, QStringLiteral("201"), 3, *actions, parent);
        actions->alsoTell(lookup->reads());
        return lookup;
    }
    // The phone stands in for a company without one: a blank telefone makes the registration send
    // 11955550101.
    CrmClientActions *client(QObject *parent, std::optional<QString> phone = QStringLiteral("11955550101"))
    {
        return new CrmClientActions(api, QStringLiteral("201"), 77, std::move(phone), 3, *actions, parent);
    }

    // Held requests count as well. Tests wait on this to know that a request has reached the
    // backend before they change its answers or leave the screen.
    int count(const QString &action) const
    {
        int n = 0;
        for (const RecordedRequest &r : backend.requests())
            if (actionOf(r) == action) ++n;
        return n;
    }
    // In order of arrival, so value(0) is the first request for the action.
    QList<RecordedRequest> requests(const QString &action) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &r : backend.requests())
            if (actionOf(r) == action) found << r;
        return found;
    }
    // Every operation of the screen ended (a departed screen is deleted only after its last one).
    bool settle()
    {
        // Sees the operations of this screen only. Parts made under no screen have to be waited
        // for through their own state. False means the wait ran out.
        return waitUntil([this] { return !screen || screen->runningOperations() == 0; });
    }
    // Replaces the stack's content with a fresh bare screen. While an answer is held, the old
    // screen lives on with its parts, so they can still be watched.
    void leave() { f.stack.resetTo(new Blank); }
    // With no notices the index is -1, and value() gives an empty string, so "" in a row means
    // that nothing was told.
    QString lastNotice() const { return f.notices.history().value(f.notices.history().size() - 1); }
};

} // namespace

// Most slots take rows from a _data function and build a fresh Crm, so no answer or request
// carries over between rows. They script the backend, drive one part through its public calls,
// wait with settle() and then compare requests, state, notices and the red line. The tests of late
// answers hold a request, move on, and attach their signal spies just before the release, so only
// the late answer could trip them. The last slot passes results from part to part by hand.
class TestCrmParts : public QObject
{
    Q_OBJECT

private slots:
    // ---- CompanySearch ----

    void searchLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ScriptedAnswer>("answer");
        // All the matches kept from the answer. The next column is how many of them get a line,
        // fifteen at most.
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");
        Json twenty = Json::array();
        for (int i = 0; i < 20; ++i)
            twenty.push_back({{"razao_social", "Empresa " + std::to_string(i)}, {"cnpj", "1"}});
        QTest::newRow("twenty matches, fifteen shown")
            << " +55 11 " << result({{"matches", twenty}}) << 20 << 15 << ""
            << "";
        QTest::newRow("none") << "+55 11" << result({{"matches", Json::array()}}) << 0 << 0
                              << "Nenhuma empresa encontrada."
                              << "";
        QTest::newRow("refused") << "+55 11" << refused("Receita fora do ar.") << 0 << 0 << ""
                                 << "Falha na busca: Receita fora do ar.";
        // The second entry is a string, which spoils the whole answer: the valid first entry is
        // not listed either.
        QTest::newRow("not a list of companies")
            << "+55 11" << result({{"matches", {{{"cnpj", "1"}}, "texto"}}}) << 0 << 0 << ""
            << "Falha na busca: resposta do servidor em formato inesperado";
        // The scripted answer holds twenty matches, so a request sent by mistake would show up in
        // the counts.
        QTest::newRow("nothing typed")
            << "   " << result({{"matches", twenty}}) << 0 << 0 << "Digite algo para buscar."
            << "";
    }
    void searchLists()
    {
        QFETCH(QString, text);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(int, matches);
        QFETCH(int, shown);
        QFETCH(QString, notice);
        QFETCH(QString, error);
        Crm p;
        p.set("cnpj_consulta", answer);
        CompanySearch *search = p.search(p.screen);
        search->setMode(QStringLiteral("telefone"));
        search->setSearchText(text);
        search->buscar();
        const bool sent = !text.trimmed().isEmpty();
        // Read right after buscar(), before any answer can be handled: the flag goes up at once,
        // and blank text never raises it.
        QCOMPARE(search->searching(), sent);
        QVERIFY(p.settle());
        QCOMPARE(search->searching(), false);
        QCOMPARE(p.backend.requests().size(), sent ? 1 : 0);
        // The typed text " +55 11 " is trimmed and then encoded as %2B55%2011. A bare plus could
        // be read as a space by the server.
        if (sent)
            QCOMPARE(p.backend.requests().value(0).target,
                     QByteArray(
                         "/norvi-api/crm?action=cnpj_consulta&agent=201&campaign=3&tipo=telefone&q=%2B55%2011"
                         "&callid=77"));
        QCOMPARE(search->matches().size(), matches);
        QCOMPARE(search->matchRows()->count(), shown);
        // An empty result is told as a notice, while a failed search is kept as an error of the
        // reads. No row expects both.
        QCOMPARE(p.lastNotice(), notice);
        QCOMPARE(search->reads().error(), error);
    }

    void pickHandsTheCnpjOn_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("picked"); // "" for none
        QTest::addColumn<QString>("notice");
        // Matches kept after the pick: an accepted one clears the list, the others leave all
        // twenty for another try.
        QTest::addColumn<int>("left");
        QTest::newRow("a match with a CNPJ") << 1 << kValid << "" << 0;
        QTest::newRow("a match without one") << 0 << ""
                                             << "Empresa sem CNPJ." << 20;
        QTest::newRow("past the lines shown") << 15 << ""
                                              << "" << 20;
        QTest::newRow("no line") << -1 << ""
                                 << "" << 20;
    }
    void pickHandsTheCnpjOn()
    {
        QFETCH(int, index);
        QFETCH(QString, picked);
        QFETCH(QString, notice);
        QFETCH(int, left);
        Crm p;
        // The first match has its number only under cnpj_fmt, which does not count as a CNPJ. The
        // second has it under cnpj, with punctuation.
        Json matches = {{{"razao_social", "Sem"}, {"cnpj_fmt", "11.222.333/0001-81"}},
                        {{"razao_social", "Com"}, {"cnpj", "11.222.333/0001-81"}}};
        // Starts at 2 because two matches are there already, which makes twenty in all.
        for (int i = 2; i < 20; ++i)
            matches.push_back({{"razao_social", "Outra"}, {"cnpj", kOther.toStdString()}});
        p.set("cnpj_consulta", result({{"matches", matches}}));
        CompanySearch *search = p.search(p.screen);
        search->setSearchText(QStringLiteral("empresa"));
        search->buscar();
        QVERIFY(p.settle());
        QSignalSpy picks(search, &CompanySearch::picked);
        search->pickMatch(index);
        QCOMPARE(picks.count(), picked.isEmpty() ? 0 : 1);
        // The number is handed on as bare digits: 11.222.333/0001-81 arrives as 11222333000181.
        if (!picked.isEmpty()) QCOMPARE(picks.value(0).value(0).toString(), picked);
        QCOMPARE(p.lastNotice(), notice);
        QCOMPARE(search->matches().size(), left);
        QCOMPARE(search->matchRows()->count(), std::min(left, 15));
    }

    // A late answer changes nothing: a newer search was answered meanwhile, or the screen left.
    void lateSearchDropped_data()
    {
        QTest::addColumn<bool>("leaves");
        QTest::newRow("a newer search") << false;
        QTest::newRow("the screen left") << true;
    }
    void lateSearchDropped()
    {
        QFETCH(bool, leaves);
        Crm p;
        CompanySearch *search = p.search(p.screen);
        p.set("cnpj_consulta", result({{"matches", {{{"razao_social", "Antiga"}, {"cnpj", "1"}}}}}));
        // Names the old search text, so the newer search for "nova" is answered while this one
        // waits.
        p.hold("q=antiga");
        search->setSearchText(QStringLiteral("antiga"));
        search->buscar();
        // The old request must have taken its answer before the script changes below, or it would
        // bring "Nova" too.
        QVERIFY(waitUntil([&] { return p.count("cnpj_consulta") == 1; }));
        if (leaves) {
            p.leave();
        } else {
            p.set("cnpj_consulta", result({{"matches", {{{"razao_social", "Nova"}, {"cnpj", "1"}}}}}));
            search->setSearchText(QStringLiteral("nova"));
            search->buscar();
            QVERIFY(waitUntil([&] { return search->matches().size() == 1; }));
        }
        // Made after the newer search has finished, so its own signals are not counted.
        QSignalSpy changes(search, &CompanySearch::matchesChanged);
        QSignalSpy searching(search, &CompanySearch::searchingChanged);
        p.release();
        QVERIFY(p.settle());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(searching.count(), 0);
        QCOMPARE(p.f.notices.history(), QStringList());
        // Once settled, a screen that left may have been deleted along with its search, so the
        // search is read only when the screen stayed.
        if (!leaves) {
            QCOMPARE(search->shownMatches().value(0).toMap().value("title").toString(), QString("Nova"));
            QVERIFY(!search->searching());
        }
    }

    // ---- CompanyLookup ----

    void lookupFillsTheCard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("title"); // "" for no card
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("notice");
        const ScriptedAnswer found = result({{"detalhe", company()}});
        QTest::newRow("found") << "11.222.333/0001-81" << found << "Empresa Teste Ltda"
                               << ""
                               << ""
                               << "";
        // Wrong check digits bring a warning but do not stop the request. Only a wrong number of
        // digits does.
        QTest::newRow("wrong check digits, looked up all the same")
            << "11222333000180" << found << "Empresa Teste Ltda"
            << "Dígitos verificadores do CNPJ não conferem."
            << ""
            << "";
        // An object without "detalhe" means the company is unknown. The array in the row further
        // down is a malformed answer and is told differently.
        QTest::newRow("unknown to the registry") << kValid << result({{"other", 1}}) << ""
                                                 << ""
                                                 << "CNPJ não encontrado na Receita."
                                                 << "";
        QTest::newRow("refused") << kValid << refused("Limite da Receita.") << ""
                                 << ""
                                 << "Falha na consulta: Limite da Receita."
                                 << "";
        QTest::newRow("not an object") << kValid << result(Json::array()) << ""
                                       << ""
                                       << "Falha na consulta: resposta do servidor em formato inesperado"
                                       << "";
        // Refused before anything is sent, so the scripted company must not appear.
        QTest::newRow("15 digits") << "112223330001810" << found << ""
                                   << ""
                                   << ""
                                   << "CNPJ inválido (14 dígitos).";
    }
    void lookupFillsTheCard()
    {
        QFETCH(QString, typed);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, title);
        QFETCH(QString, warning);
        QFETCH(QString, told);
        QFETCH(QString, notice);
        Crm p;
        p.set("cnpj_detalhe", answer);
        CompanyLookup *lookup = p.lookup(p.screen);
        lookup->setCnpj(typed);
        lookup->consultar();
        QVERIFY(p.settle());
        const QString digits = asciiDigits(typed);
        // A notice is expected only where the number was refused locally, so it also tells that no
        // request may have gone out.
        QCOMPARE(p.count("cnpj_detalhe"), notice.isEmpty() ? 1 : 0);
        if (notice.isEmpty())
            QCOMPARE(p.requests("cnpj_detalhe").value(0).target,
                     QByteArray("/norvi-api/crm?action=cnpj_detalhe&agent=201&campaign=3&cnpj=" +
                                digits.toUtf8()));
        QCOMPARE(lookup->hasDetail(), !title.isEmpty());
        QCOMPARE(lookup->companyTitle(), title.isEmpty() ? QString("Empresa") : title);
        QCOMPARE(lookup->detailRows()->count(), title.isEmpty() ? 0 : 4);
        // The scripted company carries no CNPJ, so this value has to come from the number looked
        // up, with punctuation removed.
        QCOMPARE(lookup->detailCnpj(), title.isEmpty() ? QString() : digits);
        QCOMPARE(lookup->cnpjWarning(), warning);
        // Failures of the reads arrive here because the fixture ties them to the runner's error
        // with alsoTell().
        QCOMPARE(p.actions->error(), told);
        QCOMPARE(p.lastNotice(), notice);
        // The company found is checked for a client by its e-mail; a failed lookup checks nothing.
        QCOMPARE(p.count("cnpj_email_check"), title.isEmpty() ? 0 : 1);
    }

    void emailCheckNamesTheClient_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QString>("client"); // "id|name", "" for none
        // The id comes as the string "42" and has to be read as the number 42.
        QTest::newRow("an existing client")
            << "a+b@x.test" << result({{"exists", true}, {"clientid", "42"}, {"nome", "Ana"}}) << 1
            << "42|Ana";
        // The answer carries an id although exists is false. The flag decides, so client 9 is not
        // reported.
        QTest::newRow("not a client")
            << "a+b@x.test" << result({{"exists", false}, {"clientid", 9}}) << 1 << "";
        QTest::newRow("the check fails, quietly") << "a+b@x.test" << refused("WHMCS fora.") << 1 << "";
        QTest::newRow("no e-mail to check") << " " << result({{"exists", true}, {"clientid", 1}}) << 0 << "";
    }
    void emailCheckNamesTheClient()
    {
        QFETCH(QString, email);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(int, checks);
        QFETCH(QString, client);
        Crm p;
        p.set("cnpj_detalhe", result({{"detalhe", company(email)}}));
        p.set("cnpj_email_check", answer);
        CompanyLookup *lookup = p.lookup(p.screen);
        QStringList found;
        // The fallbacks -1 and "-" make a missing id or name show up in the comparison.
        connect(lookup, &CompanyLookup::existingClientFound, this, [&](const CrmClient &c) {
            found << QString::number(c.id.value_or(-1)) + "|" + c.name.value_or("-");
        });
        lookup->setCnpj(kValid);
        lookup->consultar();
        QVERIFY(p.settle());
        QCOMPARE(p.count("cnpj_email_check"), checks);
        if (checks)
            QCOMPARE(p.requests("cnpj_email_check").value(0).target,
                     QByteArray(
                         "/norvi-api/crm?action=cnpj_email_check&agent=201&campaign=3&email=a%2Bb%40x.test"));
        QCOMPARE(found, client.isEmpty() ? QStringList() : QStringList{client});
        // The check is an extra: when it fails or is skipped, the company stays on show and the
        // red line stays empty.
        QVERIFY(lookup->hasDetail());
        QCOMPARE(p.actions->error(), QString());
    }

    // The agent's own lookup waits for the one running and for the page's action; a picked match
    // (lookUp) does not.
    void consultarWaits_data()
    {
        QTest::addColumn<bool>("lookupRuns"); // else an action of the page runs
        QTest::newRow("a lookup runs") << true;
        QTest::newRow("an action of the page runs") << false;
    }
    void consultarWaits()
    {
        QFETCH(bool, lookupRuns);
        Crm p;
        CompanyLookup *lookup = p.lookup(p.screen);
        lookup->setCnpj(kValid);
        Gate gate;
        if (lookupRuns) {
            p.hold("cnpj=" + kValid.toUtf8());
            lookup->consultar();
            QVERIFY(waitUntil([&] { return p.count("cnpj_detalhe") == 1; }));
        } else {
            // Occupies the page's runner with an operation that ends only when the gate opens.
            QVERIFY(p.actions->start([&gate] { return waitFor(gate); }, QStringLiteral("Falha: ")));
        }
        // 1 when a held lookup is running, 0 when an action of the page is. The later counts are
        // relative to it.
        const int before = p.count("cnpj_detalhe");
        const int lookups = lookup->reads().sequence();
        lookup->consultar();
        // An unchanged sequence shows that the call was dropped on the spot, not queued for later.
        QCOMPARE(lookup->reads().sequence(), lookups);
        lookup->lookUp();
        QCOMPARE(lookup->reads().sequence(), lookups + 1);
        // The picked lookup reaches the backend while the other work is still unfinished. With a
        // held lookup it matches the same part and is held as well.
        QVERIFY(waitUntil([&] { return p.count("cnpj_detalhe") == before + 1; }));
        // One of these two frees the running work, depending on the row, and the other has nothing
        // to let go.
        gate.open();
        p.release();
        QVERIFY(p.settle());
        lookup->consultar();
        QVERIFY(p.settle());
        // One request from lookUp() and one from the last consultar(), which works again now that
        // nothing runs. The dropped call added none.
        QCOMPARE(p.count("cnpj_detalhe"), before + 2);
    }

    // A late answer (the company's or its e-mail check's) changes nothing once a newer lookup
    // started or the screen left.
    void lateLookupDropped_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("detail, overtaken by a newer lookup") << "cnpj_detalhe" << false;
        QTest::newRow("detail, after the screen left") << "cnpj_detalhe" << true;
        QTest::newRow("e-mail check, overtaken by a newer lookup") << "cnpj_email_check" << false;
        QTest::newRow("e-mail check, after the screen left") << "cnpj_email_check" << true;
    }
    void lateLookupDropped()
    {
        QFETCH(QString, held);
        QFETCH(bool, leaves);
        Crm p;
        CompanyLookup *lookup = p.lookup(p.screen);
        // The old check would name a client, so taking it late would raise existingClientFound and
        // fail the test.
        p.set("cnpj_email_check", result({{"exists", true}, {"clientid", 42}, {"nome", "Antiga"}}));
        // Each part matches the first company only: the newer lookup has another CNPJ and an
        // e-mail that begins with "outra".
        p.hold(held == "cnpj_detalhe" ? "cnpj=" + kValid.toUtf8() : QByteArray("email=contato"));
        lookup->setCnpj(kValid);
        lookup->consultar();
        QVERIFY(waitUntil([&] { return p.count(held) == 1; }));
        if (leaves) {
            p.leave();
        } else {
            p.set("cnpj_detalhe", result({{"detalhe", company("outra@empresa.test", "Outra SA")}}));
            p.set("cnpj_email_check", result({{"exists", false}}));
            lookup->setCnpj(kOther);
            lookup->lookUp();
            // The one operation left is the held one, so the newer lookup and its own e-mail check
            // have both ended.
            QVERIFY(waitUntil([&] { return lookup->hasDetail() && p.screen->runningOperations() == 1; }));
            QCOMPARE(lookup->companyTitle(), QString("Outra SA"));
        }
        QSignalSpy details(lookup, &CompanyLookup::detailChanged);
        QSignalSpy fields(lookup, &CompanyLookup::cnpjChanged);
        QSignalSpy clients(lookup, &CompanyLookup::existingClientFound);
        p.release();
        QVERIFY(p.settle());
        QCOMPARE(details.count(), 0);
        QCOMPARE(fields.count(), 0);
        QCOMPARE(clients.count(), 0);
        QCOMPARE(p.f.notices.history(), QStringList());
        if (!leaves) {
            // The late answer must not bring its own number back into the field.
            QCOMPARE(lookup->cnpj(), kOther);
            QCOMPARE(p.actions->error(), QString());
        }
    }

    // ---- CrmClientActions ----

    void registersTheCompanyOnShow_data()
    {
        QTest::addColumn<QString>("telefone"); // the company's
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("phone"); // as sent
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("existing");
        QTest::newRow("registered") << "1133334444"
                                    << result(
                                           {{"ok", true}, {"clientid", 42}, {"nome", "Empresa Teste Ltda"}})
                                    << "1133334444"
                                    << "Cliente #42 cadastrado no WHMCS e vinculado à chamada."
                                    << ""
                                    << "Cliente WHMCS #42\nEmpresa Teste Ltda"
                                    << "";
        // A blank telefone makes the call's number go out. The answer is not ok, yet it names
        // client 42, who is then shown as the client. It carries no name, so the client text has
        // one line.
        QTest::newRow("a client already; the call's number")
            << " " << result({{"ok", false}, {"exists", true}, {"clientid", 42}}) << "11955550101"
            << "Já existe cliente #42 para este email."
            << ""
            << "Cliente WHMCS #42"
            << "Já existe cliente WHMCS #42 para este email.";
        // The request is answered, but the data inside says no. In the next row the backend itself
        // refuses, and both end on the red line with the same prefix.
        QTest::newRow("refused in the answer")
            << "1133334444" << result({{"ok", false}, {"error", "Email invalido no WHMCS."}}) << "1133334444"
            << ""
            << "Falha ao cadastrar: Email invalido no WHMCS."
            << ""
            << "";
        QTest::newRow("refused by the backend") << "1133334444" << refused("Sem permissao.") << "1133334444"
                                                << ""
                                                << "Falha ao cadastrar: Sem permissao."
                                                << ""
                                                << "";
    }
    void registersTheCompanyOnShow()
    {
        QFETCH(QString, telefone);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, phone);
        QFETCH(QString, notice);
        QFETCH(QString, told);
        QFETCH(QString, client);
        QFETCH(QString, existing);
        Crm p;
        p.set("cnpj_cadastrar", answer);
        CrmClientActions *actions = p.client(p.screen);
        actions->cadastrar(); // no company on show yet
        // Without a company the call returns without starting anything.
        QVERIFY(!p.actions->isRunning());
        Json detail = company();
        detail["telefone"] = telefone.toStdString();
        actions->setCompany(companyOf(detail), kValid);
        actions->cadastrar();
        QVERIFY(p.actions->isBusy());
        QVERIFY(p.settle());
        // One request in all: the first cadastrar() sent none, and setting a company does not set
        // off an e-mail check by itself.
        QCOMPARE(p.backend.requests().size(), 1);
        // Compared byte for byte, so the order of the keys and their types count: agent is a
        // string, campaign and callid are numbers.
        QCOMPARE(
            p.backend.requests().value(0).body,
            QByteArray(R"({"action":"cnpj_cadastrar","agent":"201","campaign":3,"cnpj":"11222333000181",)"
                       R"("callid":77,"email":"contato@empresa.test","phonenumber":)" +
                       ('"' + phone.toUtf8() + "\"}")));
        QCOMPARE(p.lastNotice(), notice);
        QCOMPARE(p.actions->error(), told);
        QCOMPARE(actions->clientText(), client);
        QCOMPARE(actions->existingText(), existing);
        QVERIFY(!p.actions->isBusy());
    }

    // A registration's late answer, taken or refused, changes nothing once another company is on
    // show or the screen left.
    void lateRegistrationDropped_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<bool>("leaves");
        const ScriptedAnswer registered = result({{"ok", true}, {"clientid", 42}});
        QTest::newRow("registered, another company on show") << registered << false;
        QTest::newRow("refused, another company on show") << refused("Sem permissao.") << false;
        QTest::newRow("registered, after the screen left") << registered << true;
        QTest::newRow("refused, after the screen left") << refused("Sem permissao.") << true;
    }
    void lateRegistrationDropped()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(bool, leaves);
        Crm p;
        // Held through the answer itself, so the registration waits whatever its body contains.
        answer.held = true;
        p.set("cnpj_cadastrar", answer);
        CrmClientActions *actions = p.client(p.screen);
        actions->setCompany(companyOf(company()), kValid);
        actions->cadastrar();
        QVERIFY(waitUntil([&] { return p.count("cnpj_cadastrar") == 1; }));
        if (leaves)
            p.leave();
        else
            actions->setCompany(std::nullopt, QString()); // a lookup started
        // Made after the company was changed, since that may signal a change of its own.
        QSignalSpy changes(actions, &CrmClientActions::clientChanged);
        p.release();
        QVERIFY(p.settle());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(p.f.notices.history(), QStringList());
        if (!leaves) {
            QVERIFY(!actions->hasClient());
            // Matters for the refused row: its failure belongs to a company that is no longer on
            // show.
            QCOMPARE(p.actions->error(), QString());
            // Dropping the answer still has to end the action, or the page could not start
            // another.
            QVERIFY(!p.actions->isRunning());
        }
    }

    void sendsATemplate_data()
    {
        QTest::addColumn<ScriptedAnswer>("templates");
        // The index the agent chooses. An invalid QVariant stands for closing the dialog without a
        // choice.
        QTest::addColumn<QVariant>("pick");
        QTest::addColumn<ScriptedAnswer>("send");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("sent"); // the template sent, "" for none
        QTest::addColumn<QString>("notice");
        const ScriptedAnswer two = result({{"templates", {"Boas-vindas", "Cobranca"}}});
        const ScriptedAnswer ok = result({{"ok", true}});
        QTest::newRow("sent") << two << QVariant(1) << ok << 1 << "Cobranca"
                              << "Email \"Cobranca\" enviado ao cliente.";
        QTest::newRow("dismissed") << two << QVariant() << ok << 1 << ""
                                   << "";
        // The ok here is the string "true", not a boolean, and counts as a refusal. The error
        // beside it is what the agent reads.
        QTest::newRow("refused in the answer")
            << two << QVariant(0) << result({{"ok", "true"}, {"error", "Template inativo"}}) << 1
            << "Boas-vindas"
            << "Falha ao enviar: Template inativo";
        QTest::newRow("refused by the backend")
            << two << QVariant(0) << refused("SMTP fora.") << 1 << "Boas-vindas"
            << "Falha no email: SMTP fora.";
        // An object without "templates" is taken as an empty list, so the agent gets a notice and
        // no dialog.
        QTest::newRow("no templates") << result({{"other", 1}}) << QVariant(0) << ok << 0 << ""
                                      << "Sem templates de email no WHMCS.";
        QTest::newRow("templates refused") << refused("WHMCS fora.") << QVariant(0) << ok << 0 << ""
                                           << "Falha no email: WHMCS fora.";
    }
    void sendsATemplate()
    {
        QFETCH(ScriptedAnswer, templates);
        QFETCH(QVariant, pick);
        QFETCH(ScriptedAnswer, send);
        QFETCH(int, asked);
        QFETCH(QString, sent);
        QFETCH(QString, notice);
        Crm p;
        p.set("templates", templates);
        p.set("send_email", send);
        QList<QVariantMap> questions;
        // Keeps the parameters of each dialog for the checks below, then answers at once with the
        // row's choice.
        p.f.dialogs.setScript([&](DialogRequest *r) {
            questions << r->params();
            r->resolve(pick);
        });
        CrmClientActions *actions = p.client(p.screen);
        actions->enviarEmail(); // no client yet
        QVERIFY(!p.actions->isRunning());
        actions->setCompany(companyOf(company()), kValid);
        // Has to follow setCompany(), which forgets the client shown before.
        actions->showExisting(CrmClient::fromEmailCheck(Json{{"exists", true}, {"clientid", 42}}));
        actions->enviarEmail();
        QVERIFY(p.settle());
        // The list is fetched once in each row. The call made before there was a client fetched
        // nothing.
        QCOMPARE(p.count("templates"), 1);
        QCOMPARE(questions.size(), asked);
        if (asked) {
            QCOMPARE(questions.value(0).value("title").toString(), QString("Enviar email rápido"));
            QCOMPARE(questions.value(0).value("options").toStringList(),
                     (QStringList{"Boas-vindas", "Cobranca"}));
        }
        QCOMPARE(p.count("send_email"), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(
                p.requests("send_email").value(0).body,
                QByteArray(R"({"action":"send_email","agent":"201","campaign":3,"clientid":42,"template":)" +
                           ('"' + sent.toUtf8() + "\"}")));
        QCOMPARE(p.lastNotice(), notice);
        QCOMPARE(p.actions->error(), QString()); // told as a notice, never on the red line
        QVERIFY(actions->hasClient());
    }

    void opensTheAdminPage()
    {
        Crm p;
        CrmClientActions *actions = p.client(p.screen);
        actions->showExisting(CrmClient::fromEmailCheck(
            Json{{"exists", true}, {"clientid", 7}, {"admin", "https://crm.test/a"}}));
        actions->abrirWhmcs();
        QCOMPARE(p.f.desktop.opened, QList<QUrl>{QUrl("https://crm.test/a/clientssummary.php?userid=7")});
        // Another company forgets its client, not where the admin pages are.
        actions->setCompany(companyOf(company()), kOther);
        QVERIFY(!actions->hasClient());
        actions->abrirWhmcs();
        // Still the one page opened before: without a client abrirWhmcs() opens nothing.
        QCOMPARE(p.f.desktop.opened.size(), 1);
        // This answer carries no admin address, so the link for client 8 has to use the one kept
        // from client 7.
        actions->showExisting(CrmClient::fromEmailCheck(Json{{"exists", true}, {"clientid", 8}}));
        QCOMPARE(actions->clientLinkText(), QString("https://crm.test/a/clientssummary.php?userid=8"));
    }

    // ---- under no screen ----

    // Each part runs its operations on its own; what needs the screen's window (asking for the
    // template, the browser) is not started.
    void partsWorkUnderNoScreen()
    {
        Crm p;
        p.set("cnpj_consulta",
              result({{"matches", {{{"razao_social", "Com"}, {"cnpj", kValid.toStdString()}}}}}));
        p.set("cnpj_email_check", result({{"exists", true}, {"clientid", 5}}));
        // Declared before the lookup and the client that are given it, so it is destroyed after
        // them.
        ActionRunner actions(nullptr);
        CompanySearch search(p.api, QStringLiteral("201"), 77, 3, nullptr);
        CompanyLookup lookup(p.api, QStringLiteral("201"), 3, actions, nullptr);
        CrmClientActions client(p.api, QStringLiteral("201"), 77, QStringLiteral("11955550101"), 3, actions,
                                nullptr);

        search.setSearchText(QStringLiteral("com"));
        search.buscar();
        // Waits on the part's own state, because settle() watches the fixture's screen and these
        // operations do not run there.
        QVERIFY(waitUntil([&] { return search.matches().size() == 1; }));
        QSignalSpy picks(&search, &CompanySearch::picked);
        search.pickMatch(0);
        QCOMPARE(picks.value(0).value(0).toString(), kValid);

        QList<CrmClient> found;
        connect(&lookup, &CompanyLookup::existingClientFound, this, [&](const CrmClient &c) { found << c; });
        lookup.setCnpj(kValid);
        lookup.consultar();
        QVERIFY(waitUntil([&] { return found.size() == 1; }));
        QCOMPARE(found.value(0).id, std::optional<qint64>(5));
        QCOMPARE(lookup.companyTitle(), QString("Empresa Teste Ltda"));

        // Done by hand here: the company and its number go from the lookup to the client actions,
        // which know nothing of the lookup.
        client.setCompany(lookup.detail(), lookup.detailCnpj());
        client.cadastrar();
        QVERIFY(actions.isBusy());
        // The client can be set before the action has ended. Both are waited for, so the check
        // after enviarEmail() below is not misled by the registration.
        QVERIFY(waitUntil([&] { return client.hasClient() && !actions.isRunning(); }));
        QCOMPARE(client.clientText(), QString("Cliente WHMCS #42\nEmpresa Teste Ltda"));
        QCOMPARE(p.requests("cnpj_cadastrar").value(0).json().value("cnpj", ""), kValid.toStdString());

        client.enviarEmail();
        QVERIFY(!actions.isRunning());
        client.abrirWhmcs();
        // Gives a request started by mistake time to arrive, since a count taken at once would be
        // zero either way.
        QTest::qWait(50);
        QCOMPARE(p.count("templates"), 0);
    }
};

// Runs with an event loop but no GUI application: the screens here are bare and no window is
// drawn.
QTEST_GUILESS_MAIN(TestCrmParts)
#include "test_crm_parts.moc"
