// The loaded list's page body in each state, offscreen: what the agent sees, and no QML warning.
#include "api_exception.h"
#include "loaded_list.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "test_support.h"

#include <QCoroSignal>
#include <QFile>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Finishes without suspending, so the answer is ready as soon as the fetch is called.
QCoro::Task<QVariantList> answerNow(QVariantList items)
{
    co_return items;
}

QCoro::Task<QVariantList> refuseNow(QString message)
{
    throw ApiException(message);
    // Not reached, but needed: a co_return makes the function a coroutine. Without it the throw
    // would leave the plain call instead of being stored in the task.
    co_return {};
}

QCoro::Task<QVariantList> neverAnswer()
{
    // The timer is not started, so its timeout does not come and the request stays pending, which
    // holds the list in its loading state.
    QTimer never;
    co_await qCoro(&never, &QTimer::timeout);
    co_return {};
}
} // namespace

class TestLoadedListBody : public QObject
{
    Q_OBJECT

private slots:
    // One list and one view go through all four states in turn, so each step also proves that the
    // part shown before has gone away.
    void eachStateShowsItsPart()
    {
        QmlWarnings warnings;
        LoadedList list("Nenhum agendamento.", "Falha ao carregar: ");
        QTemporaryDir dir;
        QFile scene(dir.filePath("Scene.qml"));
        QVERIFY(scene.open(QIODevice::WriteOnly));
        scene.write("import QtQuick\nimport Norvi.Ui\n"
                    "Item { id: root; required property LoadedList list\n"
                    "  LoadedListBody { anchors.fill: parent; list: root.list\n"
                    "    delegate: Text { required property var modelData; textFormat: Text.PlainText; text: "
                    "modelData } } }\n");
        scene.close();
        QQuickView view;
        // The import path and the initial properties must be set before setSource(): the scene
        // imports Norvi.Ui from the resources, and its required property list has to be supplied
        // when the root object is created.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setInitialProperties({{"list", QVariant::fromValue(&list)}});
        view.setSource(QUrl::fromLocalFile(scene.fileName()));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(warnings.take().join('\n')));
        view.resize(320, 320);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Gathers the names of the parts now visible, in a fixed order. Comparing with a list of
        // one name therefore checks that part and the absence of the other three.
        auto shownParts = [&] {
            QStringList parts;
            for (const char *name : {"listSpinner", "listError", "listEmpty", "listItems"})
                if (findShownNamed(&view, name)) parts << name;
            return parts;
        };

        list.load([] { return neverAnswer(); });
        QVERIFY(waitUntil([&] { return shownParts() == QStringList{"listSpinner"}; }));

        // The first request is still pending here. This newer one takes over, so the spinner must
        // give way to the error.
        list.load([] { return refuseNow(QStringLiteral("Sem permissao.")); });
        QVERIFY(waitUntil([&] { return shownParts() == QStringList{"listError"}; }));
        QCOMPARE(findShownNamed(&view, "listError")->property("text").toString(),
                 QString("Falha ao carregar: Sem permissao."));

        list.load([] { return answerNow({}); });
        QVERIFY(waitUntil([&] { return shownParts() == QStringList{"listEmpty"}; }));
        QCOMPARE(findShownNamed(&view, "listEmpty")->property("text").toString(),
                 QString("Nenhum agendamento."));

        list.load([] { return answerNow({"<b>Ana</b>", "Bruno"}); });
        QVERIFY(waitUntil([&] { return shownParts() == QStringList{"listItems"}; }));
        QCOMPARE(findShownNamed(&view, "listItems")->property("count").toInt(), 2);
        // The tags must show up literally, since the delegate uses plain text. Rows may appear
        // later than the list that holds them, hence the wait.
        QVERIFY(waitUntil([&] { return findShownText(view.contentItem(), "<b>Ana</b>") != nullptr; }));
        QVERIFY(waitForRest());
        // Checked at the end so that warnings from every state count, not just those from loading
        // the scene.
        QCOMPARE(warnings.take(), QStringList());
    }
};

QTEST_MAIN(TestLoadedListBody)
#include "test_loaded_list_body.moc"
