// Records decoded from backend JSON: the lenient rules, the failures, and the round trip of the session.
#include "break_type.h"
#include "models.h"

#include <QTest>

namespace {
// Throws on malformed text, which suits literals written by hand here. The depth test uses the
// project's own parsing functions, which return a discarded value instead.
Json parse(const char *text)
{
    return Json::parse(text);
}

// `depth` arrays, or objects under "a", one inside the other around a 1.
QByteArray nested(int depth, bool objects)
{
    // nested(2, false) gives [[1]] and nested(2, true) gives {"a":{"a":1}}. The number in the
    // middle adds no level, so depth is exactly the count of containers.
    const QByteArray open = objects ? QByteArray(R"({"a":)") : QByteArray("[");
    return open.repeated(depth) + '1' + QByteArray(objects ? "}" : "]").repeated(depth);
}
} // namespace

class TestModels : public QObject
{
    Q_OBJECT

private slots:
    // A JSON string yields its content without quotes and with escapes decoded. Other values yield
    // their JSON spelling, so null becomes the text "null" and not an empty string.
    void jsonTextForms_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("string as it is") << QString(R"("Ana Souza")") << QString("Ana Souza");
        QTest::newRow("integer") << QString("2001") << QString("2001");
        QTest::newRow("negative") << QString("-7") << QString("-7");
        QTest::newRow("boolean") << QString("true") << QString("true");
        QTest::newRow("real") << QString("1.5") << QString("1.5");
        QTest::newRow("null") << QString("null") << QString("null");
        QTest::newRow("unicode string")
            << QString(R"("S\u00e3o Jos\u00e9")") << QString::fromUtf8("São José");
    }
    void jsonTextForms()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(jsonText(Json::parse(json.toStdString())), text);
    }

    // Copying, printing or freeing a parsed document recurses once per level: a deep one would
    // overflow the stack, so it is refused before it is parsed.
    void nestingDepthLimit_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("depth"); // the levels a parse gives; 0: refused
        // Both container kinds are tried at the limit, one level past it, and far beyond it, so an
        // error of one in the comparison shows up for either kind.
        for (const bool objects : {false, true}) {
            const char *kind = objects ? "objects" : "arrays";
            QTest::addRow("%s, 64 levels", kind) << nested(kMaxJsonDepth, objects) << kMaxJsonDepth;
            QTest::addRow("%s, 65 levels", kind) << nested(kMaxJsonDepth + 1, objects) << 0;
            QTest::addRow("%s, 100000 levels", kind) << nested(100000, objects) << 0;
        }
        // The outer object is harmless by itself. Depth must be counted through its members too.
        QTest::newRow("100000 levels in an error member")
            << (R"({"error":)" + nested(100000, false) + "}") << 0;
        QTest::newRow("unclosed, 100000 levels") << QByteArray("[").repeated(100000) << 0;
        // The brackets are text here, so the depth is 1. The escaped quote near the end checks
        // that the scan does not take it for the end of the string.
        QTest::newRow("brackets inside strings do not count")
            << ("{\"a\":\"" + QByteArray("[{").repeated(100000) + "\\\"]\"}") << 1;
        // Each "[[]]" opens two levels and closes them again. With the outer array the deepest
        // point is 3, whereas counting openings alone would give 2001.
        QTest::newRow("closed levels do not add up")
            << ('[' + QByteArrayList(1000, "[[]]").join(',') + ']') << 3;
    }
    void nestingDepthLimit()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, depth);
        // Bytes and text are separate entry points and must apply the same limit.
        for (const Json &parsed : {parseJsonBytes(json), parseJsonText(QString::fromUtf8(json))}) {
            QCOMPARE(parsed.is_discarded(), depth == 0);
            int levels = 0; // along the first elements
            // A discarded value is not structured, so the loop does not start and levels stays 0,
            // which matches the 0 of the refused rows. For 64 arrays it counts 64 and stops at the
            // number inside.
            for (const Json *level = &parsed; level->is_structured(); level = &level->front()) {
                ++levels;
                // An empty container has no first element to step into, and calling front() on it
                // would be undefined.
                if (level->empty()) break;
            }
            QCOMPARE(levels, depth);
        }
    }

    // The whole text must be an integer: an optional sign followed by digits. A blank, a fraction
    // or a sign alone is refused, and so are twenty nines, which exceed 64 bits.
    void integerParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << QString("77") << true << qint64(77);
        QTest::newRow("minus") << QString("-2") << true << qint64(-2);
        QTest::newRow("plus") << QString("+5") << true << qint64(5);
        QTest::newRow("word") << QString("abc") << false << qint64(0);
        QTest::newRow("empty") << QString("") << false << qint64(0);
        QTest::newRow("sign only") << QString("-") << false << qint64(0);
        QTest::newRow("real") << QString("3.0") << false << qint64(0);
        QTest::newRow("blank around") << QString(" 3") << false << qint64(0);
        QTest::newRow("overflow") << QString("99999999999999999999") << false << qint64(0);
    }
    void integerParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(qint64, value);
        const auto parsed = parseInteger(text);
        QCOMPARE(parsed.has_value(), parses);
        // Refused rows hold 0 just to fill the column, and there is no parsed value to compare it
        // with.
        if (parses) QCOMPARE(*parsed, value);
    }

    // Scalars are turned into text: the number 2001 becomes the extension "2001", and the group 7
    // becomes "7". Flags are not converted, and the unknown member is ignored.
    void authResultDecodesLeniently()
    {
        const AuthResult r = AuthResult::fromJson(parse(
            R"({"username":"ana","ramal":2001,"groups":["agents",7],"agent_number":"1001","agent_exists":true,
                "agent_active":"true","agent_name":"Ana","extra":1})"));
        QCOMPARE(r.username, "ana");
        QCOMPARE(r.ramal, QString("2001"));
        QCOMPARE(r.groups, QStringList({"agents", "7"}));
        QCOMPARE(r.agentNumber, QString("1001"));
        QVERIFY(r.agentExists);
        QVERIFY(!r.agentActive); // only the JSON value true counts
        QCOMPARE(r.agentName, QString("Ana"));
        QVERIFY(!r.description);
        QVERIFY(!r.reason);

        // A blank extension, also in a session an earlier version stored, is no extension.
        QVERIFY(!AuthResult::fromJson(parse(R"({"ramal":""})")).ramal);
        QVERIFY(!AuthResult::fromJson(parse(R"({"ramal":" "})")).ramal);

        const AuthResult empty = AuthResult::fromJson(Json::object());
        QCOMPARE(empty.username, QString());
        QVERIFY(empty.groups.isEmpty());
        QVERIFY(!empty.agentExists);
        // A null member decodes like an absent one, even for groups, where other wrong types
        // throw.
        QCOMPARE(AuthResult::fromJson(parse(R"({"username":null,"groups":null})")), empty);
    }

    // Converting the elements of a list is tolerated, but a value that is no list at all is an
    // error and must not pass as "no groups".
    void authResultRejectsGroupsOfWrongType_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::newRow("text") << QString(R"("agents")");
        QTest::newRow("number") << QString("3");
        QTest::newRow("object") << QString(R"({"a":1})");
    }
    void authResultRejectsGroupsOfWrongType()
    {
        QFETCH(QString, groups);
        const Json m = Json::parse((R"({"username":"ana","groups":)" + groups + "}").toStdString());
        QVERIFY_THROWS_EXCEPTION(DecodeError, AuthResult::fromJson(m));
    }

    void authResultRoundTripsInOrder()
    {
        AuthResult r;
        r.username = "ana";
        r.description = QString::fromUtf8("Atendimento São Paulo");
        r.ramal = "2001";
        r.groups = {"agents", "sup"};
        r.agentNumber = "1001";
        r.agentExists = true;
        r.agentActive = true;
        r.agentName = "Ana";
        const Json json = r.toJson();
        QStringList keys;
        for (auto it = json.begin(); it != json.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        // The keys are compared in sequence, so this fixes the order in which the session is
        // written. The unset reason is still written, as null.
        QCOMPARE(keys, QStringList({"username", "description", "ramal", "groups", "agent_number",
                                    "agent_exists", "agent_active", "agent_name", "reason"}));
        QVERIFY(json["reason"].is_null());
        // Going through the dumped text, not just the Json value, also covers the accented
        // description.
        QCOMPARE(AuthResult::fromJson(Json::parse(json.dump())), r);
    }

    // A call is recognised by active being the JSON value true, or by a non-null identifying
    // member such as call_id or callnumber. Members count both at the top level and inside "call".
    void currentCallHasCall_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("hasCall");
        QTest::newRow("active alone") << QString(R"({"active":true})") << true;
        QTest::newRow("active not true") << QString(R"({"active":"true"})") << false;
        QTest::newRow("empty") << QString("{}") << false;
        QTest::newRow("nested callnumber") << QString(R"({"call":{"callnumber":"11999998888"}})") << true;
        QTest::newRow("call id") << QString(R"({"call_id":5})") << true;
        QTest::newRow("null members")
            << QString(R"({"call_id":null,"phone":null,"callnumber":null,"x":1})") << false;
        QTest::newRow("call is text") << QString(R"({"call":"yes"})") << false;
        // An empty "call" object does not hide the active flag beside it.
        QTest::newRow("nested empty, active outside") << QString(R"({"call":{},"active":true})") << true;
        QTest::newRow("only other members") << QString(R"({"campaign":"Vendas"})") << false;
    }
    void currentCallHasCall()
    {
        QFETCH(QString, json);
        QFETCH(bool, hasCall);
        QCOMPARE(CurrentCall::fromJson(Json::parse(json.toStdString())).hasCall, hasCall);
    }

    void currentCallFields()
    {
        const CurrentCall c = CurrentCall::fromJson(parse(R"({"call":{
            "call_id":"77","campaign_id":3,"form_ids":[3,"4","x",0,-2],"callerid":"5511",
            "callnumber":"11999998888","name":"Cliente Teste","campaign_name":"Vendas",
            "whatsapp_enabled":0,"crm_enabled":false,"fields":{"z":1,"a":"b"},"calltype":"INCOMING"}})"));
        QCOMPARE(c.callId, qint64(77));
        QCOMPARE(c.campaignId, qint64(3));
        // From [3,"4","x",0,-2] the list keeps 3 and the text "4" as a number. "x" is no number,
        // and 0 and -2 are not positive, so they are left out without failing the record.
        QCOMPARE(c.formIds, QList<qint64>({3, 4}));
        QCOMPARE(c.callerId, QString("5511"));
        QCOMPARE(c.phone, QString("11999998888"));
        QCOMPARE(c.contactName, QString("Cliente Teste"));
        QCOMPARE(c.campaign, QString("Vendas"));
        // The number 0 does not switch the feature off, and neither does the text "false" in the
        // second record below. The JSON value false does, as crm_enabled shows.
        QVERIFY(c.whatsappEnabled);
        QVERIFY(!c.crmEnabled);
        QCOMPARE(QString::fromStdString(c.fields.begin().key()), "z"); // the backend's order is kept
        QVERIFY(c.isIncoming());

        // The second record is flat and has wrongly typed members: each is treated as missing,
        // while the rest is still decoded.
        const CurrentCall d =
            CurrentCall::fromJson(parse(R"({"call_id":"abc","callerid":"4830","form_ids":"3",
            "fields":[1],"whatsapp_enabled":"false"})"));
        QVERIFY(!d.callId);
        QCOMPARE(d.phone, QString("4830")); // falls back to the caller id
        QVERIFY(d.formIds.isEmpty());
        QVERIFY(d.fields.empty());
        QVERIFY(d.whatsappEnabled);
        QVERIFY(!d.isIncoming());
    }

    // Unlike the sign-in profile, a call record must decode whatever its shape. There is no result
    // to compare: an exception leaving fromJson() is what would fail the test.
    void currentCallNeverThrows_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("array") << QString("[1,2]");
        QTest::newRow("number") << QString("5");
        QTest::newRow("deep") << QString(
            R"({"call":{"call":{"call_id":{"a":[1]}}},"form_ids":[[1],{"x":2},null]})");
        QTest::newRow("wrong types everywhere")
            << QString(R"({"call_id":[],"phone":{},"name":true,"campaign":1.5,"fields":"x","calltype":3})");
    }
    void currentCallNeverThrows()
    {
        QFETCH(QString, json);
        const CurrentCall c = CurrentCall::fromJson(Json::parse(json.toStdString()));
        Q_UNUSED(c);
    }

    void idName_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("label fallback")
            << QString(R"({"id":"7","label":"Vendas"})") << qint64(7) << QString("Vendas");
        QTest::newRow("name wins") << QString(R"({"id":8,"name":"A","label":"B"})") << qint64(8)
                                   << QString("A");
        // A null name counts as missing and gives way to the label, while in the row above a real
        // name wins over it.
        QTest::newRow("null name") << QString(R"({"id":8,"name":null,"label":"B"})") << qint64(8)
                                   << QString("B");
        QTest::newRow("empty") << QString("{}") << qint64(0) << QString("");
        // An unreadable id becomes 0 instead of failing the record, and a numeric name is turned
        // into text.
        QTest::newRow("bad id") << QString(R"({"id":"x","name":3})") << qint64(0) << QString("3");
    }
    void idName()
    {
        QFETCH(QString, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const IdName value = IdName::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(value.id, id);
        QCOMPARE(value.name, name);
        // Writing and reading again must give the same value. An id that came as the text "7" is
        // written back as the number 7, so the output is uniform whatever the input was.
        QCOMPARE(IdName::fromJson(value.toJson()), value);
        QVERIFY(value.toJson()["id"].is_number());
    }

    // The pause picker's search.
    void breakMatches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty query") << "" << true;
        QTest::newRow("name, other case") << "almo" << true;
        QTest::newRow("description, other case") << "HORA" << true;
        QTest::newRow("accented, other case") << "ÇO" << true;
        QTest::newRow("nowhere") << "zz" << false;
    }
    void breakMatches()
    {
        QFETCH(QString, query);
        QFETCH(bool, matches);
        BreakType lunch{4, QStringLiteral("Almoço"), QStringLiteral("Uma hora")};
        QCOMPARE(lunch.matches(query), matches);
        BreakType bare{5, QStringLiteral("Banheiro"), std::nullopt}; // no description matches nothing more
        // None of the non-empty queries occurs in "Banheiro", so the missing description must
        // neither match nor fail.
        QCOMPARE(bare.matches(query), query.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "test_models.moc"
