// Notices and the announcer over a long shift: what they keep for reading back stays bounded.
#include "notices.h"

#include <QTest>

class TestNotices : public QObject
{
    Q_OBJECT

private slots:
    // A shift tells thousands of notices; only the last ones are kept, oldest first, the newest
    // last, in both the notices and what the screen reader was told.
    void keepsOnlyTheLastTexts()
    {
        Notices notices;
        const qsizetype told = Announcer::kHistoryKept * 3 + 7;
        for (qsizetype i = 0; i < told; ++i)
            notices.toast(QStringLiteral("Formulario salvo %1").arg(i), Notices::kDefaultMs,
                          i % 2 ? Announcer::Politeness::Assertive : Announcer::Politeness::Polite);
        QCOMPARE(notices.history().size(), Announcer::kHistoryKept);
        QCOMPARE(notices.history().first(),
                 QStringLiteral("Formulario salvo %1").arg(told - Announcer::kHistoryKept));
        QCOMPARE(notices.history().last(), QStringLiteral("Formulario salvo %1").arg(told - 1));
        const QStringList &said = notices.announcer()->history();
        QCOMPARE(said.size(), Announcer::kHistoryKept);
        QCOMPARE(said.last(), QStringLiteral("Formulario salvo %1").arg(told - 1));
        QCOMPARE(said.at(said.size() - 2), QStringLiteral("!Formulario salvo %1").arg(told - 2));
    }
};

QTEST_GUILESS_MAIN(TestNotices)
#include "test_notices.moc"
