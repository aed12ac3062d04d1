// The console's way into the customer registration: the campaign choice decides whether it
// opens, and the screen gets the agent, the call, the call's CNPJ field and the chosen campaign.
#include "console_fixture.h"
#include "customer_register_screen.h"

#include <QTest>

namespace {

const QByteArray kMyCampaigns = "/norvi-api/mycampaigns";

// The members are pasted in as the tail of the object, after a comma, so they must not be empty:
// the text would end in a stray comma and not parse. Rows without a call use an empty value and
// skip this function.
ScriptedAnswer callWith(const char *members)
{
    return ScriptedAnswer::json(Json::parse(std::string(R"({"data":{"call_id":55,"campaign_id":3,
        "phone":"11955550101","calltype":"outbound",)") +
                                            members + "}}"));
}

} // namespace

// One table-driven test covers both routes to the screen: with a call the campaign comes from the
// call, without one it comes from the answer to a question. The rows differ in call data and
// answer; the body checks the screen, the notice and whether the campaign list was fetched.
class TestHomeCrm : public QObject
{
    Q_OBJECT

private slots:
    // The last column is compared only in rows where the screen opens; the others leave it empty.
    void opensForTheCampaign_data()
    {
        QTest::addColumn<QByteArray>("call"); // members of the call; empty: no call
        QTest::addColumn<QVariant>("answer"); // to "Qual campanha?"
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("given"); // agent|call|cnpj|phone|campaign, "-" for none
        // Punctuation is dropped: "12.345.678/0001-95" arrives as 12345678000195. The call has no
        // crm_enabled member, and a missing one doesn't block.
        QTest::newRow("call with a CNPJ field")
            << QByteArray(R"("fields":{"Nome":"Ana","CNPJ":"12.345.678/0001-95"})") << QVariant() << true
            << ""
            << "1001|55|12345678000195|11955550101|3";
        QTest::newRow("CNPJ field as a number")
            << QByteArray(R"("crm_enabled":true,"fields":{"CNPJ":12345678000195})") << QVariant() << true
            << ""
            << "1001|55|12345678000195|11955550101|3";
        // The field name is matched by exact case, so "cnpj" doesn't count and the part between
        // the two bars stays empty.
        QTest::newRow("call without CNPJ")
            << QByteArray(R"("fields":{"cnpj":"1"})") << QVariant() << true << ""
            << "1001|55||11955550101|3";
        QTest::newRow("CRM off in the call's campaign")
            << QByteArray(R"("crm_enabled":false,"fields":{"CNPJ":"1"})") << QVariant() << false
            << "CRM/WHMCS desativado nesta campanha."
            << "";
        // The answer is a position in the list, not an id: 1 picks the second campaign, whose id
        // "9" is a string and must still arrive as 9. Its null crm_enabled counts as not switched
        // off.
        QTest::newRow("no call, campaign picked") << QByteArray() << QVariant(1) << true << ""
                                                  << "1001|-||-|9";
        QTest::newRow("no call, CRM off in the campaign picked")
            << QByteArray() << QVariant(0) << false << "CRM/WHMCS desativado nesta campanha."
            << "";
        // An invalid QVariant stands for a dismissed question: no screen and no notice either.
        QTest::newRow("no call, dismissed") << QByteArray() << QVariant() << false << ""
                                            << "";
    }
    void opensForTheCampaign()
    {
        QFETCH(QByteArray, call);
        QFETCH(QVariant, answer);
        QFETCH(bool, opened);
        QFETCH(QString, notice);
        QFETCH(QString, given);
        Console c;
        c.backend.on("GET", kMyCampaigns, ScriptedAnswer::json(Json::parse(R"({"data":{"campaigns":[
            {"id":8,"name":"Cobranca","crm_enabled":false},{"id":"9","name":"Vendas","crm_enabled":null}]}})")));
        c.backend.fallback(ScriptedAnswer::json({{"ok", true}, {"data", {{"detalhe", nullptr}}}}));
        c.open();
        // The call is scripted after opening, so a later read brings it in. Without the wait the
        // action could run before the call is known and take the route that asks for a campaign.
        if (!call.isEmpty()) {
            c.backend.on("GET", kLive + "/currentcall", callWith(call.constData()));
            QVERIFY(waitUntil([&] { return c.home->hasCall(); }));
        }
        // Set before the action so that the reply is ready when the question comes.
        c.answer(answer);
        c.home->runMenuAction("openCustomerRegister");
        // Ends on either outcome: the operation finished without a screen, or another screen lies
        // on top.
        QVERIFY(waitUntil([&] { return c.home->runningOperations() == 0 || c.stack.top() != c.home; }));
        // Gives a late screen or notice the chance to show up before the checks that expect none.
        QTest::qWait(20);
        auto *screen = qobject_cast<CustomerRegisterScreen *>(c.stack.top());
        QCOMPARE(screen != nullptr, opened);
        QCOMPARE(c.lastNotice(), notice);
        // With a call the list must not be fetched at all, since the call already names its
        // campaign.
        QCOMPARE(c.backend.count("GET", kMyCampaigns), call.isEmpty() ? 1 : 0);
        if (!screen) return;
        // Tells an absent number from a real one. The CNPJ gets no such mark, which is why rows
        // without it show an empty part.
        const auto number = [](std::optional<qint64> v) { return v ? QString::number(*v) : QString("-"); };
        QCOMPARE(QStringList({screen->agent(), number(screen->callId()), screen->lookup()->cnpj(),
                              screen->phone().value_or("-"), number(screen->campaign())})
                     .join('|'),
                 given);
        QCOMPARE(screen->page(), QString("CustomerRegisterPage"));
    }
};

// Runs without a GUI application, so the page is checked by its name and not loaded.
QTEST_GUILESS_MAIN(TestHomeCrm)
#include "test_home_crm.moc"
