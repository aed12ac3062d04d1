// Which addresses reach the system browser, and that refused ones never do.
#include "platform_actions.h"
#include "recording_actions.h"

#include <QTest>

// Hands addresses to openInBrowser of a RecordingActions and checks both its answer and its list
// of opened addresses, so a refusal that still opened something would fail. The accepted rows are
// http or https, in either letter case, with a host; other schemes, missing parts and broken hosts
// are refused. Each row gets a new recorder, so the count of 0 or 1 belongs to that row alone.
class TestPlatformActions : public QObject
{
    Q_OBJECT

private slots:
    void addressRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QString("https://crm.example.com/cliente?id=7") << true;
        QTest::newRow("http with port") << QString("http://10.0.0.5:8080/ficha") << true;
        QTest::newRow("upper-case scheme") << QString("HTTPS://crm.example.com/") << true;
        QTest::newRow("file") << QString("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QString("javascript:alert(1)") << false;
        QTest::newRow("ftp") << QString("ftp://files.example.com/a") << false;
        QTest::newRow("mailto") << QString("mailto:ana@example.com") << false;
        QTest::newRow("no scheme") << QString("crm.example.com/cliente") << false;
        QTest::newRow("relative path") << QString("/cliente/7") << false;
        // The scheme is right here, so the scheme alone must not decide.
        QTest::newRow("no host") << QString("http:///cliente") << false;
        QTest::newRow("scheme only") << QString("https:") << false;
        QTest::newRow("blank inside") << QString("https://crm example.com/") << false;
        QTest::newRow("empty") << QString("") << false;
    }
    void addressRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        RecordingActions actions;
        QCOMPARE(actions.openInBrowser(address), opened);
        QCOMPARE(actions.opened.size(), opened ? 1 : 0);
        // Compared as QUrl, which lower-cases the scheme, so the HTTPS row matches too.
        if (opened) QCOMPARE(actions.opened.first(), QUrl(address));
    }
};

QTEST_GUILESS_MAIN(TestPlatformActions)
#include "test_platform_actions.moc"
