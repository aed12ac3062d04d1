// One administration screen on a screen stack over a fake backend, its dialogs answered from a
// script: the fixture of the administration screens' tests.
#pragma once

#include "fake_backend.h"
#include "norvi_api.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QVariant>
#include <vector>

struct AdminFixture
{
    FakeBackend backend;
    TestConfig t;
    NorviApi api;
    StackFixture f;
    QList<QVariantMap> asked; // every dialog's parameters, with its "kind"
    QVariant reply;           // what every dialog answers (invalid: dismissed)

    AdminFixture() : t(TestConfig::configured(backend.baseUrl())), api(*t.config)
    {
        f.dialogs.setScript([this](DialogRequest *request) {
            asked.append(request->params());
            asked.last().insert(QStringLiteral("kind"), request->kind());
            request->resolve(reply);
        });
    }

    // A base screen under the one tested, so that the tested one can leave.
    template <typename T> T *open(T *screen)
    {
        f.stack.open(new Base);
        run(f.stack.push(screen));
        return screen;
    }

    QString lastNotice() const { return f.notices.history().value(f.notices.history().size() - 1); }
    QStringList notices() const { return f.notices.history(); }

    static ScriptedAnswer refused(const char *message, int status = 400)
    {
        Json body = Json::object();
        body["ok"] = false;
        body["error"] = message;
        return ScriptedAnswer::json(body, status);
    }
    static ScriptedAnswer dropped()
    {
        ScriptedAnswer answer;
        answer.drop = true;
        return answer;
    }
    static ScriptedAnswer held(ScriptedAnswer answer)
    {
        answer.held = true;
        return answer;
    }

private:
    class Base : public Screen
    {
    public:
        QString page() const override { return QStringLiteral("Blank"); }
    };
    // Keeps the push running; the test never waits for it.
    void run(QCoro::Task<QVariant> push) { m_pushes.push_back(std::move(push)); }
    std::vector<QCoro::Task<QVariant>> m_pushes;
};
