// One console on a screen stack with a fake backend, following the agent by polling: the
// fixture of the console's action tests.
#pragma once

#include "dialogs.h"
#include "fake_backend.h"
#include "home_screen.h"
#include "notices.h"
#include "screen_stack.h"
#include "test_support.h"

#include <QTest>

inline AuthResult agentAuth()
{
    AuthResult auth;
    auth.username = QStringLiteral("ana.souza");
    auth.agentName = QStringLiteral("Ana Souza");
    auth.ramal = QStringLiteral("2001");
    auth.agentNumber = QStringLiteral("1001");
    auth.agentExists = auth.agentActive = true;
    return auth;
}

inline const QByteArray kLive = "/norvi-api/cclive/1001";
inline const QByteArray kReport = "/norvi-api/agentreport";

inline Json liveCall()
{
    return Json::parse(R"({"data":{"call_id":55,"campaign_id":3,"form_ids":[9],"phone":"11955550101",
        "contact_name":"Cliente Ficticio","calltype":"outbound","fields":{}}})");
}

inline Json breaks()
{
    return Json::parse(R"({"data":[{"id":4,"name":"Almoco","description":"Uma hora"},
        {"id":"x","name":"Banheiro"},{"id":"7","name":"Treinamento","description":null}]})");
}

inline ScriptedAnswer refused(const char *message)
{
    Json body = Json::object();
    body["error"] = message;
    return ScriptedAnswer::json(body, 400);
}

inline ScriptedAnswer dropped()
{
    ScriptedAnswer answer;
    answer.drop = true;
    return answer;
}

// What replaces the console when a test takes it away.
class Blank : public Screen
{
public:
    QString page() const override { return QStringLiteral("Blank"); }
};

// One console on the stack with a fake backend; it follows the agent by polling unless given an
// ECCP account (user, password) and a host where a fake engine listens.
struct Console
{
    FakeBackend backend;
    TestConfig t;
    std::unique_ptr<NorviApi> api;
    Dialogs dialogs;
    Notices notices;
    ScreenStack stack{dialogs, notices};
    HomeScreen *home = nullptr;
    QList<QVariantMap> asked; // params of every dialog, in order

    explicit Console(const QString &host = QStringLiteral("127.0.0.1"),
                     std::optional<std::pair<QString, QString>> eccpAccount = std::nullopt)
        : backend(host), t(TestConfig::configured(backend.baseUrl()))
    {
        if (eccpAccount) awaitTask(t.config->saveEccpAccount(eccpAccount->first, eccpAccount->second));
        api = std::make_unique<NorviApi>(*t.config);
        backend.on("GET", kLive + "/pendingtab", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        backend.on("GET", "/norvi-api/ccforms/9",
                   ScriptedAnswer::json(
                       Json::parse(R"({"data":{"fields":[{"id":1,"label":"Obs","type":"TEXT"}]}})")));
        backend.on("GET", "/norvi-api/ccbreaks", ScriptedAnswer::json(breaks()));
        backend.on("POST", kLive, ScriptedAnswer::json(Json::object()));
        backend.on("GET", kReport, ScriptedAnswer::json(Json::object(), 500));
    }

    void open()
    {
        home = new HomeScreen(*t.config, *api, agentAuth());
        stack.open(home);
        home->start();
    }

    // Answers every dialog with `answer`, recording its parameters and the busy flag at that moment.
    void answer(QVariant answer, bool *busyMeanwhile = nullptr)
    {
        dialogs.setScript([this, answer, busyMeanwhile](DialogRequest *request) {
            asked.append(request->params());
            asked.last().insert(QStringLiteral("kind"), request->kind());
            if (busyMeanwhile) *busyMeanwhile = home->busy();
            request->resolve(answer);
        });
    }

    void withCall()
    {
        backend.on("GET", kLive + "/currentcall", ScriptedAnswer::json(liveCall()));
        QVERIFY(waitUntil([&] { return home->hasCall(); }));
    }

    QList<Json> liveBodies() const
    {
        QList<Json> bodies;
        for (const RecordedRequest &r : backend.requests("POST", kLive))
            bodies.append(r.json());
        return bodies;
    }
    int reads() const { return backend.count("GET", kLive + "/currentcall"); }
    QString lastNotice() const { return notices.history().value(notices.history().size() - 1); }
};
