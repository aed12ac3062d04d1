// Typed phone numbers: what is kept, what is dropped, what is refused.
#include "phone_number.h"

#include <QTest>

// Feeds typed strings to normalizedPhone and requirePhone and compares what comes back. In the
// accepted rows blanks, tabs, line ends, parentheses, hyphens and dots are dropped, and a plus is
// kept when it comes before the first digit; a refused row gives an empty optional. requirePhone
// hands back the cleaned number itself and reports a refusal by throwing InvalidPhoneNumber.
// normalization runs once for each row added by normalization_data, so a new case needs only a new
// row.
class TestPhoneNumber : public QObject
{
    Q_OBJECT

private slots:
    void normalization_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("phone");
        QTest::newRow("digits only") << QString("11987654321") << true << QString("11987654321");
        QTest::newRow("formatted") << QString("(11) 98765-4321") << true << QString("11987654321");
        QTest::newRow("dots") << QString("11.9876.5432") << true << QString("1198765432");
        QTest::newRow("leading plus kept")
            << QString("+55 (11) 98765-4321") << true << QString("+5511987654321");
        QTest::newRow("plus after blanks") << QString("  +55 11") << true << QString("+5511");
        QTest::newRow("tabs and spaces") << QString("\t12 34\n") << true << QString("1234");
        // One foreign character refuses the whole text; the digits before it are not handed back.
        QTest::newRow("letter") << QString("11 9876-ABCD") << false << QString();
        QTest::newRow("extension word") << QString("1234 ramal 5") << false << QString();
        QTest::newRow("plus inside") << QString("55+11") << false << QString();
        QTest::newRow("two pluses") << QString("++55") << false << QString();
        QTest::newRow("slash") << QString("11/2345") << false << QString();
        QTest::newRow("star and hash") << QString("*123#") << false << QString();
        // U+0663 is a digit to Unicode, so a test with QChar::isDigit would let it through.
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("12\u0663") << false << QString();
        QTest::newRow("empty") << QString("") << false << QString();
        QTest::newRow("separators only") << QString("( ) - .") << false << QString();
        QTest::newRow("plus only") << QString("+") << false << QString();
    }
    void normalization()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, phone);
        const std::optional<QString> result = normalizedPhone(typed);
        QCOMPARE(result.has_value(), accepted);
        // Reading an empty optional is undefined, so the number is compared only in accepted rows.
        if (accepted) QCOMPARE(*result, phone);
    }

    void refusalIsToldInPortuguese()
    {
        QCOMPARE(requirePhone("(11) 2345-6789"), QString("1123456789"));
        try {
            requirePhone("abc");
            QFAIL("a number with letters was accepted");
        } catch (const InvalidPhoneNumber &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("Telefone invalido: use apenas numeros."));
        }
    }
};

QTEST_GUILESS_MAIN(TestPhoneNumber)
#include "test_phone_number.moc"
