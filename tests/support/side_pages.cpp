/*
 * Keeps a table of the pages reached from the console, each with the canned replies it reads and
 * the console state it opens from, and brings one of them to the screen. The replies go into the
 * backend first, then the console is opened, then the page's opener is called. It counts as open
 * when the top of the screen stack has changed and the window has come to rest.
 */
#include "side_pages.h"

#include "home_screen.h"
#include "screen_stack.h"

#include <algorithm>

namespace {

const char *kHistory = R"({"data":{"calls":[
    {"id":31,"phone":"1199","campaign":"Vendas","start_time":"2030-03-07 10:00","duration":75,
     "status":"ANSWERED","has_recording":0,"fields":{"Nome":"Ana"}},
    {"id":32,"phone":"1288","status":"NOANSWER","has_recording":0},
    {"id":33,"phone":"1377","status":"NOANSWER","has_recording":0}]}})";

// The figures agree with each other: 3 answered calls in 07:30:00, or 7.5 hours, make 0.4 per
// hour.
const char *kReport = R"({"data":{"agent":"1001","connection":{"hms":"07:30:00","sessions":2,"first":"08:00"},
    "breaks":{"total_hms":"01:00:00","by_type":[{"break":"Almoco","hms":"01:00:00","count":1}]},
    "calls":{"answered":3,"total":4,"per_hour":0.4,"by_status":[{"status":"ANSWERED","count":3}]}}})";

const char *kDnc = R"({"data":[{"id":1,"caller_id":"5511999998888","date_income":"2026-01-05 10:12:00"},
    {"id":3,"caller_id":"5511000000003","status":"I"}]})";

const char *kInboxes = R"({"data":{"inboxes":[{"id":1,"name":"Suporte","channel":"whatsapp_api"}]}})";

const char *kCallInfo =
    R"({"data":[{"id":6,"campo":"Origem","valor":"URA"},{"id":7,"campo":"Protocolo","valor":"A-1"}]})";

const char *kCampaigns = R"({"data":{"campaigns":[{"id":12,"name":"Ativo Renovacao"}]}})";

} // namespace

const QList<SidePage> &sidePages()
{
    // Built on the first call and kept for the whole run, so references given out here and by
    // sidePage() stay valid.
    static const QList<SidePage> pages{
        {"history", "history", {"/norvi-api/cchistory", kHistory}, Shown::ConsoleIdle},
        {"report", "report", {"/norvi-api/agentreport", kReport}, Shown::ConsoleIdle},
        {"do-not-call", "openDnc", {"/norvi-api/dnc", kDnc}, Shown::ConsoleIdle},
        {"WhatsApp",
         "whatsapp",
         {"/norvi-api/whatsapp/inboxes", kInboxes, "/norvi-api/whatsapp/canned", R"({"data":{"canned":[]}})",
          "/norvi-api/whatsapp/macros", R"({"data":{"macros":[]}})"},
         Shown::ConsoleCall},
        {"call info", "callInfo", {"/norvi-api/ccinfo", kCallInfo}, Shown::ConsoleCall},
        {"customer details", "openCustomerDetails", {}, Shown::ConsoleCall},
        {"new contact", "openAddContact", {"/norvi-api/mycampaigns", kCampaigns}, Shown::ConsoleIdle},
        {"CallerID / DID", "openRamalDid", {"/norvi-api/ramaldid", R"({"data":{}})"}, Shown::ConsoleIdle},
        {"campaigns", "openCampaigns", {"/norvi-api/mycampaigns", kCampaigns}, Shown::ConsoleIdle},
        {"customer registration", "openCustomerRegister", {}, Shown::ConsoleCall},
    };
    return pages;
}

const SidePage &sidePage(const QString &name)
{
    const QList<SidePage> &pages = sidePages();
    const auto found =
        std::find_if(pages.cbegin(), pages.cend(), [&](const SidePage &page) { return page.name == name; });
    // The name must be in the table: the next line dereferences the result as found.
    Q_ASSERT(found != pages.cend());
    return *found;
}

void serveSidePage(FakeBackend &backend, const SidePage &page)
{
    // Steps over path and body pairs: six strings give i = 0, 2 and 4. An empty list scripts
    // nothing, and a last path without a body is passed over.
    for (qsizetype i = 0; i + 1 < page.answers.size(); i += 2)
        backend.on("GET", page.answers[i].toUtf8(), ScriptedAnswer::raw(200, page.answers[i + 1].toUtf8()));
}

// `page.under` must be a console state, as the sign-in ones leave `opened.console` null.
bool openSidePage(OpenedScreen &opened, const SidePage &page, QSize size)
{
    serveSidePage(opened.backend, page);
    if (!opened.open(page.under, size)) return false;
    HomeScreen *home = opened.console->home;
    Screen *console = opened.console->app.stack()->top();
    // A menu tile, else a button of the console or of its call panel.
    const QByteArray method = page.opener.toLatin1();
    QObject *panel = home->property("callPanel").value<QObject *>();
    // The console is tried first, then its call panel; a name neither has goes to the menu.
    // indexOfMethod() needs the whole signature, hence the added "()", which matches only a call
    // without arguments, while invokeMethod() takes the bare name.
    if (home->metaObject()->indexOfMethod(method + "()") >= 0)
        QMetaObject::invokeMethod(home, method.constData());
    else if (panel && panel->metaObject()->indexOfMethod(method + "()") >= 0)
        QMetaObject::invokeMethod(panel, method.constData());
    else
        home->runMenuAction(page.opener);
    if (!waitUntil([&] { return opened.console->app.stack()->top() != console; })) return false;
    if (!waitForRest(opened.window())) return false;
    QTest::qWait(300); // its first reads shown
    // Rest is checked again, as what the reads brought in may have started a movement.
    return waitForRest(opened.window());
}
