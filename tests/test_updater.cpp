// The updater over real HTTP: the manifest's record and address, every way the check can end,
// and the installer's download, verification and start (or refusal, leaving nothing behind).
#include "fake_backend.h"
#include "installer_verify.h"
#include "test_support.h"
#include "update_signing.h"
#include "updater.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A shell script standing in for the installer: it records the arguments it was started with.
QByteArray installerScript(int padding = 0)
{
    QByteArray script = "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > \"$NORVI_TEST_RECORD.part\" && "
                        "mv \"$NORVI_TEST_RECORD.part\" \"$NORVI_TEST_RECORD\"\n";
    if (padding > 0) script += "# " + QByteArray(padding, 'x') + "\n";
    return script;
}

// One console: settings, backend client and updater against a fake update server; the process
// start and the exit are recorded instead of happening.
struct Rig
{
    FakeBackend server;
    TestConfig settings = TestConfig::configured(server.baseUrl() + "/norvi-api");
    NorviApi api{*settings.config};
    Updater updater{*settings.config, api};
    QList<QPair<QString, QStringList>> launched;
    QList<int> exits;
    bool launchWorks = true;

    explicit Rig(const QByteArray &publicKey)
    {
        updater.setPublicKey(publicKey);
        updater.setLauncher([this](const QString &program, const QStringList &arguments) {
            launched.append({program, arguments});
            return launchWorks;
        });
        updater.setExit([this](int code) { exits.append(code); });
    }
    Rig(const Rig &) = delete;

    QString installerUrl() const { return server.baseUrl() + kInstallerPath; }
};

QString failureOfInstall(Updater &updater, const UpdateInfo &info, Updater::Progress progress = {})
{
    return failureOf(updater.downloadAndInstall(info, std::move(progress)));
}

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    TestSigningKey m_key;

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // The installer goes to the temporary folder; this run gets its own.
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        QCOMPARE(Updater::installerPath(), QDir(m_temp.path()).filePath("NORVI_CALLCENTER-Setup.exe"));
    }

    void manifestRecord_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("newer");

        QTest::newRow("build as text, windows")
            << jsonQuotes("{'version':'0.2.0','build':'58','windows':'https://u/a.exe'}") << "0.2.0"
            << qint64(58) << "https://u/a.exe" << true;
        QTest::newRow("same build") << jsonQuotes(
                                           "{'version':'0.1.0','build':57,'windows':'https://u/a.exe'}")
                                    << "0.1.0" << qint64(57) << "https://u/a.exe" << false;
        QTest::newRow("no installer address")
            << jsonQuotes("{'version':'0.2.0','build':58,'linux':'https://u/a'}") << "0.2.0" << qint64(58)
            << "<none>" << false;
        QTest::newRow("only url") << jsonQuotes("{'build':58,'url':'https://u/b.exe'}") << "" << qint64(58)
                                  << "https://u/b.exe" << true;
        QTest::newRow("windows null falls back to url")
            << jsonQuotes("{'build':59,'windows':null,'url':'https://u/b.exe'}") << "" << qint64(59)
            << "https://u/b.exe" << true;
        QTest::newRow("windows wins over url")
            << jsonQuotes("{'build':59,'windows':'https://u/w.exe','url':'https://u/b.exe'}") << ""
            << qint64(59) << "https://u/w.exe" << true;
        QTest::newRow("empty address")
            << jsonQuotes("{'build':60,'windows':''}") << "" << qint64(60) << "" << false;
        QTest::newRow("build not a number")
            << jsonQuotes("{'version':2,'build':'58a','windows':'https://u/a.exe'}") << "2" << qint64(0)
            << "https://u/a.exe" << false;
        QTest::newRow("build fractional") << jsonQuotes("{'build':58.5,'windows':'https://u/a.exe'}") << ""
                                          << qint64(0) << "https://u/a.exe" << false;
    }

    void manifestRecord()
    {
        QFETCH(QByteArray, manifest);
        const UpdateInfo info = UpdateInfo::fromJson(parseJsonBytes(manifest));
        QTEST(info.version, "version");
        QTEST(info.build, "build");
        QTEST(info.installerUrl.value_or("<none>"), "url");
        QTEST(info.isNewer(), "newer");
    }

    void checkOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("outcome"); // "info", "none", or the failure's text

        const QByteArray manifest =
            jsonQuotes("{'version':'0.2.0','build':58,'notes':'Correções','windows':'https://u/a.exe'}");
        QTest::newRow("manifest") << 200 << manifest << false << 0 << "info";
        QTest::newRow("not found") << 404 << manifest << false << 0 << "none";
        QTest::newRow("server error") << 500 << QByteArray("{}") << false << 0 << "none";
        QTest::newRow("no content") << 204 << QByteArray() << false << 0 << "none";
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << false << 0
                               << "o manifesto de atualizacao nao e um objeto JSON";
        QTest::newRow("html") << 200 << QByteArray("<html>oi</html>") << false << 0
                              << "o manifesto de atualizacao nao e um objeto JSON";
        QTest::newRow("dropped") << 200 << manifest << true << 0 << "<network>";
        QTest::newRow("time-out") << 200 << manifest << false << 1500 << "O servidor nao respondeu em 0,5 s.";
    }

    void checkOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(int, delayMs);
        QFETCH(QString, outcome);

        Rig rig(m_key.publicKeyBase64());
        // Short only where the answer is held back: a loaded machine may need longer for the others.
        if (delayMs > 0) rig.updater.setManifestTimeout(500ms);
        ScriptedAnswer answer = ScriptedAnswer::raw(status, body);
        answer.drop = drop;
        answer.delayMs = delayMs;
        rig.server.on("GET", kManifestPath, answer);

        std::optional<UpdateInfo> info;
        QString failure;
        try {
            info = awaitTask(rig.updater.check());
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        QCOMPARE(rig.server.count("GET", kManifestPath), 1);
        if (outcome == "info") {
            QCOMPARE(failure, QString());
            QVERIFY(info);
            QCOMPARE(info->build, 58);
            QCOMPARE(info->notes, QString("Correções")); // UTF-8 of an application/json body
        } else if (outcome == "none") {
            QCOMPARE(failure, QString());
            QVERIFY(!info);
        } else if (outcome == "<network>") {
            QVERIFY(!failure.isEmpty());
        } else {
            QCOMPARE(failure, outcome);
        }
    }

    void manifestAddress()
    {
        Rig rig(m_key.publicKeyBase64());
        rig.server.on("GET", kManifestPath, ScriptedAnswer::json({{"build", 57}}));

        // Default: the backend's origin, without its "/norvi-api" path and without the API key.
        QCOMPARE(awaitTask(rig.updater.manifestUrl()), QUrl(rig.server.baseUrl() + kManifestPath));
        QVERIFY(awaitTask(rig.updater.check()));
        const RecordedRequest request = rig.server.requests("GET", kManifestPath).value(0);
        QVERIFY(!request.hasHeader("X-API-Key"));
        QCOMPARE(request.target, kManifestPath);

        // The configured update server wins, trailing slash or not.
        FakeBackend updates;
        updates.on("GET", kManifestPath, ScriptedAnswer::json({{"build", 58}, {"url", "https://u/a.exe"}}));
        awaitTask(rig.settings.config->writeValue(Updater::kServerKey, updates.baseUrl() + "/"));
        QCOMPARE(rig.settings.store->values.value("norvi_update_server"), updates.baseUrl() + "/");
        const auto info = awaitTask(rig.updater.check());
        QVERIFY(info && info->isNewer());
        QCOMPARE(updates.count("GET", kManifestPath), 1);
        QCOMPARE(rig.server.count("GET", kManifestPath), 1);

        // A full manifest address is taken as it is; something that is no web address is refused.
        QCOMPARE(Updater::manifestUrlFor("https://updates.example.com/apk/norvi_callcenter_update.json"),
                 QUrl("https://updates.example.com/apk/norvi_callcenter_update.json"));
        awaitTask(rig.settings.config->writeValue(Updater::kServerKey, "ftp://updates.example.com"));
        QCOMPARE(failureOf([&]() -> QCoro::Task<> { co_await rig.updater.check(); }()),
                 QString("endereco do servidor de atualizacao invalido"));
    }

    void installs_data()
    {
        QTest::addColumn<QString>("tamper");  // what is wrong with the published installer
        QTest::addColumn<QString>("failure"); // "" when it installs
        QTest::addColumn<int>("downloads");

        QTest::newRow("signed") << ""
                                << "" << 1;
        QTest::newRow("one byte changed")
            << "byte"
            << "o instalador baixado nao confere com o SHA-256 do manifesto" << 1;
        QTest::newRow("digest of the tampered file")
            << "byte+digest"
            << "a assinatura do instalador nao confere com a chave do publicador" << 1;
        QTest::newRow("another publisher's key")
            << "key"
            << "a assinatura do instalador nao confere com a chave do publicador" << 1;
        QTest::newRow("no signature") << "no signature"
                                      << "o manifesto nao traz a assinatura do instalador" << 0;
        QTest::newRow("no digest") << "no digest"
                                   << "o manifesto nao traz o SHA-256 do instalador" << 0;
        QTest::newRow("signature not base64")
            << "garbled signature"
            << "a assinatura do manifesto nao esta em um formato valido" << 1;
        QTest::newRow("build without a key") << "no build key"
                                             << "esta versao foi gerada sem a chave publica do publicador; "
                                                "nenhum instalador pode ser verificado"
                                             << 0;
        QTest::newRow("not found") << "404"
                                   << "o servidor respondeu HTTP 404" << 1;
        QTest::newRow("connection cut") << "drop"
                                        << "<network>" << 1;
        QTest::newRow("installer does not start") << "launch"
                                                  << "nao foi possivel iniciar o instalador" << 1;
    }

    void installs()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, failure);
        QFETCH(int, downloads);

        const QByteArray installer = installerScript(4096);
        TestSigningKey other;
        Rig rig(tamper == "key"            ? other.publicKeyBase64()
                : tamper == "no build key" ? QByteArray()
                                           : m_key.publicKeyBase64());
        rig.launchWorks = tamper != "launch";
        UpdateInfo info = UpdateInfo::fromJson(m_key.manifest(installer, rig.installerUrl()));
        QByteArray served = installer;
        if (tamper.startsWith("byte")) served[served.size() - 10] = 'y';
        if (tamper == "byte+digest") info.sha256 = sha256Hex(served);
        if (tamper == "no signature") info.signature.reset();
        if (tamper == "no digest") info.sha256 = "";
        if (tamper == "garbled signature") info.signature = "@@not base64@@";
        ScriptedAnswer answer =
            ScriptedAnswer::raw(tamper == "404" ? 404 : 200, served, "application/octet-stream");
        answer.drop = tamper == "drop";
        rig.server.on("GET", kInstallerPath, answer);

        // A file of that name from before is replaced, never reused.
        QFile stale(Updater::installerPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();

        const QString text = failureOfInstall(rig.updater, info);
        QCOMPARE(rig.server.count("GET", kInstallerPath), downloads);
        if (!failure.isEmpty()) {
            if (failure == "<network>")
                QVERIFY(!text.isEmpty());
            else
                QCOMPARE(text, failure);
            QCOMPARE(rig.launched.size(), tamper == "launch" ? 1 : 0); // a refused file is never started
            QVERIFY(rig.exits.isEmpty());
            if (downloads > 0) QVERIFY(!QFile::exists(Updater::installerPath()));
            return;
        }
        QCOMPARE(text, QString());
        QCOMPARE(rig.launched.size(), 1);
        QCOMPARE(rig.launched[0].first, Updater::installerPath());
        QCOMPARE(rig.launched[0].second, QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                                                      "/CLOSEAPPLICATIONS", "/FORCECLOSEAPPLICATIONS"}));
        QCOMPARE(rig.exits, QList<int>{0});
        QFile saved(Updater::installerPath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), installer);
        QVERIFY(saved.permissions() & QFile::ExeOwner);
    }

    void progressReports_data()
    {
        QTest::addColumn<bool>("noLength");
        QTest::newRow("announced length") << false;
        QTest::newRow("no length") << true;
    }

    void progressReports()
    {
        QFETCH(bool, noLength);
        const QByteArray installer = installerScript(600 * 1024);
        Rig rig(m_key.publicKeyBase64());
        ScriptedAnswer answer = ScriptedAnswer::raw(200, installer, "application/octet-stream");
        answer.noLength = noLength;
        rig.server.on("GET", kInstallerPath, answer);

        QList<double> fractions;
        const QString text =
            failureOfInstall(rig.updater, UpdateInfo::fromJson(m_key.manifest(installer, rig.installerUrl())),
                             [&](double fraction) { fractions.append(fraction); });
        QCOMPARE(text, QString());
        QCOMPARE(rig.launched.size(), 1);
        if (noLength) {
            QVERIFY(fractions.isEmpty()); // the dialog keeps its endless bar and "..."
            return;
        }
        QVERIFY(!fractions.isEmpty());
        QCOMPARE(fractions.last(), 1.0);
        for (qsizetype i = 1; i < fractions.size(); ++i)
            QVERIFY(fractions[i] >= fractions[i - 1] && fractions[i] > 0);
    }

    // The publisher's tool makes the key and the manifest; this build's check accepts them.
    void signingToolManifest()
    {
        const QString tool = QCoreApplication::applicationDirPath() + "/norvi-sign-update";
        QVERIFY2(QFile::exists(tool), qPrintable(tool));
        QTemporaryDir work;
        const QString keyPath = work.filePath("publisher.pem");

        QProcess keygen;
        keygen.start(tool, {"keygen", keyPath});
        QVERIFY(keygen.waitForFinished());
        QCOMPARE(keygen.exitCode(), 0);
        const QByteArray publicKey = keygen.readAllStandardOutput().trimmed();
        QCOMPARE(QByteArray::fromBase64(publicKey).size(), 32);
        QCOMPARE(QFile::permissions(keyPath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

        QProcess again; // an existing key is never overwritten
        again.start(tool, {"keygen", keyPath});
        QVERIFY(again.waitForFinished());
        QVERIFY(again.exitCode() != 0);

        const QByteArray installer = installerScript(2048);
        QFile file(work.filePath("setup.exe"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(installer);
        file.close();
        QFile notes(work.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Correção do \"histórico\"\nNovo relatório");
        notes.close();

        Rig rig(publicKey);
        QProcess sign;
        sign.start(tool, {"sign", "--key", keyPath, "--installer", file.fileName(), "--url",
                          rig.installerUrl(), "--version", "0.2.0", "--build", "58", "--notes-file",
                          notes.fileName(), "--out", work.filePath("manifest.json")});
        QVERIFY(sign.waitForFinished());
        QCOMPARE(sign.exitCode(), 0);
        QFile manifest(work.filePath("manifest.json"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        rig.server.on("GET", kManifestPath, ScriptedAnswer::raw(200, manifest.readAll()));
        rig.server.on("GET", kInstallerPath, ScriptedAnswer::raw(200, installer, "application/octet-stream"));

        const auto info = awaitTask(rig.updater.check());
        QVERIFY(info && info->isNewer());
        QCOMPARE(info->version, QString("0.2.0"));
        QCOMPARE(info->notes, QString("Correção do \"histórico\"\nNovo relatório"));
        QCOMPARE(failureOfInstall(rig.updater, *info), QString());
        QCOMPARE(rig.launched.size(), 1);
    }

private:
    // Starts the console-like child (`--update-child`) against `server`, which offers `installer`
    // signed and serves `served` in its place; the child's temporary folder is `dir`, where the
    // installer records its arguments in arguments.txt.
    void startUpdateChild(QProcess &child, FakeBackend &server, const QString &dir,
                          const QByteArray &installer, const QByteArray &served)
    {
        const QString url = server.baseUrl() + kInstallerPath;
        server.on("GET", kManifestPath, ScriptedAnswer::json(m_key.manifest(installer, url)));
        server.on("GET", kInstallerPath, ScriptedAnswer::raw(200, served, "application/octet-stream"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", dir);
        environment.insert("NORVI_TEST_RECORD", QDir(dir).filePath("arguments.txt"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--update-child", server.baseUrl(), QString::fromLatin1(m_key.publicKeyBase64())});
    }

private slots:
    // The real thing in a child process: the default start and exit. The signed script really
    // runs with the five switches, and the console-like child ends with exit code 0.
    void realInstallerRunsAndConsoleEnds()
    {
        QTemporaryDir work;
        const QString record = work.filePath("arguments.txt");
        const QByteArray installer = installerScript();
        FakeBackend server;
        QProcess child;
        startUpdateChild(child, server, work.path(), installer, installer);
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, child.readAllStandardError().constData());
        QCOMPARE(child.exitCode(), 0);

        QVERIFY(waitUntil([&] { return QFile::exists(record); }, 10000));
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts),
                 QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                              "/FORCECLOSEAPPLICATIONS"}));
    }

    // The same child with a tampered installer: nothing runs, and the console goes on (it is
    // ended from outside with another code).
    void realTamperedInstallerNeverRuns()
    {
        QTemporaryDir work;
        const QString record = work.filePath("arguments.txt");
        const QByteArray installer = installerScript();
        QByteArray tampered = installer;
        tampered.replace("printf", "printf 'owned' ; printf");
        FakeBackend server;
        QProcess child;
        startUpdateChild(child, server, work.path(), installer, tampered);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 3);
        QVERIFY(child.readAllStandardError().contains(
            "o instalador baixado nao confere com o SHA-256 do manifesto"));
        QTest::qWait(200);
        QVERIFY(!QFile::exists(record));
        QVERIFY(!QFile::exists(QDir(work.path()).filePath("NORVI_CALLCENTER-Setup.exe")));
    }
};

// Child mode: a console that checks and installs with the product's own start and exit; any
// failure ends it with code 3 instead.
static int updateChild(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestConfig settings = TestConfig::configured(QString::fromLatin1(argv[2]) + "/norvi-api");
    NorviApi api(*settings.config);
    Updater updater(*settings.config, api);
    updater.setPublicKey(QByteArray(argv[3]));
    auto run = [&]() -> QCoro::Task<> {
        try {
            const auto info = co_await updater.check();
            if (!info || !info->isNewer()) throw std::runtime_error("no update offered");
            co_await updater.downloadAndInstall(*info);
        } catch (const std::exception &e) {
            fprintf(stderr, "%s\n", e.what());
            QCoreApplication::exit(3);
        }
    };
    auto running = run();
    return app.exec();
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--update-child") == 0) return updateChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestUpdater test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_updater.moc"
