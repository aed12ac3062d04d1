// Backend text on the real console page is text: markup in a customer's data, a form, a break,
// a campaign name, a script or a refusal is shown as it stands, and nothing it names is fetched.
#include "console_window.h"
#include "customer_details_screen.h"
#include "fake_backend.h"
#include "home_screen.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Markup that would make a rich-text label fetch an image from the fake backend.
QString markup(const FakeBackend &backend, const QString &what)
{
    // The word goes into both the image name and the visible text, so each place on the page has
    // its own string and a stray fetch tells which one caused it: "name" would ask for
    // /img/name.png.
    return QStringLiteral("<img src=\"%1/img/%2.png\"><b>%2</b>").arg(backend.baseUrl(), what);
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Every text item of the page that holds markup, with the format it is drawn in.
QStringList richItems(QQuickItem *root)
{
    QStringList found;
    findVisual(root, [&](QQuickItem *item) {
        // An item without this property gives an invalid value and is passed over. Any format
        // other than 0 is reported, automatic detection included, since that turns rich as soon as
        // the text looks like markup.
        const QVariant format = item->property("textFormat");
        const QString text = item->property("text").toString();
        // Text.PlainText and TextEdit.PlainText are both 0.
        if (format.isValid() && text.contains(QStringLiteral("<img")) && format.toInt() != 0)
            found.append(QString::fromLatin1(item->metaObject()->className()) + QStringLiteral(": ") + text);
        // Answering false keeps the search going, so it visits the whole tree instead of stopping
        // at the first item.
        return false;
    });
    return found;
}

} // namespace

// A single slot takes a real console through the call panel, the form, a refusal notice, the break
// picker, the campaign choice, the script and the customer page, with the fake backend putting
// markup in their texts. At the stops it waits until markup is on show letter for letter, then
// asks richItems for items that would render it. The request log, read at the end, covers the
// whole walk, including a fetch made between two of those looks.
class TestPlainTextPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase() { m_warnings = prepareConsolePages(); }

    void markupInEveryBackendStringIsShownAsText()
    {
        FakeBackend backend;
        ConsoleWindow::serveIdle(backend);
        // Answers the paths that have no script of their own, the /img/ ones among them; a fetch
        // would still be found in the log.
        backend.fallback(ScriptedAnswer::raw(404, "{}"));
        Json call = Json::object();
        // These ids choose the paths scripted below: form 9 is read for the fields, and campaign 3
        // with call 77 makes up the path the form is saved to.
        call["call_id"] = 77;
        call["campaign_id"] = 3;
        call["form_ids"] = Json::array({9});
        call["phone"] = utf8(markup(backend, "phone"));
        call["contact_name"] = utf8(markup(backend, "name"));
        call["campaign"] = utf8(markup(backend, "campaign"));
        // The label is the key of the object and the value its content, so both sides carry
        // markup.
        call["fields"] =
            Json::object({{utf8(markup(backend, "fieldlabel")), utf8(markup(backend, "fieldvalue"))}});
        backend.on(
            "GET", "/norvi-api/ccforms/9",
            ScriptedAnswer::json(Json::object(
                {{"data",
                  {{"fields",
                    Json::array(
                        {Json::object(
                             {{"id", 1}, {"label", utf8(markup(backend, "caption"))}, {"type", "LABEL"}}),
                         Json::object({{"id", 2},
                                       {"label", utf8(markup(backend, "listcaption"))},
                                       {"type", "LIST"},
                                       {"options", Json::array({utf8(markup(backend, "option"))})}}),
                         Json::object({{"id", 3},
                                       {"label", utf8(markup(backend, "textcaption"))},
                                       {"type", "TEXT"}})})}}}})));
        // The 400 makes the save fail, and its error text is what the notice has to repeat
        // unchanged.
        backend.on("POST", "/norvi-api/campaigns/3/contacts/77/disposition",
                   ScriptedAnswer::json(Json::object({{"error", utf8(markup(backend, "refusal"))}}), 400));
        backend.on(
            "GET", "/norvi-api/ccbreaks",
            ScriptedAnswer::json(Json::object(
                {{"data",
                  Json::array({Json::object({{"id", 4},
                                             {"name", utf8(markup(backend, "break"))},
                                             {"description", utf8(markup(backend, "breaknote"))}})})}})));
        backend.on(
            "GET", "/norvi-api/mycampaigns",
            ScriptedAnswer::json(Json::object(
                {{"data",
                  {{"campaigns",
                    Json::array({Json::object({{"id", 3}, {"name", utf8(markup(backend, "camp1"))}}),
                                 Json::object({{"id", 4}, {"name", utf8(markup(backend, "camp2"))}})})}}}})));
        backend.on("GET", "/norvi-api/campaigns/3",
                   ScriptedAnswer::json(
                       Json::object({{"data", {{"id", 3}, {"script", utf8(markup(backend, "script"))}}}})));

        TestConfig t = TestConfig::configured(backend.baseUrl());
        ConsoleWindow console(std::move(t.config));
        QVERIFY(console.open());
        QQuickWindow *window = console.window;
        HomeScreen *home = console.home;
        NorviApp &app = console.app;
        QQuickItem *root = window->contentItem();

        // The call panel and the form.
        Json answer = Json::object();
        answer["data"] = call;
        // Scripted only now that the console is open, so the call arrives through a later read of
        // the current call, as it would during work.
        backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(answer));
        QVERIFY(waitUntil([&] { return pageShowsText(root, markup(backend, "name")); }));
        QVERIFY(waitUntil([&] { return pageShowsText(root, markup(backend, "caption")); }));
        QVERIFY(pageShowsText(root, markup(backend, "listcaption")));
        QVERIFY(pageShowsText(root, markup(backend, "phone")));
        // Something that must not happen gives no condition to wait for; the pause leaves late
        // items and image loads time to appear before the page is searched.
        QTest::qWait(200);
        QCOMPARE(richItems(root).join(" | "), QString());

        // The option list of the LIST field, opened.
        QQuickItem *list = findNamed(window, "formField_2");
        QVERIFY(list);
        // The list is a QML object with no C++ type here, so it is reached as a property and
        // opened by the name of its method.
        QObject *popup = list->property("popup").value<QObject *>();
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        // The second search accepts the option by its text property alone, in case the drawn page
        // does not count it as shown.
        QVERIFY(waitUntil([&] {
            return pageShowsText(window->contentItem(), markup(backend, "option")) ||
                   findVisual(window->contentItem(), [&](QQuickItem *i) {
                       return i->property("text").toString() == markup(backend, "option");
                   });
        }));
        QTest::keyClick(window, Qt::Key_Escape);

        // A refusal in a notice.
        home->form()->setValue(QStringLiteral("2"), markup(backend, "option"));
        home->form()->setValue(QStringLiteral("3"), QStringLiteral("<i>digitado</i>"));
        home->form()->save();
        QVERIFY(waitUntil([&] { return app.notices()->text().contains(markup(backend, "refusal")); }));
        QCOMPARE(app.notices()->text(), QString("Falha ao salvar: ") + markup(backend, "refusal"));

        // The break picker, then the campaign choice and the script panel.
        home->togglePause();
        QVERIFY(waitUntil([&] { return pageShowsText(window->contentItem(), markup(backend, "break")); }));
        QVERIFY(pageShowsText(window->contentItem(), markup(backend, "breaknote")));
        QCOMPARE(richItems(window->contentItem()).join(" | "), QString());
        app.dialogs()->dismissTop();
        // The pause stays in progress until its picker has been answered, so the next step waits
        // for the screen to be free.
        QVERIFY(waitUntil([&] { return !home->busy(); }));

        // An empty data object means no call. The campaign choice is tried in this state, so the
        // wait below has to end before the script panel is opened.
        backend.on("GET", "/norvi-api/cclive/1001/currentcall",
                   ScriptedAnswer::json(Json::parse(R"({"data":{}})")));
        QVERIFY(waitUntil([&] { return !home->hasCall(); }));
        home->toggleScriptPanel();
        // The wait depends on several requests and a dialog, so a timeout reports how far they
        // got.
        QVERIFY2(waitUntil([&] { return pageShowsText(window->contentItem(), markup(backend, "camp2")); }),
                 qPrintable(QString("dialogs %1, busy %2, asked %3, notice %4")
                                .arg(app.dialogs()->count())
                                .arg(home->busy())
                                .arg(backend.count("GET", "/norvi-api/mycampaigns"))
                                .arg(app.notices()->text())));
        QCOMPARE(richItems(window->contentItem()).join(" | "), QString());
        // Picks the first campaign, id 3, which is the one with a script scripted above; the wait
        // for the script's text depends on it.
        app.dialogs()->top()->resolve(0);
        QVERIFY(waitUntil([&] { return home->script()->hasText(); }));
        QTest::qWait(200);

        // The customer details page.
        backend.on("GET", "/norvi-api/cclive/1001/currentcall", ScriptedAnswer::json(answer));
        // The customer page is opened from the call panel, so the call has to be back first.
        QVERIFY(waitUntil([&] { return home->hasCall(); }));
        home->callPanel()->openCustomerDetails();
        // The cast gives null for any other screen, so this waits until the customer page itself
        // is on top.
        QVERIFY(waitUntil([&] { return qobject_cast<CustomerDetailsScreen *>(app.stack()->top()); }));
        QVERIFY(
            waitUntil([&] { return pageShowsText(window->contentItem(), markup(backend, "fieldvalue")); }));
        QTest::qWait(300);
        QCOMPARE(richItems(window->contentItem()).join(" | "), QString());

        // Nothing the markup names was ever asked for.
        QStringList fetched;
        for (const RecordedRequest &r : backend.requests())
            if (r.path.startsWith("/img/")) fetched.append(QString::fromUtf8(r.target));
        QCOMPARE(fetched, QStringList());
        QCOMPARE(m_warnings->take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestPlainTextPage)
#include "test_plain_text_page.moc"
