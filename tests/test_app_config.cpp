// Settings and session store over an in-memory store, and the chunking layer that keeps big
// values under the per-credential size limit.
#include "app_config.h"
#include "chunked_store.h"
#include "memory_store.h"
#include "test_support.h"

#include <QTest>

// Checks how settings, session and caches are read from and written to a key-value store, and how
// ChunkedStore splits long values over several entries. The AppConfig cases get a fresh TestConfig
// whose in-memory store they fill directly, then run load or save to completion with awaitTask and
// compare the getters with the stored text. The store can be told to fail on chosen keys, which
// shows where an error is absorbed, as in load, and where it reaches the caller. The chunking
// cases use no AppConfig: they wrap a MemoryStore and look at its raw entries from behind.
class TestAppConfig : public QObject
{
    Q_OBJECT

private slots:
    void apiBase_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("apiBase");
        QTest::newRow("plain") << QString("https://pbx.example") << QString("https://pbx.example/norvi-api");
        QTest::newRow("one slash") << QString("https://pbx.example/")
                                   << QString("https://pbx.example/norvi-api");
        QTest::newRow("already") << QString("https://pbx.example/norvi-api")
                                 << QString("https://pbx.example/norvi-api");
        QTest::newRow("already with slash")
            << QString("https://pbx.example/norvi-api/") << QString("https://pbx.example/norvi-api");
        QTest::newRow("two slashes") << QString("https://pbx.example//")
                                     << QString("https://pbx.example//norvi-api");
        QTest::newRow("blanks") << QString("  https://pbx.example/  ")
                                << QString("https://pbx.example/norvi-api");
        QTest::newRow("empty") << QString("") << QString("/norvi-api");
    }
    void apiBase()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, apiBase);
        TestConfig t;
        t.store->values[SettingsKey::baseUrl] = baseUrl;
        awaitTask(t.config->load());
        QCOMPARE(t.config->apiBase(), apiBase);
    }

    void saveTrimsAndConfigures()
    {
        TestConfig t;
        awaitTask(t.config->load());
        QVERIFY(!t.config->isConfigured());
        QCOMPARE(t.config->apiBase(), QString("/norvi-api"));
        // Forgets the reads made by load, so that the log below holds the two writes alone.
        t.store->log.clear();
        awaitTask(t.config->save("  https://pbx.example/ ", "  k1  "));
        // Only the blanks are removed on saving; the trailing slash stays in the store and is
        // dropped later, when apiBase builds the address.
        QCOMPARE(t.store->values[SettingsKey::baseUrl], QString("https://pbx.example/"));
        QCOMPARE(t.store->values[SettingsKey::apiKey], QString("k1"));
        QCOMPARE(t.store->log, QStringList({"write norvi_base_url", "write norvi_api_key"}));
        QVERIFY(t.config->isConfigured());
        // A key made of blanks is empty after trimming, so saving it leaves the program
        // unconfigured even though the address is good.
        awaitTask(t.config->save("https://pbx.example", " "));
        QVERIFY(!t.config->isConfigured());
    }

    void loadReadsInOrderAndSurvivesFailures()
    {
        TestConfig t;
        t.store->values[SettingsKey::baseUrl] = "https://a";
        t.store->values[SettingsKey::apiKey] = "k";
        t.store->values[SettingsKey::themeColor] = "Verde";
        t.store->values[SettingsKey::dashScale] = "1.6";
        // One unreadable key must not stop the rest: the API key stays unset while the colour and
        // scale that are read after it still arrive.
        t.store->failingReads = {SettingsKey::apiKey};
        awaitTask(t.config->load());
        // Only the first four log entries are compared, as load goes on to read more, such as the
        // trusted certificates.
        QCOMPARE(t.store->log.mid(0, 4), QStringList({"read norvi_base_url", "read norvi_api_key",
                                                      "read norvi_theme_color", "read norvi_dash_scale"}));
        QCOMPARE(t.config->baseUrl(), QString("https://a"));
        QVERIFY(!t.config->apiKey());
        QCOMPARE(t.config->themeColorName(), QString("Verde"));
        QCOMPARE(t.config->dashScale(), 1.6);

        TestConfig dead;
        // With every read failing, load still finishes without throwing and leaves the defaults:
        // not configured, and a scale of 1.0.
        dead.store->failAll = true;
        awaitTask(dead.config->load());
        QVERIFY(!dead.config->isConfigured());
        QCOMPARE(dead.config->dashScale(), 1.0);
    }

    // Both ends, 0.8 and 2.5, are allowed. A stored value outside them is dropped for 1.0 and not
    // moved to the nearest end, so "3" loads as 1.0; saving behaves differently and clamps.
    void dashScaleIsKeptInRange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("loaded");
        QTest::newRow("inside") << QString("2.2") << 2.2;
        QTest::newRow("low end") << QString("0.8") << 0.8;
        QTest::newRow("high end") << QString("2.5") << 2.5;
        QTest::newRow("too big") << QString("3") << 1.0;
        QTest::newRow("too small") << QString("0.5") << 1.0;
        QTest::newRow("word") << QString("grande") << 1.0;
        QTest::newRow("empty") << QString("") << 1.0;
    }
    void dashScaleIsKeptInRange()
    {
        QFETCH(QString, stored);
        QFETCH(double, loaded);
        TestConfig t;
        t.store->values[SettingsKey::dashScale] = stored;
        awaitTask(t.config->load());
        QCOMPARE(t.config->dashScale(), loaded);
    }

    // The clamped number is what reaches both memory and store: 3 is kept as 2.5 and 0.1 is
    // written as "0.8". A saved scale therefore always passes the range check of the next load.
    void saveDashScaleClamps()
    {
        TestConfig t;
        awaitTask(t.config->saveDashScale(3));
        QCOMPARE(t.config->dashScale(), 2.5);
        QCOMPARE(t.store->values[SettingsKey::dashScale], QString("2.5"));
        awaitTask(t.config->saveDashScale(0.1));
        QCOMPARE(t.store->values[SettingsKey::dashScale], QString("0.8"));
    }

    void sessionRoundTripAndDamage()
    {
        TestConfig t;
        AuthResult auth;
        auth.username = "ana";
        auth.ramal = "2001";
        auth.agentNumber = "1001";
        auth.agentExists = auth.agentActive = true;
        awaitTask(t.config->saveSession(auth));
        QCOMPARE(awaitTask(t.config->loadSession()), std::optional<AuthResult>(auth));

        // Content that cannot be used reads as no session: broken JSON, a list, an empty text, or
        // an object with one member of the wrong type. The last shows that a session is refused as
        // a whole, not half filled.
        for (const QString &damaged :
             {QString("not json"), QString("[1]"), QString(""), QString(R"({"groups":"x"})")}) {
            t.store->values[SettingsKey::agentSession] = damaged;
            QVERIFY2(!awaitTask(t.config->loadSession()), qPrintable(damaged));
        }
        t.store->failingReads = {SettingsKey::agentSession};
        // A store that cannot be read is not the same as having no session, so here the error is
        // thrown on. The small coroutine turns the result-bearing task into a plain one for
        // failureOf; it takes the config as a parameter because a coroutine keeps its parameters,
        // but not the captures of its lambda.
        QVERIFY(
            !failureOf([](AppConfig &c) -> QCoro::Task<> { co_await c.loadSession(); }(*t.config)).isEmpty());
    }

    // Fills the other settings first, then compares the whole store before and after, so that
    // losing any unrelated entry, and not just a few chosen ones, makes the case fail.
    void clearSessionKeepsEverythingElse()
    {
        TestConfig t;
        awaitTask(t.config->save("https://a", "k"));
        awaitTask(t.config->saveThemeColor("Azul"));
        awaitTask(t.config->saveDashScale(1.2));
        awaitTask(t.config->saveFormDefaults({{12, "x"}}));
        awaitTask(t.config->saveWaCache(Json::parse(R"({"inboxes":[]})")));
        awaitTask(t.config->saveSession(AuthResult{}));
        const auto before = t.store->values;
        awaitTask(t.config->clearSession());
        auto expected = before;
        expected.remove(SettingsKey::agentSession);
        QCOMPARE(t.store->values, expected);
    }

    // Keys must be whole numbers, so "abc" is left out while -3 is accepted; values that are not
    // text become text, 7 as "7" and true as "true". Something other than an object gives an empty
    // map.
    void formDefaults()
    {
        TestConfig t;
        t.store->values[SettingsKey::formDefaults] = R"({"12":"Venda","abc":"x","-3":7,"4":true})";
        const auto loaded = awaitTask(t.config->loadFormDefaults());
        QCOMPARE(loaded, (QMap<qint64, QString>{{12, "Venda"}, {-3, "7"}, {4, "true"}}));
        t.store->values[SettingsKey::formDefaults] = "[]";
        QVERIFY(awaitTask(t.config->loadFormDefaults()).isEmpty());
        awaitTask(t.config->saveFormDefaults({{5, "a"}, {40, "b"}}));
        // Entries are written in numeric key order, 5 before 40; sorted as text, 40 would come
        // first.
        QCOMPARE(t.store->values[SettingsKey::formDefaults], QString(R"({"5":"a","40":"b"})"));
    }

    // An absent cache and one that is not an object both read as no value. The members come back
    // in the order they were saved, b before a, so the JSON type in use must keep insertion order.
    void waCache()
    {
        TestConfig t;
        QVERIFY(!awaitTask(t.config->loadWaCache()));
        t.store->values[SettingsKey::waCache] = "[1]";
        QVERIFY(!awaitTask(t.config->loadWaCache()));
        awaitTask(t.config->saveWaCache(Json::parse(R"({"b":1,"a":2})")));
        QCOMPARE(QString::fromStdString(awaitTask(t.config->loadWaCache())->dump()),
                 QString(R"({"b":1,"a":2})"));
    }

    // Address and key are written one after the other with no rollback. When the second write
    // fails the caller is told, but the new address is already stored and memory holds the new
    // key, so the two can differ until a later save succeeds.
    void writeFailuresReachTheCaller()
    {
        TestConfig t;
        t.store->failingWrites = {SettingsKey::apiKey};
        const QString failure = failureOf(t.config->save("https://a", "k"));
        QVERIFY(!failure.isEmpty());
        QCOMPARE(t.config->apiKey(), QString("k")); // memory already changed
        QCOMPARE(t.store->values[SettingsKey::baseUrl], QString("https://a"));
    }

    // ---- chunking ----

    void trustedCertificatesLoad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("loaded"); // "host:port=fingerprint"
        QTest::newRow("two hosts") << QString(R"({"pbx.example:443":"AA:01","10.0.0.5:8443":"BB:02"})")
                                   << QStringList{"10.0.0.5:8443=BB:02", "pbx.example:443=AA:01"};
        QTest::newRow("non-text member skipped")
            << QString(R"({"a:443":"AA","b:443":7,"c:443":null})") << QStringList{"a:443=AA"};
        QTest::newRow("not JSON") << QString("AA:01") << QStringList{};
        QTest::newRow("a list") << QString(R"(["AA:01"])") << QStringList{};
        QTest::newRow("missing") << QString() << QStringList{};
    }
    void trustedCertificatesLoad()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, loaded);
        TestConfig t;
        // A null QString marks the row where the key is absent altogether; an empty but non-null
        // text would be stored as a value.
        if (!stored.isNull()) t.store->values[SettingsKey::trustedCerts] = stored;
        awaitTask(t.config->load());
        QStringList entries;
        const auto &trusted = t.config->trustedCertificates();
        for (auto it = trusted.cbegin(); it != trusted.cend(); ++it)
            entries.append(it.key() + u'=' + it.value());
        QCOMPARE(entries, loaded);
    }

    void trustCertificateMergesIntoTheStore()
    {
        TestConfig t;
        t.store->values[SettingsKey::trustedCerts] = R"({"a.example:443":"AA"})";
        awaitTask(t.config->load());
        // Trusted meanwhile by another run of the console: kept.
        t.store->values[SettingsKey::trustedCerts] = R"({"a.example:443":"AA","b.example:443":"BB"})";
        // The store is read again before writing, because memory still has only a.example from the
        // earlier load. Writing from memory alone would lose b.example. The fingerprint of a known
        // host is replaced, AA by A2, and the merged list of three also becomes the one in memory.
        awaitTask(t.config->trustCertificate("a.example:443", "A2"));
        awaitTask(t.config->trustCertificate("c.example:8443", "CC"));
        QCOMPARE(t.store->values[SettingsKey::trustedCerts],
                 QString(R"({"a.example:443":"A2","b.example:443":"BB","c.example:8443":"CC"})"));
        QCOMPARE(t.config->trustedCertificates().value("a.example:443"), QString("A2"));
        QCOMPARE(t.config->trustedCertificates().size(), 3);

        // Nothing is trusted that could not be stored, and an unreadable store is not overwritten.
        t.store->failingWrites = {SettingsKey::trustedCerts};
        // Unlike save, memory changes only after the write has succeeded, so a certificate that
        // was not stored is not accepted for the rest of the run either.
        QVERIFY(!failureOf(t.config->trustCertificate("d.example:443", "DD")).isEmpty());
        QVERIFY(!t.config->trustedCertificates().contains("d.example:443"));
        t.store->failingWrites.clear();
        // If the current list cannot be read there is nothing to merge with, and writing would
        // replace three entries by one. The call fails before it touches the store.
        t.store->failingReads = {SettingsKey::trustedCerts};
        QVERIFY(!failureOf(t.config->trustCertificate("d.example:443", "DD")).isEmpty());
        QCOMPARE(t.store->values[SettingsKey::trustedCerts],
                 QString(R"({"a.example:443":"A2","b.example:443":"BB","c.example:8443":"CC"})"));
        QVERIFY(!t.config->trustedCertificates().contains("d.example:443"));
    }

    // The lengths sit on both sides of the limit, which counts UTF-8 bytes and not characters:
    // 1500 characters of two bytes each are 3000 bytes and must be split.
    void chunkedValuesRoundTrip_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("multibyte");
        QTest::newRow("small") << 10 << false;
        QTest::newRow("exactly 2 KB") << 2048 << false;
        QTest::newRow("just above") << 2049 << false;
        QTest::newRow("multibyte above") << 1500 << true; // 3000 bytes of UTF-8
        QTest::newRow("50 KB") << 50 * 1024 << false;
    }
    void chunkedValuesRoundTrip()
    {
        QFETCH(int, length);
        QFETCH(bool, multibyte);
        auto memory = std::make_unique<MemoryStore>();
        // The store takes ownership of the memory store, so this plain pointer is valid only while
        // the ChunkedStore lives. It gives a view of the raw entries that read() hides.
        MemoryStore *raw = memory.get();
        ChunkedStore store(std::move(memory));
        QString value;
        // The characters run through a repeating pattern, so pieces joined in the wrong order or
        // cut inside a character would change the value.
        for (int i = 0; i < length; ++i)
            value += multibyte ? QChar(0x00E7 + (i % 7)) : QChar('a' + (i % 26));
        awaitTask(store.write("k", value));
        QCOMPARE(awaitTask(store.read("k")), std::optional<QString>(value));
        for (const QString &stored : raw->values)
            QVERIFY(stored.toUtf8().size() <= ChunkedStore::kChunkBytes);
        const bool chunked = value.toUtf8().size() > ChunkedStore::kChunkBytes;
        // A value that fits is stored as one plain entry under its own key; only a longer one
        // spreads over several.
        QCOMPARE(raw->values.size() > 1, chunked);
    }

    // Each write must delete the pieces that the previous, longer value used. The entry count
    // falls from over ten to under ten, then to the single key "k", and remove() must take the
    // pieces along with the main entry.
    void shrinkingLeavesNoStaleChunks()
    {
        auto memory = std::make_unique<MemoryStore>();
        MemoryStore *raw = memory.get();
        ChunkedStore store(std::move(memory));
        awaitTask(store.write("k", QString(20000, 'x')));
        QVERIFY(raw->values.size() > 10);
        awaitTask(store.write("k", QString(5000, 'y')));
        const int afterShrink = int(raw->values.size());
        QCOMPARE(awaitTask(store.read("k")), std::optional<QString>(QString(5000, 'y')));
        awaitTask(store.write("k", "small"));
        QCOMPARE(raw->values.keys(), QStringList({"k"}));
        QVERIFY(afterShrink < 10);
        awaitTask(store.write("k", QString(9000, 'z')));
        awaitTask(store.remove("k"));
        QVERIFY(raw->values.isEmpty());
    }

    // A value is returned whole or not at all. A missing piece, a piece from another write and a
    // main entry whose header cannot be read each count as no value, and none of them throws.
    void incompleteChunksReadAsMissing()
    {
        auto memory = std::make_unique<MemoryStore>();
        MemoryStore *raw = memory.get();
        ChunkedStore store(std::move(memory));
        awaitTask(store.write("k", QString(9000, 'x')));
        raw->values.remove(ChunkedStore::chunkKey("k", 2));
        QVERIFY(!awaitTask(store.read("k")));

        // A chunk from another write (same count, different content) is not joined into a value.
        awaitTask(store.write("k", QString(9000, 'x')));
        const QString chunk1 = raw->values[ChunkedStore::chunkKey("k", 1)];
        // Both values have 9000 characters and so the same number of pieces; a check on the count
        // alone would accept the mix of x and y.
        awaitTask(store.write("k", QString(9000, 'y')));
        raw->values[ChunkedStore::chunkKey("k", 1)] = chunk1;
        QVERIFY(!awaitTask(store.read("k")));

        raw->values["k"] = QStringLiteral("\x01norvi-chunks:oops");
        QVERIFY(!awaitTask(store.read("k")));
    }

    // The text is short enough to be stored whole, yet it begins like the header of a split value.
    // The write has to set it apart, or read() would go looking for pieces that do not exist and
    // report the value as missing.
    void valueLookingLikeAHeaderSurvives()
    {
        ChunkedStore store(std::make_unique<MemoryStore>());
        const QString tricky = QStringLiteral("\x01norvi-chunks:1:abc");
        awaitTask(store.write("k", tricky));
        QCOMPARE(awaitTask(store.read("k")), std::optional<QString>(tricky));
    }
};

// These cases need an event loop for the coroutines but no window, so a QCoreApplication is enough
// and no display is required.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
