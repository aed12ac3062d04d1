// Which scene graph the console draws with, and that the software one keeps the raised look:
// under it the style's elevation effect (shaders) made bars, dialogs and filled buttons vanish.
#include "quick_items.h"
#include "scene_graph_choice.h"
#include "test_app.h"
#include "theme.h"

#include <QImage>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Colours of one pixel compared with a little room for antialiasing.
bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

QQuickItem *findNamed(QQuickItem *item, const char *type)
{
    if (item->inherits(type)) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, type)) return found;
    return nullptr;
}

} // namespace

class TestSceneGraphChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareQuickTests(); }

    void choice_data()
    {
        QTest::addColumn<QString>("forced");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        QTest::newRow("llvmpipe") << ""
                                  << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
        QTest::newRow("softpipe") << ""
                                  << "softpipe" << true;
        QTest::newRow("old swrast") << ""
                                    << "Software Rasterizer (swrast)" << true;
        QTest::newRow("WARP") << ""
                              << "Microsoft Basic Render Driver" << true;
        QTest::newRow("GPU") << ""
                             << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
        QTest::newRow("Windows GPU") << ""
                                     << "NVIDIA GeForce GTX 1650" << false;
        QTest::newRow("unknown keeps hardware") << ""
                                                << "" << false;
        QTest::newRow("forced software on a GPU") << " Software "
                                                  << "NVIDIA GeForce GTX 1650" << true;
        QTest::newRow("forced hardware on llvmpipe") << "hardware"
                                                     << "llvmpipe" << false;
        QTest::newRow("other value: detection") << "auto"
                                                << "llvmpipe" << true;
    }
    void choice()
    {
        QFETCH(QString, forced);
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(chooseSceneGraph(forced, renderer) == SceneGraph::Software, software);
    }

    // The title bar (a raised tool bar) is drawn in the theme's colour with a shadow under it,
    // as with the GPU path; before, the software renderer left the page's background there.
    void raisedBarKeepsItsLookUnderTheSoftwareRenderer()
    {
        QCOMPARE(qEnvironmentVariable("QT_QUICK_BACKEND"), QString("software"));
        TestConfig test;
        const auto app = startTestApp(test);
        QQuickWindow *window = app->window();
        QVERIFY(window);
        QQuickItem *bar = nullptr;
        QVERIFY(
            waitUntil([&] { return (bar = findNamed(window->contentItem(), "QQuickToolBar")) != nullptr; }));
        QVERIFY(waitUntil([&] { return bar->isVisible() && bar->height() > 0; }));
        QVERIFY(waitForRest()); // page transition over

        const QImage image = window->grabWindow();
        const QPointF barTop = bar->mapToScene(QPointF(bar->width() / 2, 4));
        const QPointF below = bar->mapToScene(QPointF(bar->width() / 2, bar->height() + 1));
        const QPointF page = bar->mapToScene(QPointF(bar->width() / 2, bar->height() + 40));
        const QColor barColour = image.pixelColor(barTop.toPoint());
        QVERIFY2(near(barColour, Theme::instance()->primary()),
                 qPrintable(barColour.name() + " vs " + Theme::instance()->primary().name()));
        const QColor shadow = image.pixelColor(below.toPoint());
        const QColor background = image.pixelColor(page.toPoint());
        QVERIFY2(shadow.lightness() < background.lightness() - 8,
                 qPrintable(shadow.name() + " under the bar, page " + background.name()));
    }
};

NORVI_WINDOW_TEST_MAIN(TestSceneGraphChoice)
#include "test_scene_graph_choice.moc"
