// The system's text size: read as a factor, and every screen at 150 % on the window's default
// width shows each text whole (none cut short, none running past its place or the window).
#include "app_identity.h"
#include "opened_screen.h"
#include "quick_items.h"
#include "side_pages.h"
#include "test_app.h"
#include "text_scale.h"
#include "theme.h"
#include "wall_clock.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Every shown text of the window that does not fit: cut short with an ellipsis, wider than its
// item without wrapping, or past the window's sides.
QStringList cutTexts(QQuickWindow *window)
{
    // Each text adds at most one entry, worded for the failure message: the text itself, then the
    // reason.
    QStringList cut;
    // The predicate answers false on every path, so findVisual serves as a visitor here and its
    // result is ignored. A true would mark a match, as in the label search below.
    findVisual(window->contentItem(), [&](QQuickItem *item) {
        if (!item->inherits("QQuickText") || !item->isVisible() || item->opacity() == 0) return false;
        const QString text = item->property("text").toString();
        if (text.trimmed().isEmpty() || text.size() == 1) return false; // an icon's glyph
        const QRectF onWindow = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Only the vertical position excuses a text. One that lies beyond the left or right side
        // is kept, because that is a fault to report.
        if (onWindow.bottom() < 0 || onWindow.top() > window->height()) return false; // scrolled away
        // 0 is Text.NoWrap. A wrapping text is not measured against its own width, but it is still
        // checked for truncation and for the window's sides.
        const bool wraps = item->property("wrapMode").toInt() != 0;
        // Truncation is asked first because an elided text has a contentWidth that fits its item,
        // so the width test alone would miss it. The widths allow 1 px for rounding: in an item
        // 100 px wide, 100.6 passes and 101.5 is reported.
        if (item->property("truncated").toBool())
            cut << text + " (cut short)";
        else if (!wraps && item->property("contentWidth").toReal() > item->width() + 1)
            cut << text + " (wider than its place)";
        else if (onWindow.left() < -1 || onWindow.right() > window->width() + 1)
            cut << text + " (past the window)";
        return false;
    });
    return cut;
}

} // namespace

// The theme's scale and the wall clock are shared by the whole process, so what a test row changes
// there has to be put back before the next one.
class TestTextScale : public QObject
{
    Q_OBJECT

    std::unique_ptr<QmlWarnings> m_warnings;

private slots:
    void initTestCase()
    {
        m_warnings = prepareConsolePages();
        // A fixed time keeps what the pages derive from the clock the same on every run.
        WallClock::set([] { return QDateTime(QDate(2030, 3, 7), QTime(10, 30)); });
    }
    void cleanupTestCase() { WallClock::set({}); }
    void cleanup()
    {
        // Runs after each data row, failed ones included. The reset comes before the comparison,
        // which returns from the function when it fails.
        Theme::instance()->setTextScale(1.0);
        QCOMPARE(m_warnings->take(), QStringList());
    }

    void percentReadAsFactor_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("factor");
        // The factor stays within 1.0 and 2.25: 80 is raised to 1.0, 400 is lowered to 2.25, and
        // surrounding spaces are ignored.
        QTest::newRow("normal") << "100" << 1.0;
        QTest::newRow("half again") << " 150 " << 1.5;
        QTest::newRow("the system's largest") << "225" << 2.25;
        QTest::newRow("beyond it") << "400" << 2.25;
        QTest::newRow("smaller than normal") << "80" << 1.0;
        QTest::newRow("not a number") << "grande" << 1.0;
        // "inf" can parse as a floating-point number, so it gets its own row: it must count as
        // unreadable and give 1.0, not the upper limit.
        QTest::newRow("infinite") << "inf" << 1.0;
    }
    void percentReadAsFactor()
    {
        QFETCH(QString, percent);
        QFETCH(double, factor);
        QCOMPARE(textScaleFromPercent(percent), factor);
        qputenv("NORVI_TEXT_SCALE", percent.toUtf8());
        QCOMPARE(systemTextScale(), factor);
        qunsetenv("NORVI_TEXT_SCALE");
    }

    void screensFitAtHalfAgainTheSize_data()
    {
        QTest::addColumn<Shown>("screen");
        // An empty name means that no picture is saved.
        QTest::addColumn<QString>("shot");
        QTest::newRow("configuration") << Shown::Configuration << QString();
        QTest::newRow("login") << Shown::Login << QString();
        QTest::newRow("connect") << Shown::Connect << QString();
        QTest::newRow("console without a call") << Shown::ConsoleIdle << QString();
        QTest::newRow("console with a call") << Shown::ConsoleCall << QStringLiteral("console_text_150");
        QTest::newRow("schedule") << Shown::Schedule << QString();
    }
    void screensFitAtHalfAgainTheSize()
    {
        QFETCH(Shown, screen);
        QFETCH(QString, shot);
        // Set before the screen opens, so its pages are built at the large size.
        Theme::instance()->setTextScale(1.5);
        OpenedScreen opened;
        QVERIFY(opened.open(screen, AppIdentity::kWindowSize));
        QVERIFY(waitForRest(opened.window()));
        showsEveryTextWhole(opened, shot);
    }

    // The same on every page the console opens over itself.
    void sidePagesFitAtHalfAgainTheSize_data()
    {
        QTest::addColumn<SidePage>("page");
        for (const SidePage &page : sidePages())
            QTest::newRow(qPrintable(page.name)) << page;
    }
    void sidePagesFitAtHalfAgainTheSize()
    {
        QFETCH(SidePage, page);
        Theme::instance()->setTextScale(1.5);
        OpenedScreen opened;
        QVERIFY(openSidePage(opened, page, AppIdentity::kWindowSize));
        const bool shown =
            page.name == QLatin1String("history") || page.name == QLatin1String("customer details");
        showsEveryTextWhole(opened, shown ? QString(page.name).replace(u' ', u'_') + "_text_150" : QString());
    }

private:
    // A failed check returns from this helper only, not from the test, so callers leave nothing to
    // do after it.
    void showsEveryTextWhole(OpenedScreen &opened, const QString &shot)
    {
        QQuickWindow *window = opened.window();
        // A wider window would let long texts fit and hide the very faults looked for.
        QCOMPARE(window->width(), AppIdentity::kWindowSize.width());
        // The text did grow: a plain label is half again its normal 14 px.
        QQuickItem *label = findVisual(opened.root(), [](QQuickItem *item) {
            return item->inherits("QQuickLabel") && item->isVisible();
        });
        QVERIFY(label);
        // The limit of 18 lies between the unscaled 14 px and the 21 px expected at 1.5, so a
        // label that ignored the scale fails.
        QVERIFY2(label->property("font").value<QFont>().pixelSize() >= 18,
                 qPrintable(label->property("text").toString()));
        const QStringList cut = cutTexts(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
        // Reached only when every text fitted.
        if (!shot.isEmpty()) saveShot(window, qPrintable(shot));
    }
};

QTEST_MAIN(TestTextScale)
#include "test_text_scale.moc"
