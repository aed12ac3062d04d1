// The production store against the real Secret Service of a private session (see
// run_with_keyring.sh): values, a 50 KB value through the chunking, missing keys, removal.
#include "app_config.h"
#include "chunked_store.h"
#include "keychain_store.h"
#include "test_support.h"

#include <QTest>
#include <QUuid>
#include <qt6keychain/keychain.h>

// Exercises the platform's secret store through a live keyring service: values go in through the
// chunking layer and are read back both through it and from the raw keychain beneath. The raw
// reads show how a large value was split and that unused pieces are removed. The test's own keys
// share a prefix made once per run, so entries left by an earlier run can't be mistaken for new
// ones. The session test uses the application's own keys instead, which is one reason to run in a
// private session.
class TestKeychainStore : public QObject
{
    Q_OBJECT

    QString key(const char *name) const { return m_prefix + QString::fromLatin1(name); }
    QString m_prefix = QStringLiteral("norvi_test_") + QUuid::createUuid().toString(QUuid::Id128) + u'_';

private slots:
    void initTestCase()
    {
        // A failure in initTestCase makes Qt Test skip the test functions, so a missing bus gives
        // one clear message instead of a series of store errors.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("needs a session bus with a Secret Service: run through run_with_keyring.sh");
    }

    void roundTripsSmallAndLargeValues()
    {
        auto store = makePlatformStore();
        QString big;
        // The numbered pieces make a lost or swapped chunk visible. The accented letters take two
        // bytes each in UTF-8, so the first piece is 12 characters but 15 bytes, and a limit
        // counted in characters would let chunks grow too large.
        for (int i = 0; big.size() < 50 * 1024; ++i)
            big += QStringLiteral("linha %1 çãé;").arg(i);
        awaitTask(store->write(key("small"), QStringLiteral("https://pbx.example")));
        awaitTask(store->write(key("big"), big));
        QCOMPARE(awaitTask(store->read(key("small"))),
                 std::optional<QString>(QStringLiteral("https://pbx.example")));
        QCOMPARE(awaitTask(store->read(key("big"))), std::optional<QString>(big));

        // Each entry the keychain holds stays under the per-credential limit of the Windows store.
        KeychainStore raw;
        // The entry under the value's own key is a short head; the text itself lies under the
        // chunk keys, counted from 0.
        const auto head = awaitTask(raw.read(key("big")));
        QVERIFY(head && head->size() < 2048);
        const auto chunk = awaitTask(raw.read(ChunkedStore::chunkKey(key("big"), 0)));
        QVERIFY(chunk && chunk->toUtf8().size() <= ChunkedStore::kChunkBytes);

        // Shrinking removes the chunks that are no longer used.
        awaitTask(store->write(key("big"), QStringLiteral("curto")));
        QCOMPARE(awaitTask(store->read(key("big"))), std::optional<QString>(QStringLiteral("curto")));
        QVERIFY(!awaitTask(raw.read(ChunkedStore::chunkKey(key("big"), 0))));
    }

    void missingAndRemovedKeys()
    {
        auto store = makePlatformStore();
        QVERIFY(!awaitTask(store->read(key("never"))));
        awaitTask(store->write(key("gone"), QStringLiteral("x")));
        awaitTask(store->remove(key("gone")));
        QVERIFY(!awaitTask(store->read(key("gone"))));
        // A key that is already absent must not turn removal into a failure.
        awaitTask(store->remove(key("gone"))); // removing twice is fine
    }

    void appConfigOverTheRealStore()
    {
        AppConfig config(makePlatformStore());
        AuthResult auth;
        auth.username = QStringLiteral("agente");
        auth.ramal = QStringLiteral("2001");
        awaitTask(config.saveSession(auth));
        QCOMPARE(awaitTask(config.loadSession()), std::optional<AuthResult>(auth));
        // Clears what this test wrote, since cleanupTestCase does not know the session's keys.
        awaitTask(config.clearSession());
        QVERIFY(!awaitTask(config.loadSession()));
    }

    // A failed store says what is wrong and what the person at the desk can do.
    void failureTexts_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("locked")
            << int(QKeychain::AccessDenied)
            << "o chaveiro do sistema (armazenamento protegido) esta bloqueado; desbloqueie-o e "
               "tente de novo";
        QTest::newRow("refused by the user") << int(QKeychain::AccessDeniedByUser)
                                             << "o acesso ao chaveiro do sistema foi negado; permita o "
                                                "acesso quando o sistema pedir e tente de novo";
        QTest::newRow("no keyring") << int(QKeychain::NoBackendAvailable)
                                    << "o chaveiro do sistema (armazenamento protegido) nao esta disponivel; "
                                       "verifique se ele esta ativo e desbloqueado e tente de novo";
        QTest::newRow("not on this system")
            << int(QKeychain::NotImplemented)
            << "este sistema nao oferece um chaveiro (armazenamento protegido) "
               "para guardar as configuracoes";
        // An error without a text of its own shows its number, here 7 for OtherError, so that it
        // can still be identified.
        QTest::newRow("no Secret Service")
            << int(QKeychain::OtherError)
            << "o chaveiro do sistema (armazenamento protegido) esta indisponivel "
               "ou bloqueado (erro 7); desbloqueie-o e tente de novo";
    }
    void failureTexts()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(keychainFailureText(error), text);
    }

    // Removes the two values roundTripsSmallAndLargeValues leaves behind. The key "gone" is
    // removed by its own test and "never" is not written.
    void cleanupTestCase()
    {
        auto store = makePlatformStore();
        for (const char *name : {"small", "big"})
            awaitTask(store->remove(key(name)));
    }
};

// No window is needed, so this creates a plain core application, whose event loop is enough for
// the keychain's asynchronous jobs.
QTEST_GUILESS_MAIN(TestKeychainStore)
#include "test_keychain_store.moc"
