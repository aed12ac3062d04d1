// Customer registration over real HTTP (fake backend): every CRM request as sent, the lookup,
// the client section, the registration, the admin link and the e-mail templates, with every text.
#include "cnpj.h"
#include "console_fixture.h"
#include "customer_register_screen.h"
#include "stack_fixture.h"

#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>
#include <mutex>

// Drives the screen's search, lookup and client parts without a window and compares what was sent,
// shown and told. The fixture keeps one scripted answer per CRM action, which a test may replace
// between steps; the server's thread reads the same map, so access goes through a mutex. The usual
// order is to script the answers, open the screen, look a company up, then register or e-mail,
// waiting after each step until nothing runs. Client actions depend on that order, as they need a
// company looked up or a client known.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

const QByteArray kCrm = "/norvi-api/crm";
// Both constants have 14 digits and right check digits, so a lookup of either gives no warning.
const QString kValid = QStringLiteral("11222333000181");
const QString kOther = QStringLiteral("12345678000195");

// The outer ok belongs to the backend's envelope. Some actions put a second ok inside data, so a
// request can succeed on the outside and still be refused within; the tests cover both levels.
ScriptedAnswer result(const Json &data)
{
    return ScriptedAnswer::json({{"ok", true}, {"data", data}});
}

// Only the e-mail is a parameter, because it decides whether the lookup is followed by an e-mail
// check.
Json company(const QString &email = QStringLiteral("contato@empresa.test"))
{
    return {{"razao_social", "Empresa Teste Ltda"},
            {"nome_fantasia", "Teste"},
            {"situacao", "ATIVA"},
            {"email", email.toStdString()},
            {"telefone", "1133334444"},
            {"cidade", "Sao Paulo"},
            {"uf", "SP"},
            {"logradouro", "Rua A"},
            {"numero", "10"},
            {"bairro", "Centro"},
            {"cep", "01000-000"}};
}

// The action of a recorded CRM request, from its query or its body.
QString actionOf(const RecordedRequest &r)
{
    if (r.method == "POST") return QString::fromStdString(r.json().value("action", ""));
    const QByteArray target = r.target;
    return QUrlQuery(QString::fromUtf8(target.mid(target.indexOf('?') + 1))).queryItemValue("action");
}

// The order of the members matters: the configuration needs the backend's address and the API
// needs the configuration. Reordering them would use a member before it is built.
struct Register
{
    // Answers by action, read by the server's thread: made before the server and gone after it.
    std::mutex mutex;
    QMap<QString, ScriptedAnswer> answers;
    // Held lookups, by CNPJ: kept back until released.
    QStringList heldCnpjs;
    FakeBackend backend;
    TestConfig t{TestConfig::configured(backend.baseUrl())};
    NorviApi api{*t.config};
    StackFixture f;
    // Null until open() is called, so idle(), settle() and the helpers built on them must not run
    // before it.
    CustomerRegisterScreen *screen = nullptr;
    QList<QVariantMap> asked;

    Register()
    {
        set("cnpj_consulta", result({{"matches", Json::array()}}));
        set("cnpj_detalhe", result({{"detalhe", company()}}));
        set("cnpj_email_check", result({{"exists", false}}));
        set("cnpj_cadastrar", result({{"ok", true}, {"clientid", 42}, {"nome", "Empresa Teste Ltda"}}));
        set("templates", result({{"templates", {"Boas-vindas", "Cobranca"}}}));
        set("send_email", result({{"ok", true}}));
        // An action without a script gets a 404. The answer is a copy, so marking it held below
        // leaves the scripted one as it was.
        const auto handler = [this](const RecordedRequest &r) {
            std::lock_guard lock(mutex);
            ScriptedAnswer answer = answers.value(actionOf(r), ScriptedAnswer::raw(404, "{}"));
            // Holding by CNPJ lets one lookup hang while another is answered: a held
            // 11222333000181 matches only a target with cnpj=11222333000181 in it.
            for (const QString &held : heldCnpjs)
                if (r.target.contains("cnpj=" + held.toUtf8())) answer.held = true;
            return answer;
        };
        backend.on("GET", kCrm, handler);
        backend.on("POST", kCrm, handler);
    }

    // Takes effect for requests handled from now on; one already handled keeps the copy it was
    // given. Tests use this to give two lookups different answers.
    void set(const QString &action, ScriptedAnswer answer)
    {
        std::lock_guard lock(mutex);
        answers[action] = std::move(answer);
    }

    // The defaults describe a call with id 77, campaign 3 and a phone; passing nullopt leaves one
    // out. Answers that the opening lookup needs must be set before this call, since a full CNPJ
    // is looked up at once.
    void open(std::optional<QString> cnpj = std::nullopt, std::optional<qint64> callId = 77,
              std::optional<qint64> campaign = 3,
              std::optional<QString> phone = QStringLiteral("11955550101"))
    {
        f.stack.open(new Blank);
        screen = new CustomerRegisterScreen(api, QStringLiteral("201"), callId, std::move(cnpj),
                                            std::move(phone), campaign);
        f.stack.open(screen);
        QCoreApplication::processEvents(); // the stack starts the screen on the next turn
    }

    // Every dialog answered with `answer`, its parameters kept.
    void answer(QVariant answer)
    {
        // The script runs later, when a dialog is asked for, so the answer is captured by value.
        // For the template sheet it is the zero-based option, and an empty QVariant stands for a
        // dismissed sheet.
        f.dialogs.setScript([this, answer](DialogRequest *r) {
            asked.append(r->params());
            r->resolve(answer);
        });
    }

    // Counts requests as they were received, so one whose answer is still held is included. Tests
    // rely on this to know that a request is on its way.
    int count(const QString &action) const
    {
        int n = 0;
        for (const RecordedRequest &r : backend.requests())
            if (actionOf(r) == action) ++n;
        return n;
    }
    // All three are needed: busy() can already be false while an older e-mail check still waits
    // for its answer, and a search has its own flag.
    bool idle() const
    {
        return !screen->busy() && !screen->search()->searching() && screen->runningOperations() == 0;
    }
    // True at once if nothing runs, so it has to follow the call that starts the work. False means
    // that the wait ran out.
    bool settle()
    {
        return waitUntil([this] { return idle(); });
    }
    // With no notices the index is -1, for which value() gives an empty string; comparing with ""
    // therefore means that nothing was told.
    QString lastNotice() const { return f.notices.history().value(f.notices.history().size() - 1); }

    // Looks up `cnpj` from the field and waits for the lookup and its e-mail check.
    bool lookUp(const QString &cnpj = kValid)
    {
        // Returns true also when the CNPJ was refused and nothing was sent; the caller checks the
        // request count or the detail for the outcome.
        screen->lookup()->setCnpj(cnpj);
        screen->lookup()->consultar();
        return settle();
    }
    // True only says that the work ended, not that the client was registered, so the refusal tests
    // use it as well.
    bool registered()
    {
        screen->client()->cadastrar();
        return settle();
    }
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name. The screen and its
// backend are built anew inside the test slots, so no script or client carries over from one row
// to the next.
class TestCustomerRegisterScreen : public QObject
{
    Q_OBJECT

private slots:
    // Query order, percent-encoding, and campaign and call id only when given.
    void getRequests_data()
    {
        // Absence needs a negative number here because 0 is a campaign in its own right, which one
        // of the rows sends.
        QTest::addColumn<qint64>("campaign"); // -1 for none
        QTest::addColumn<qint64>("callId");   // -1 for none
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("search");
        QTest::addColumn<QByteArray>("lookup");
        // The plus sign must travel as %2B, since a bare + can be read as a space: "+55 11"
        // becomes %2B55%2011.
        QTest::newRow("campaign and call")
            << qint64(3) << qint64(77) << "telefone"
            << "+55 11"
            << QByteArray(
                   "/norvi-api/"
                   "crm?action=cnpj_consulta&agent=201&campaign=3&tipo=telefone&q=%2B55%2011&callid=77")
            << QByteArray("/norvi-api/crm?action=cnpj_detalhe&agent=201&campaign=3&cnpj=11222333000181");
        // Parameters without a value are left out altogether, not sent empty.
        QTest::newRow("neither")
            << qint64(-1) << qint64(-1) << "email"
            << "a+b@x.com"
            << QByteArray("/norvi-api/crm?action=cnpj_consulta&agent=201&tipo=email&q=a%2Bb%40x.com")
            << QByteArray("/norvi-api/crm?action=cnpj_detalhe&agent=201&cnpj=11222333000181");
        // The marks ( ) ! * ' ~ stay as they are, while the space, &, = and / become %20, %26, %3D
        // and %2F. Left bare, the & would end the q parameter. Campaign 0 is sent as campaign=0,
        // so presence is what counts, not being non-zero.
        QTest::newRow("campaign 0, URI-component marks kept")
            << qint64(0) << qint64(5) << "cnpj"
            << "a(b)!*'~ &=/"
            << QByteArray(
                   "/norvi-api/"
                   "crm?action=cnpj_consulta&agent=201&campaign=0&tipo=cnpj&q=a(b)!*'~%20%26%3D%2F&callid=5")
            << QByteArray("/norvi-api/crm?action=cnpj_detalhe&agent=201&campaign=0&cnpj=11222333000181");
    }
    void getRequests()
    {
        QFETCH(qint64, campaign);
        QFETCH(qint64, callId);
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QByteArray, search);
        QFETCH(QByteArray, lookup);
        Register r;
        // An existing client found by its e-mail makes enviarEmail possible without a
        // registration.
        r.set("cnpj_email_check", result({{"exists", true}, {"clientid", 42}}));
        r.open(std::nullopt, callId < 0 ? std::nullopt : std::optional<qint64>(callId),
               campaign < 0 ? std::nullopt : std::optional<qint64>(campaign));
        r.screen->search()->setMode(mode);
        r.screen->search()->setSearchText(text);
        r.screen->search()->buscar();
        QVERIFY(r.settle());
        QVERIFY(r.lookUp());
        // The sheet's answer has to be in place before enviarEmail. Choosing an option also sends
        // a POST, which the list of GETs below leaves out.
        r.answer(0);
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        // Built from the row: 3 gives "&campaign=3", 0 gives "&campaign=0" and -1 gives nothing.
        const QByteArray campaignPart = campaign < 0 ? "" : "&campaign=" + QByteArray::number(campaign);
        QList<QByteArray> targets;
        for (const RecordedRequest &request : r.backend.requests("GET", kCrm))
            targets << request.target;
        // Compares the order as well as the text: search, lookup, e-mail check, templates. The
        // call id appears in the search alone.
        QCOMPARE(targets, (QList<QByteArray>{search, lookup,
                                             "/norvi-api/crm?action=cnpj_email_check&agent=201" +
                                                 campaignPart + "&email=contato%40empresa.test",
                                             "/norvi-api/crm?action=templates&agent=201" + campaignPart}));
        QCOMPARE(r.backend.requests().value(0).header("X-API-Key"), QByteArray("test-key"));
    }

    // JSON bodies: key order, numbers for campaign, callid and clientid, texts for the rest.
    void postBodies_data()
    {
        QTest::addColumn<qint64>("campaign"); // -1 for none
        QTest::addColumn<qint64>("callId");   // -1 for none
        QTest::addColumn<QString>("phone");   // "-" for none
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("telefone");
        QTest::addColumn<QByteArray>("registration");
        QTest::addColumn<QByteArray>("send");
        // The bodies are compared byte for byte, so a changed key order or a number sent as text
        // fails the row. Here the company's own phone is sent, not the call's.
        QTest::newRow("everything")
            << qint64(3) << qint64(77) << "11955550101"
            << "contato@empresa.test"
            << "1133334444"
            << QByteArray(R"({"action":"cnpj_cadastrar","agent":"201","campaign":3,"cnpj":"11222333000181",)"
                          R"("callid":77,"email":"contato@empresa.test","phonenumber":"1133334444"})")
            << QByteArray(
                   R"({"action":"send_email","agent":"201","campaign":3,"clientid":42,"template":"Cobranca"})");
        // The blank e-mail is dropped from the body, and with no phone from the company the call's
        // phone 11955550101 takes its place.
        QTest::newRow("no campaign, no call, no e-mail; the call's phone")
            << qint64(-1) << qint64(-1) << "11955550101"
            << "  "
            << ""
            << QByteArray(R"({"action":"cnpj_cadastrar","agent":"201","cnpj":"11222333000181",)"
                          R"("phonenumber":"11955550101"})")
            << QByteArray(R"({"action":"send_email","agent":"201","clientid":42,"template":"Cobranca"})");
        // With the company's phone blank and none from the call, phonenumber is left out. Campaign
        // 0 must still be present in both bodies.
        QTest::newRow("no phone at all")
            << qint64(0) << qint64(5) << "-"
            << ""
            << " "
            << QByteArray(R"({"action":"cnpj_cadastrar","agent":"201","campaign":0,"cnpj":"11222333000181",)"
                          R"("callid":5})")
            << QByteArray(
                   R"({"action":"send_email","agent":"201","campaign":0,"clientid":42,"template":"Cobranca"})");
    }
    void postBodies()
    {
        QFETCH(qint64, campaign);
        QFETCH(qint64, callId);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, telefone);
        QFETCH(QByteArray, registration);
        QFETCH(QByteArray, send);
        Register r;
        // The e-mail goes in through the helper and the phone is overwritten afterwards, so each
        // row controls both contact values.
        Json detail = company(email);
        detail["telefone"] = telefone.toStdString();
        r.set("cnpj_detalhe", result({{"detalhe", detail}}));
        r.open(std::nullopt, callId < 0 ? std::nullopt : std::optional<qint64>(callId),
               campaign < 0 ? std::nullopt : std::optional<qint64>(campaign),
               phone == "-" ? std::nullopt : std::optional<QString>(phone));
        QVERIFY(r.lookUp());
        QVERIFY(r.registered());
        // Option 1 of "Boas-vindas" and "Cobranca" is the second, which is the template named in
        // the expected body.
        r.answer(1);
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        const QList<RecordedRequest> posts = r.backend.requests("POST", kCrm);
        // Checked before at(0) and at(1), which must not be used beyond the end of the list.
        // Lookup, e-mail check and templates are GETs, so just the registration and the e-mail
        // remain.
        QCOMPARE(posts.size(), 2);
        QCOMPARE(posts.at(0).body, registration);
        QCOMPARE(posts.at(1).body, send);
        QCOMPARE(posts.at(0).header("Content-Type"), QByteArray("application/json"));
    }

    void opening_data()
    {
        QTest::addColumn<QString>("given"); // "-" for none
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("lookups");
        QTest::addColumn<QString>("notice");
        // The punctuation is stripped on the way into the field, and the 14 digits left start a
        // lookup unasked.
        QTest::newRow("formatted, 14 digits") << "12.345.678/0001-95"
                                              << "12345678000195" << 1 << "";
        // A short number given at opening is left in the field without a notice, unlike one the
        // user submits in cnpjLength.
        QTest::newRow("13 digits only fill the field") << "1234567800019"
                                                       << "1234567800019" << 0 << "";
        // Too many digits are neither cut nor cleared: the field shows all 15 and the user is
        // told.
        QTest::newRow("15 digits are refused") << "123456780001950"
                                               << "123456780001950" << 0 << "CNPJ inválido (14 dígitos).";
        QTest::newRow("none") << "-"
                              << "" << 0 << "";
    }
    void opening()
    {
        QFETCH(QString, given);
        QFETCH(QString, field);
        QFETCH(int, lookups);
        QFETCH(QString, notice);
        Register r;
        r.open(given == "-" ? std::nullopt : std::optional<QString>(given));
        QCOMPARE(r.screen->lookup()->cnpj(), field);
        // Read before settle(), so it shows that the opening itself started the lookup, or that it
        // started none.
        QCOMPARE(r.screen->busy(), lookups > 0);
        QVERIFY(r.settle());
        QCOMPARE(r.count("cnpj_detalhe"), lookups);
        QCOMPARE(r.screen->lookup()->hasDetail(), lookups > 0);
        QCOMPARE(r.lastNotice(), notice);
    }

    // Exactly 14 digits; wrong check digits are told but still looked up.
    void cnpjLength_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("warning");
        // The length is judged on digits alone: 12.345.678/0001-9 has 17 characters but 13 digits.
        QTest::newRow("13 digits") << "12.345.678/0001-9" << false << "";
        QTest::newRow("15 digits") << "112223330001810" << false << "";
        QTest::newRow("right check digits") << "11.222.333/0001-81" << true << "";
        QTest::newRow("wrong check digits")
            << "11222333000180" << true << QString("Dígitos verificadores do CNPJ não conferem.");
    }
    void cnpjLength()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(QString, warning);
        Register r;
        r.open();
        // The wait succeeds for a refused number too; whether a request went out is read from the
        // count that follows.
        QVERIFY(r.lookUp(typed));
        QCOMPARE(r.count("cnpj_detalhe"), sent ? 1 : 0);
        QCOMPARE(r.lastNotice(), sent ? QString() : QString("CNPJ inválido (14 dígitos)."));
        // The warning about check digits is a property of the lookup, apart from the notices: the
        // last row has a warning and no notice.
        QCOMPARE(r.screen->lookup()->cnpjWarning(), warning);
        // The typed text is reduced to digits the same way for the comparison, so
        // 11.222.333/0001-81 must arrive as 11222333000181.
        if (sent)
            QVERIFY(r.backend.requests().value(0).target.endsWith(
                "cnpj=" + QString(typed).remove(QRegularExpression("\\D")).toUtf8()));
    }

    void checkDigits_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("match");
        // The first 12 digits times 5,4,3,2,9,8,7,6,5,4,3,2 add up to 102, which leaves 3 modulo
        // 11, and 11-3 gives 8. With that 8 appended and weights starting at 6, the sum is 120,
        // the remainder 10 and the second digit 1: hence 81.
        QTest::newRow("valid") << "11222333000181" << true;
        QTest::newRow("valid, first check digit 0") << "90011122000176" << true;
        // One row breaks the first check digit and the next the second, so that comparing only one
        // of the two would be noticed.
        QTest::newRow("first off") << "11222333000191" << false;
        QTest::newRow("second off") << "11222333000182" << false;
        // A wrong length is a plain false, so callers need not count the digits first.
        QTest::newRow("13 digits") << "1122233300018" << false;
    }
    void checkDigits()
    {
        QFETCH(QString, digits);
        QFETCH(bool, match);
        QCOMPARE(cnpjCheckDigitsMatch(digits), match);
    }

    void search()
    {
        Register r;
        r.open();
        // Blank text is stopped before the network: a notice is shown and the backend sees no
        // request.
        r.screen->search()->setSearchText("   ");
        r.screen->search()->buscar();
        QCOMPARE(r.lastNotice(), QString("Digite algo para buscar."));
        QCOMPARE(r.backend.requests().size(), 0);

        // Twenty matches against a display limit of 15: the full list is kept, and the last one
        // shown is index 14, "Empresa 14".
        Json many = Json::array();
        for (int i = 0; i < 20; ++i)
            many.push_back({{"razao_social", "Empresa " + std::to_string(i)}, {"cnpj", "1"}});
        r.set("cnpj_consulta", result({{"matches", many}}));
        r.screen->search()->setSearchText("  empresa ");
        r.screen->search()->buscar();
        // Searching is already true when buscar() returns, before any answer can have been
        // handled.
        QVERIFY(r.screen->search()->searching());
        QVERIFY(r.settle());
        // The blank attempt sent nothing, so this is the first request. "  empresa " has been
        // trimmed, and the closing & is there because callid follows.
        QVERIFY(r.backend.requests().value(0).target.contains("&q=empresa&"));
        QCOMPARE(r.screen->search()->matches().size(), 20);
        QCOMPARE(r.screen->search()->shownMatches().size(), 15);
        QCOMPARE(r.screen->search()->shownMatches().last().toMap().value("title").toString(),
                 QString("Empresa 14"));
        // Changing the mode drops the old matches but keeps the typed text, as the searches below
        // run without setting it again.
        r.screen->search()->setMode("email");
        QCOMPARE(r.screen->search()->searchLabel(), QString("Buscar por email"));
        QCOMPARE(r.screen->search()->matches().size(), 0);

        r.set("cnpj_consulta", result({{"matches", Json::array()}}));
        r.screen->search()->buscar();
        QVERIFY(r.settle());
        // An empty result is told as a notice, while the two failures that follow are put in the
        // screen's error.
        QCOMPARE(r.lastNotice(), QString("Nenhuma empresa encontrada."));

        r.set("cnpj_consulta", refused("Receita fora do ar."));
        r.screen->search()->buscar();
        QVERIFY(r.settle());
        QCOMPARE(r.screen->error(), QString("Falha na busca: Receita fora do ar."));

        // One element that is not an object spoils the whole answer; the valid first match is not
        // shown by itself.
        r.set("cnpj_consulta", result({{"matches", {{{"cnpj", "1"}}, "texto"}}}));
        r.screen->search()->buscar();
        QVERIFY(r.settle());
        QCOMPARE(r.screen->error(), QString("Falha na busca: resposta do servidor em formato inesperado"));
    }

    void matchLines_data()
    {
        QTest::addColumn<QByteArray>("match");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // With everything present the legal name wins over the trade name and the formatted CNPJ
        // over the plain one.
        QTest::newRow("everything")
            << QByteArray(
                   R"({"razao_social":"A Ltda","nome_fantasia":"A","cnpj_fmt":"11.222.333/0001-81","cnpj":"11222333000181","onde":"WHMCS"})")
            << "A Ltda" << QString("11.222.333/0001-81  ·  WHMCS");
        // Without "onde" the separator is dropped as well, so the subtitle is the bare CNPJ.
        QTest::newRow("fallbacks") << QByteArray(R"({"nome_fantasia":"A","cnpj":"11222333000181"})") << "A"
                                   << "11222333000181";
        // "Empresa" stands in for a missing name. The separator comes with "onde" even if there is
        // no CNPJ before it, which is why the subtitle begins with blanks.
        QTest::newRow("nothing but where")
            << QByteArray(R"({"onde":"Receita"})") << "Empresa" << QString("  ·  Receita");
    }
    void matchLines()
    {
        QFETCH(QByteArray, match);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        Register r;
        r.set("cnpj_consulta", result({{"matches", {Json::parse(match.toStdString())}}}));
        r.open();
        r.screen->search()->setSearchText("x");
        r.screen->search()->buscar();
        QVERIFY(r.settle());
        // If the list were empty, value(0) would give an empty map and the comparison would fail
        // instead of crashing.
        const QVariantMap line = r.screen->search()->shownMatches().value(0).toMap();
        QCOMPARE(line.value("title").toString(), title);
        QCOMPARE(line.value("subtitle").toString(), subtitle);
    }

    void pickMatch()
    {
        Register r;
        // The first match has only the formatted number, which is for display; a lookup needs the
        // cnpj field itself.
        r.set("cnpj_consulta", result({{"matches",
                                        {{{"razao_social", "Sem"}, {"cnpj_fmt", "11.222.333/0001-81"}},
                                         {{"razao_social", "Com"}, {"cnpj", "11.222.333/0001-81"}}}}}));
        r.open();
        r.screen->search()->setSearchText("x");
        r.screen->search()->buscar();
        QVERIFY(r.settle());
        r.screen->search()->pickMatch(0);
        QCOMPARE(r.lastNotice(), QString("Empresa sem CNPJ."));
        // A refused pick leaves the list standing, so the user can choose another match.
        QCOMPARE(r.screen->search()->matches().size(), 2);
        r.screen->search()->pickMatch(1);
        // The match carried punctuation; the field holds the 14 digits. Field and list both change
        // at once, before the lookup is answered.
        QCOMPARE(r.screen->lookup()->cnpj(), kValid);
        QCOMPARE(r.screen->search()->matches().size(), 0);
        QVERIFY(r.settle());
        // One lookup in all, so the refused pick sent none.
        QCOMPARE(r.count("cnpj_detalhe"), 1);
        QVERIFY(r.screen->lookup()->hasDetail());
    }

    void detailRows_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("rows");
        // City and state share one row, and street, number and district another, joined with
        // commas.
        QTest::newRow("full")
            << QByteArray::fromStdString(company().dump()) << "Empresa Teste Ltda"
            << "Teste"
            << QStringList{"Situação|ATIVA",           "Email|contato@empresa.test", "Telefone|1133334444",
                           "Cidade/UF|Sao Paulo / SP", "Endereço|Rua A, 10, Centro", "CEP|01000-000"};
        // Blank, null and missing values count alike and hide their row. A number such as 12 is
        // turned into text. Blanks are only used to decide: "  Vila " is shown untrimmed, so ", "
        // plus its own two spaces makes three. With no city the state stands without the slash.
        QTest::newRow("blanks hide rows; only uf")
            << QByteArray(R"({"razao_social":"  ","nome_fantasia":null,"situacao":"","email":" ","uf":"SP",)"
                          R"("numero":12,"bairro":"  Vila ","cep":null})")
            << "Empresa"
            << "" << QStringList{"Cidade/UF|SP", "Endereço|12,   Vila "};
    }
    void detailRows()
    {
        QFETCH(QByteArray, detail);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, rows);
        Register r;
        r.set("cnpj_detalhe", result({{"detalhe", Json::parse(detail.toStdString())}}));
        r.open();
        QVERIFY(r.lookUp());
        QCOMPARE(r.screen->lookup()->companyTitle(), title);
        QCOMPARE(r.screen->lookup()->companySubtitle(), subtitle);
        QStringList shown;
        // Each row is flattened to "label|value", so one comparison covers labels, values and
        // their order.
        for (const QVariant &row : r.screen->lookup()->rows())
            shown << row.toMap().value("label").toString() + "|" + row.toMap().value("value").toString();
        QCOMPARE(shown, rows);
    }

    void lookupFailures_data()
    {
        // A type of the project can be a test column only because it is registered with Qt's
        // metatype system at the top.
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("no detalhe") << result({{"other", 1}}) << "CNPJ não encontrado na Receita.";
        // A detalhe of the wrong type is treated like a missing one. When data itself is not an
        // object, the last row expects a format failure instead.
        QTest::newRow("detalhe not an object")
            << result({{"detalhe", "x"}}) << "CNPJ não encontrado na Receita.";
        QTest::newRow("refused") << refused("Limite da Receita.") << "Falha na consulta: Limite da Receita.";
        QTest::newRow("data not an object")
            << result(Json::array()) << "Falha na consulta: resposta do servidor em formato inesperado";
    }
    void lookupFailures()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        Register r;
        r.open();
        // A good lookup comes first, so that the failing one has a company to clear; without it
        // the check on hasDetail() would prove nothing.
        QVERIFY(r.lookUp());
        QVERIFY(r.screen->lookup()->hasDetail());
        r.set("cnpj_detalhe", answer);
        QVERIFY(r.lookUp());
        QCOMPARE(r.screen->error(), error);
        QVERIFY(!r.screen->lookup()->hasDetail());
        // The single check belongs to the first lookup; a failed lookup has no e-mail to ask
        // about.
        QCOMPARE(r.count("cnpj_email_check"), 1);
    }

    // Every CRM request must end within its time-out (a seam shortens the minute).
    void lookupTimeout()
    {
        Register r;
        ScriptedAnswer slow = result({{"detalhe", company()}});
        // The answer never comes by itself, so the time-out alone can end the lookup.
        slow.held = true;
        r.set("cnpj_detalhe", slow);
        // Must be shortened before the request is sent, or the test would wait for the full time.
        r.api.setCrmTimeout(std::chrono::milliseconds(300));
        r.open();
        QVERIFY(r.lookUp());
        // Only the start is compared, since the rest of the text describes the transport failure.
        QVERIFY2(r.screen->error().startsWith("Falha na consulta: "), qPrintable(r.screen->error()));
        QVERIFY(!r.screen->lookup()->hasDetail());
        r.backend.releaseHeld();
    }

    void emailCheck_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<int>("checks");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("client");
        // The script would report a client, so a check sent by mistake would show in the texts as
        // well as in the count.
        QTest::newRow("no e-mail") << "" << result({{"exists", true}, {"clientid", 1}}) << 0 << ""
                                   << "";
        QTest::newRow("blank e-mail") << "  " << result({{"exists", true}, {"clientid", 1}}) << 0 << ""
                                      << "";
        // A clientid counts for nothing when exists is false.
        QTest::newRow("not a client") << "a@b.test" << result({{"exists", false}, {"clientid", 9}}) << 1 << ""
                                      << "";
        // Only the boolean true counts; the text "true" attaches no client.
        QTest::newRow("exists as text is no client")
            << "a@b.test" << result({{"exists", "true"}, {"clientid", 9}}) << 1 << ""
            << "";
        // The id may come as text or as a number: "42" here and 42 in the next row both give #42.
        QTest::newRow("existing client")
            << "a@b.test" << result({{"exists", true}, {"clientid", "42"}, {"nome", "Ana"}}) << 1
            << "Já existe cliente WHMCS #42 (Ana) para este email."
            << "Cliente WHMCS #42\nAna";
        // Without a name the brackets and the second line go too, leaving no empty "()" behind.
        QTest::newRow("existing client without name")
            << "a@b.test" << result({{"exists", true}, {"clientid", 42}}) << 1
            << "Já existe cliente WHMCS #42 para este email."
            << "Cliente WHMCS #42";
        // The check is an extra to the lookup, so its failure must not hide the company or put up
        // an error.
        QTest::newRow("failure is silent") << "a@b.test" << refused("WHMCS fora.") << 1 << ""
                                           << "";
    }
    void emailCheck()
    {
        QFETCH(QString, email);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(int, checks);
        QFETCH(QString, existing);
        QFETCH(QString, client);
        Register r;
        r.set("cnpj_detalhe", result({{"detalhe", company(email)}}));
        r.set("cnpj_email_check", answer);
        r.open();
        QVERIFY(r.lookUp());
        QCOMPARE(r.count("cnpj_email_check"), checks);
        QVERIFY(r.screen->lookup()->hasDetail());
        QCOMPARE(r.screen->error(), QString());
        QCOMPARE(r.screen->client()->existingText(), existing);
        QCOMPARE(r.screen->client()->clientText(), client);
        // hasClient() and the client's text must agree: there is a client exactly when there is
        // text to show.
        QCOMPARE(r.screen->client()->hasClient(), !client.isEmpty());
    }

    void registration_data()
    {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("existing");
        QTest::newRow("registered") << result(
                                           {{"ok", true}, {"clientid", 42}, {"nome", "Empresa Teste Ltda"}})
                                    << "Cliente #42 cadastrado no WHMCS e vinculado à chamada."
                                    << ""
                                    << "Cliente WHMCS #42\nEmpresa Teste Ltda"
                                    << "";
        // The name falls back to empresa when nome is absent, and the id is given as text.
        QTest::newRow("registered, name from empresa")
            << result({{"ok", true}, {"clientid", "43"}, {"empresa", "Empresa SA"}})
            << "Cliente #43 cadastrado no WHMCS e vinculado à chamada."
            << ""
            << "Cliente WHMCS #43\nEmpresa SA"
            << "";
        // Refused, yet with exists and an id: this is told as a notice and the client is attached,
        // so the user can go on to write to it.
        QTest::newRow("already a client") << result({{"ok", false}, {"exists", true}, {"clientid", 42}})
                                          << "Já existe cliente #42 para este email."
                                          << ""
                                          << "Cliente WHMCS #42"
                                          << "Já existe cliente WHMCS #42 para este email.";
        // Success needs an id. Without one it is a failure, and "?" stands in for the reason
        // nobody gave.
        QTest::newRow("ok without clientid") << result({{"ok", true}}) << ""
                                             << "Falha ao cadastrar: ?"
                                             << ""
                                             << "";
        // Here the envelope succeeds and the refusal is inside data; in the last row the backend
        // refuses the request itself. Both end with the same prefix in the error.
        QTest::newRow("refused in the result")
            << result({{"ok", false}, {"error", "Email invalido no WHMCS."}}) << ""
            << "Falha ao cadastrar: Email invalido no WHMCS."
            << ""
            << "";
        // A reason of blanks counts as none, so the "?" appears again.
        QTest::newRow("refused with a blank reason") << result({{"ok", false}, {"error", " "}}) << ""
                                                     << "Falha ao cadastrar: ?"
                                                     << ""
                                                     << "";
        QTest::newRow("refused by the backend") << refused("Sem permissao.") << ""
                                                << "Falha ao cadastrar: Sem permissao."
                                                << ""
                                                << "";
    }
    void registration()
    {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, notice);
        QFETCH(QString, error);
        QFETCH(QString, client);
        QFETCH(QString, existing);
        Register r;
        r.set("cnpj_cadastrar", answer);
        r.open();
        QVERIFY(r.lookUp());
        // The default e-mail check finds nobody, so any client seen later must come from the
        // registration.
        QVERIFY(!r.screen->client()->hasClient());
        QVERIFY(r.registered());
        // Success goes to the notices and failure to the screen's error; each row expects one of
        // them to stay empty.
        QCOMPARE(r.lastNotice(), notice);
        QCOMPARE(r.screen->error(), error);
        QCOMPARE(r.screen->client()->clientText(), client);
        QCOMPARE(r.screen->client()->existingText(), existing);
    }

    // The company registered is the one looked up, whatever the field holds since.
    void registersTheCompanyLookedUp()
    {
        Register r;
        r.open();
        QVERIFY(r.lookUp(kValid));
        // Only the field changes, with no new lookup. Sending this number with the first company's
        // e-mail and phone would mix two companies.
        r.screen->lookup()->setCnpj(kOther);
        QVERIFY(r.registered());
        const Json body = r.backend.requests("POST", kCrm).value(0).json();
        QCOMPARE(QString::fromStdString(body.value("cnpj", "")), kValid);
        QCOMPARE(QString::fromStdString(body.value("email", "")), QString("contato@empresa.test"));
        QCOMPARE(QString::fromStdString(body.value("phonenumber", "")), QString("1133334444"));
    }

    // Only an absolute http/https address with a host reaches the browser; anything else hides the button.
    void clientLink_data()
    {
        QTest::addColumn<QString>("admin"); // "-" for none
        QTest::addColumn<QString>("link");
        // The link is the admin base, then /clientssummary.php?userid= and the client's id.
        QTest::newRow("https") << "https://crm.test/admin"
                               << "https://crm.test/admin/clientssummary.php?userid=42";
        QTest::newRow("http with port") << "http://127.0.0.1:81/whmcs/admin"
                                        << "http://127.0.0.1:81/whmcs/admin/clientssummary.php?userid=42";
        QTest::newRow("no admin") << "-"
                                  << "";
        QTest::newRow("empty admin") << ""
                                     << "";
        QTest::newRow("relative") << "/admin"
                                  << "";
        // The next rows each miss one condition: a scheme other than http or https, or no host
        // after a right scheme.
        QTest::newRow("javascript") << "javascript:alert(1)//"
                                    << "";
        QTest::newRow("file") << "file:///etc"
                              << "";
        QTest::newRow("no host") << "http://"
                                 << "";
    }
    void clientLink()
    {
        QFETCH(QString, admin);
        QFETCH(QString, link);
        Register r;
        Json answer = {{"ok", true}, {"clientid", 42}};
        // Added only when the row has one, so that a missing admin and an empty one are tried
        // separately.
        if (admin != "-") answer["admin"] = admin.toStdString();
        r.set("cnpj_cadastrar", result(answer));
        r.open();
        QVERIFY(r.lookUp());
        QVERIFY(r.registered());
        // The client is attached whatever the address looks like; a bad one costs the link only.
        QVERIFY(r.screen->client()->hasClient());
        QCOMPARE(r.screen->client()->clientLink().value_or(QString()), link);
        // Called even when there is no link, to show that the action itself opens nothing and does
        // not depend on the button being hidden.
        r.screen->client()->abrirWhmcs();
        QCOMPARE(r.f.desktop.opened.size(), link.isEmpty() ? 0 : 1);
        if (!link.isEmpty()) QCOMPARE(r.f.desktop.opened.value(0).toString(), link);
        QCOMPARE(r.lastNotice().contains("abrir"), false);
    }

    // The admin base stays until an answer carries another one.
    void adminBaseKept()
    {
        Register r;
        r.set("cnpj_email_check",
              result({{"exists", true}, {"clientid", 7}, {"admin", "https://crm.test/a"}}));
        r.open();
        QVERIFY(r.lookUp());
        QCOMPARE(r.screen->client()->clientLinkText(),
                 QString("https://crm.test/a/clientssummary.php?userid=7"));
        // This answer has no admin, so the base from the first one is used with the new id:
        // userid=7 becomes userid=8.
        r.set("cnpj_email_check", result({{"exists", true}, {"clientid", 8}}));
        QVERIFY(r.lookUp(kOther));
        QCOMPARE(r.screen->client()->clientLinkText(),
                 QString("https://crm.test/a/clientssummary.php?userid=8"));
    }

    // An older lookup's answers never attach a client to the company shown now.
    void newestLookupWins()
    {
        Register r;
        r.open();
        // The first company's e-mail check is held back until the second company is shown.
        ScriptedAnswer heldCheck = result({{"exists", true}, {"clientid", 42}, {"nome", "Antiga"}});
        // The copy given to the first check stays with the server until releaseHeld(), whatever is
        // scripted afterwards.
        heldCheck.held = true;
        r.set("cnpj_email_check", heldCheck);
        r.screen->lookup()->setCnpj(kValid);
        r.screen->lookup()->consultar();
        // The first check has to be on its way before the script changes, or it would be given the
        // second company's answer.
        QVERIFY(waitUntil([&] { return r.count("cnpj_email_check") == 1; }));
        r.set("cnpj_email_check", result({{"exists", false}}));
        r.set("cnpj_detalhe", result({{"detalhe", company("outra@empresa.test")}}));
        r.screen->lookup()->setCnpj(kOther);
        r.screen->lookup()->consultar();
        // Waits for the second lookup and its check only. settle() has to come after the release,
        // because the first check may still be counted as running.
        QVERIFY(waitUntil([&] { return r.count("cnpj_email_check") == 2 && !r.screen->busy(); }));
        // Now "Antiga" with id 42 arrives, after the answer that found no client. Attached to the
        // company on screen, it would send e-mails to the wrong client.
        r.backend.releaseHeld();
        QVERIFY(r.settle());
        QVERIFY(!r.screen->client()->hasClient());
        QCOMPARE(r.screen->client()->existingText(), QString());
    }

    // A late lookup answer does not replace a newer one.
    void lateLookupDropped()
    {
        Register r;
        r.open();
        {
            // The list of held numbers is read by the server's thread too, and set() locks only
            // for the answers, so the lock is taken here by hand.
            std::lock_guard lock(r.mutex);
            r.heldCnpjs << kValid;
        }
        r.set("cnpj_consulta", result({{"matches", {{{"cnpj", kOther.toStdString()}}}}}));
        r.screen->lookup()->setCnpj(kValid);
        r.screen->lookup()->consultar();
        QVERIFY(waitUntil([&] { return r.count("cnpj_detalhe") == 1; }));
        // The field's Enter does nothing while busy.
        r.screen->lookup()->consultar();
        // The request count at the end confirms it: a second Enter that was merely late would make
        // it 3.
        QCOMPARE(r.count("cnpj_detalhe"), 1);
        // Picking a match starts another lookup even so; it is the one shown.
        r.screen->search()->setSearchText("x");
        r.screen->search()->buscar();
        QVERIFY(waitUntil([&] { return r.screen->search()->matches().size() == 1; }));
        // The held lookup keeps the company it was first given; only the pick gets "Nova", so the
        // title tells the two answers apart.
        r.set("cnpj_detalhe", result({{"detalhe", {{"razao_social", "Nova"}}}}));
        r.screen->search()->pickMatch(0);
        QVERIFY(waitUntil([&] { return r.screen->lookup()->hasDetail(); }));
        QCOMPARE(r.screen->lookup()->companyTitle(), QString("Nova"));
        // The older answer comes last and must lose: being newest is decided by when a lookup
        // began, not by when its answer arrives.
        r.backend.releaseHeld();
        QVERIFY(r.settle());
        QCOMPARE(r.screen->lookup()->companyTitle(), QString("Nova"));
        // The held lookup and the pick make two; the Enter pressed while busy added none.
        QCOMPARE(r.count("cnpj_detalhe"), 2);
    }

    // Typed over while the lookup runs: once the company is shown the field names it again.
    void fieldShowsTheLookedUpCompany()
    {
        Register r;
        r.open();
        {
            std::lock_guard lock(r.mutex);
            r.heldCnpjs << kValid;
        }
        r.screen->lookup()->setCnpj(kValid);
        r.screen->lookup()->consultar();
        QVERIFY(waitUntil([&] { return r.count("cnpj_detalhe") == 1; }));
        // Half a number typed while the answer is held. If it stayed, the field would name
        // something other than the company shown.
        r.screen->lookup()->setCnpj(QStringLiteral("1122"));
        r.backend.releaseHeld();
        QVERIFY(waitUntil([&] { return r.screen->lookup()->hasDetail(); }));
        QCOMPARE(r.screen->lookup()->cnpj(), kValid);
    }

    // Every lookup starts without the previous client's name.
    void clientNameClearedAtLookup()
    {
        Register r;
        // The first lookup must leave a client with a name, or there would be nothing to clear.
        r.set("cnpj_email_check", result({{"exists", true}, {"clientid", 42}, {"nome", "Ana"}}));
        r.open();
        QVERIFY(r.lookUp());
        QCOMPARE(r.screen->client()->clientName(), std::optional<QString>("Ana"));
        // The second lookup fails, so no later answer can overwrite the name; it has to be cleared
        // by the lookup itself.
        r.set("cnpj_detalhe", refused("fora"));
        r.screen->lookup()->setCnpj(kOther);
        r.screen->lookup()->consultar();
        // Checked straight after consultar(), before any answer, and again once the failure is in,
        // so that the old client does not return.
        QVERIFY(!r.screen->client()->clientName());
        QVERIFY(!r.screen->client()->hasClient());
        QVERIFY(r.settle());
        QVERIFY(!r.screen->client()->clientName());
    }

    void sendEmail()
    {
        Register r;
        r.open();
        QVERIFY(r.lookUp());
        r.screen->client()->enviarEmail(); // no client: nothing
        // Templates are fetched only when there is a client to write to, not when the screen
        // opens.
        QCOMPARE(r.count("templates"), 0);
        QVERIFY(r.registered());

        // The sheet answers with an index: 1 picks "Cobranca", the name that the notice repeats.
        r.answer(1);
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        QCOMPARE(r.asked.size(), 1);
        QCOMPARE(r.asked.at(0).value("title").toString(), QString("Enviar email rápido"));
        QCOMPARE(r.asked.at(0).value("options").toStringList(), (QStringList{"Boas-vindas", "Cobranca"}));
        QCOMPARE(r.lastNotice(), QString("Email \"Cobranca\" enviado ao cliente."));

        // The second e-mail reuses the templates; a dismissed sheet sends nothing.
        r.answer(QVariant());
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        // The list is fetched once per screen. The dismissed sheet was shown from the kept list
        // and left the number of sent e-mails at 1.
        QCOMPARE(r.count("templates"), 1);
        QCOMPARE(r.count("send_email"), 1);

        // Refused within data and without a reason, so "?" is shown.
        r.set("send_email", result({{"ok", false}}));
        r.answer(0);
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        QCOMPARE(r.lastNotice(), QString("Falha ao enviar: ?"));
        // As with exists, the text "true" is not the boolean, so this is a failure even though it
        // looks like a success.
        r.set("send_email", result({{"ok", "true"}, {"error", "Template inativo"}}));
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        QCOMPARE(r.lastNotice(), QString("Falha ao enviar: Template inativo"));
        // A request refused as a whole has another wording, "Falha no email", than an e-mail the
        // CRM turned down, "Falha ao enviar".
        r.set("send_email", refused("SMTP fora."));
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        QCOMPARE(r.lastNotice(), QString("Falha no email: SMTP fora."));
        // A failed e-mail keeps the client attached, so the user can try again.
        QVERIFY(r.screen->client()->hasClient());
        // Five e-mails were begun with a client and the templates were still asked for once.
        QCOMPARE(r.count("templates"), 1);
    }

    void templateFailures()
    {
        Register r;
        r.set("templates", refused("WHMCS fora."));
        r.open();
        QVERIFY(r.lookUp());
        QVERIFY(r.registered());
        r.answer(0);
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        QCOMPARE(r.lastNotice(), QString("Falha no email: WHMCS fora."));
        // An answer without a list is told as having no templates, not as a failure.
        r.set("templates", result({{"other", 1}}));
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        QCOMPARE(r.lastNotice(), QString("Sem templates de email no WHMCS."));
        // The sheet must not open with nothing to choose from; neither attempt so far has asked
        // the user.
        QCOMPARE(r.asked.size(), 0);
        r.set("templates", result({{"templates", {"Boas-vindas", 7}}}));
        r.screen->client()->enviarEmail();
        QVERIFY(r.settle());
        // Only a usable list is kept: the refused and the empty attempts were both followed by a
        // new request.
        QCOMPARE(r.count("templates"), 3);
        // A template given as the number 7 is offered as the text "7" instead of spoiling the
        // list.
        QCOMPARE(r.asked.value(0).value("options").toStringList(), (QStringList{"Boas-vindas", "7"}));
    }

    // Answers that arrive after the screen closed change nothing and tell nothing.
    void closedWhileWaiting()
    {
        Register r;
        ScriptedAnswer slow = result({{"detalhe", company()}});
        // The delay leaves time to close the screen while the lookup is still waiting.
        slow.delayMs = 200;
        r.set("cnpj_detalhe", slow);
        r.open(kValid);
        QVERIFY(r.screen->busy());
        // The stack may delete the screen once it is closed. QPointer then turns null, where the
        // plain pointer in the fixture would dangle.
        QPointer<CustomerRegisterScreen> screen = r.screen;
        r.screen->close();
        // Either end will do: the screen is gone, or it is still there with nothing running.
        QVERIFY(waitUntil([&] { return !screen || screen->runningOperations() == 0; }));
        QCOMPARE(r.count("cnpj_detalhe"), 1);
        // A lookup that ends normally is followed by an e-mail check; none here shows that the
        // answer was dropped.
        QCOMPARE(r.count("cnpj_email_check"), 0);
        QCOMPARE(r.f.notices.history(), QStringList());
    }
};

// The screen is tested as a plain object, so a core application with an event loop is enough and
// no display is needed.
QTEST_GUILESS_MAIN(TestCustomerRegisterScreen)
#include "test_customer_register_screen.moc"
