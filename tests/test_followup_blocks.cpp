// The shared blocks of the follow-up pages on their own, offscreen: the phone field's preview of
// the number to be sent, and the removable row's button.
#include "qml_warnings.h"
#include "quick_items.h"
#include "test_app.h"
#include "test_support.h"

#include <QFile>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A view of `body` (QML inside an Item with the shared and follow-up modules imported).
struct Scene
{
    // Declared ahead of the view because members are destroyed in reverse order: the view goes
    // first, and only then is the directory holding its QML file removed.
    QTemporaryDir dir;
    QQuickView view;

    // Gives false when the file cannot be written, when the QML does not compile, or when the
    // window is not exposed in time, so callers wrap it in QVERIFY and stop before looking up
    // items.
    bool load(const QByteArray &body, QmlWarnings &warnings)
    {
        QFile file(dir.filePath("Scene.qml"));
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write("import QtQuick\nimport Norvi.Ui\nimport Norvi.FollowUp\nItem {\n" + body + "\n}\n");
        // Closing flushes the text to disk; the view reads the file by its URL a few lines on.
        file.close();
        // Has to come before setSource, since the imports of the scene are resolved while it
        // loads.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        // A local file loads synchronously, so the status is already final here and needs no wait.
        if (view.status() != QQuickView::Ready) {
            qWarning() << warnings.take();
            return false;
        }
        view.resize(360, 240);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    QQuickItem *named(const QString &name) { return findNamed(&view, name); }
};

} // namespace

// Each test writes a small QML scene, drives it with real key and mouse events, and compares the
// properties of the items found by object name. The last check of a test is that QML gave no
// warnings.
class TestFollowUpBlocks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareQuickTests(); }

    // An empty note means that the number goes out as typed, or that nothing was typed. Spaces,
    // parentheses, hyphens and dots are dropped, so " (11) 9999-8888 " becomes 1199998888, while a
    // leading plus is kept.
    void phoneFieldShowsWhatWillBeSent_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("nothing") << QByteArray("") << "" << false;
        QTest::newRow("already as sent") << QByteArray("5511999998888") << "" << false;
        QTest::newRow("separators") << QByteArray(" (11) 9999-8888 ") << "Será enviado: 1199998888" << false;
        QTest::newRow("leading plus")
            << QByteArray("+55 11 4000.1234") << "Será enviado: +551140001234" << false;
        QTest::newRow("letters") << QByteArray("0800 NORVI") << "Telefone invalido: use apenas numeros."
                                 << true;
        // A plus is accepted only in front; after a digit it makes the number invalid, just as
        // letters do.
        QTest::newRow("plus inside") << QByteArray("11+99") << "Telefone invalido: use apenas numeros."
                                     << true;
    }
    void phoneFieldShowsWhatWillBeSent()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QString, note);
        QFETCH(bool, invalid);
        QmlWarnings warnings;
        Scene s;
        QVERIFY(s.load("PhoneField { objectName: \"phone\"; width: 300; label: \"Telefone\" }", warnings));
        QQuickItem *field = s.named("phoneInput");
        field->forceActiveFocus();
        QVERIFY(waitUntil([&] { return field->hasActiveFocus(); }));
        typeText(&s.view, typed);
        // The input keeps the text exactly as typed; the cleaned number appears only in the note.
        QCOMPARE(field->property("text").toString(), QString::fromLatin1(typed));
        QQuickItem *line = s.named("phoneNote");
        QCOMPARE(line->isVisible(), !note.isEmpty());
        QCOMPARE(line->property("text").toString(), note);
        QCOMPARE(s.named("phone")->property("invalid").toBool(), invalid);
        QCOMPARE(field->property("placeholderText").toString(), QString("5511999998888"));
        QCOMPARE(warnings.take(), QStringList());
    }

    // The two rows add different amounts to one counter, so the total tells which row asked and
    // how often: 1 is a single request from the removable row, 2 would be a doubled one, and 100
    // or more would mean that the other row asked too.
    void removableRowOnlyAsks()
    {
        QmlWarnings warnings;
        Scene s;
        QVERIFY(s.load(
            "property int asked: 0\n"
            "Column { width: 300\n"
            "  RemovableRow { objectName: \"kept\"; width: 300; title: \"<b>Origem</b>\"; subtitle: \"URA\";"
            " removable: false; onRemoveRequested: asked += 100 }\n"
            "  RemovableRow { objectName: \"row\"; width: 300; title: \"Protocolo\"; subtitle: \"A-1\";"
            " onRemoveRequested: asked += 1 } }",
            warnings));
        QQuickItem *root = s.view.rootObject();
        QQuickItem *kept =
            findVisual(s.named("kept"), [](QQuickItem *i) { return i->objectName() == "removeButton"; });
        QQuickItem *button =
            findVisual(s.named("row"), [](QQuickItem *i) { return i->objectName() == "removeButton"; });
        QVERIFY(kept && button);
        // The button of a row that cannot be removed is still found, but disabled, so the click on
        // it below must change nothing.
        QVERIFY(!kept->isEnabled());
        QVERIFY(findAccessible(root, "Remover Protocolo"));
        // The title is shown with its tags as plain characters, not rendered as bold text.
        QVERIFY(pageShowsText(root, "<b>Origem</b>"));
        clickItem(&s.view, kept);
        clickItem(&s.view, button);
        QCOMPARE(root->property("asked").toInt(), 1);
        QCOMPARE(warnings.take(), QStringList());
    }
};

NORVI_WINDOW_TEST_MAIN(TestFollowUpBlocks)
#include "test_followup_blocks.moc"
