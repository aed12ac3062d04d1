// The updater over real HTTP: the manifest's record and address, every way the check can end,
// and the installer's download, verification and start (or refusal, leaving nothing behind).
#include "fake_backend.h"
#include "installer_verify.h"
#include "release_statement.h"
#include "settings_keys.h"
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
    // Each argument goes on its own line of a side file, and the rename gives it its final name
    // only once printf has succeeded. A reader that waits for the record to exist therefore finds
    // it complete.
    QByteArray script = "#!/bin/sh\n"
                        "printf '%s\\n' \"$@\" > \"$NORVI_TEST_RECORD.part\" && "
                        "mv \"$NORVI_TEST_RECORD.part\" \"$NORVI_TEST_RECORD\"\n";
    // The padding is a shell comment, so the script still runs the same way at a larger size. With
    // 4096 the 110 bytes above grow by 2 + 4096 + 1 to 4209, and the tail of the file is bytes
    // that a test can alter or cut off.
    if (padding > 0) script += "# " + QByteArray(padding, 'x') + "\n";
    return script;
}

// One console: settings, backend client and updater against a fake update server; the process
// start and the exit are recorded instead of happening.
struct Rig
{
    // The order of the members matters: settings takes its address from server, api reads
    // settings, and updater holds on to both. They are built from top to bottom and destroyed in
    // reverse, so moving one would use another before it exists.
    FakeBackend server;
    TestConfig settings = TestConfig::configured(server.baseUrl() + "/norvi-api");
    NorviApi api{*settings.config};
    Updater updater{*settings.config, api};
    // One entry per start the updater asks for, program and arguments together, so a test can tell
    // "not started" from "started wrongly".
    QList<QPair<QString, QStringList>> launched;
    QList<int> exits;
    // Read at the time of the start, not when the rig is built, so a test may set it to false
    // after construction to play an installer that cannot be started.
    bool launchWorks = true;

    // The key text goes to the updater as it is: it may be empty, for a build without a key, or
    // several keys joined by commas.
    explicit Rig(const QByteArray &publicKey)
    {
        updater.setPublicKey(publicKey);
        // Both callbacks capture this and write into the rig's own lists. They must be set before
        // an install, or the updater would use its real process start and exit and end the test
        // run.
        updater.setLauncher([this](const QString &program, const QStringList &arguments) {
            launched.append({program, arguments});
            return launchWorks;
        });
        updater.setExit([this](int code) { exits.append(code); });
    }
    // A copy would carry callbacks that still point at the first rig, so copying is ruled out.
    Rig(const Rig &) = delete;

    QString installerUrl() const { return server.baseUrl() + kInstallerPath; }
};

// Runs the install to its end and gives the text of the exception it ended with, or an empty
// string when it succeeded. Callers compare with QString() to assert success.
QString failureOfInstall(Updater &updater, const UpdateInfo &info, Updater::Progress progress = {})
{
    return failureOf(updater.downloadAndInstall(info, std::move(progress)));
}

// The manifest of `installer` signed by `key` as build 58, with what `tamper` names altered after
// the signing (or, for the older builds, signed as build 50).
nlohmann::ordered_json alteredManifest(const TestSigningKey &key, const QByteArray &installer,
                                       const QString &url, const QString &tamper)
{
    // Statement and visible members agree here: the manifest is genuine, only its build 50 lies
    // below the 57 in use.
    if (tamper == "older signed build") return key.manifest(installer, url, "50");
    nlohmann::ordered_json manifest = key.manifest(installer, url);
    // The manifest is signed as 50 and only the visible member is raised to 99. The signature
    // still holds over the statement, so the refusal has to come from comparing the two builds.
    if (tamper == "older signed build offered as newer") {
        manifest = key.manifest(installer, url, "50");
        manifest["build"] = "99";
    } else if (tamper == "build") {
        // The visible build becomes 99 while the signed statement keeps 58.
        manifest["build"] = 99;
    } else if (tamper == "version") {
        manifest["version"] = "0.3.0";
    } else if (tamper == "no statement") { // as the tool wrote it before builds were signed
        manifest.erase("release");
        manifest.erase("release_signatures");
    } else if (tamper == "no signature") {
        manifest.erase("release_signatures");
    } else if (tamper == "no digest") {
        // The member stays present but empty, which has to be refused just as if no digest were
        // given.
        manifest["sha256"] = "";
    } else if (tamper == "garbled signature") {
        manifest["release_signatures"] = nlohmann::ordered_json::array({"@@not base64@@"});
    } else if (tamper == "installer signature as release signature") {
        // This signature comes from the right key and is valid base64, but it covers the
        // installer's bytes instead of the statement, so it must not count for the statement.
        manifest["release_signatures"] = nlohmann::ordered_json::array({manifest["signature"]});
    } else if (tamper == "statement without size") { // as the tool signed before sizes
        // The statement is taken apart, loses its size and is signed again over the new text.
        // Without the new signature this case would fail on the signature and say nothing about
        // the absent size.
        ReleaseStatement release = *ReleaseStatement::parse(QByteArray::fromStdString(manifest["release"]));
        release.size.reset();
        manifest["release"] = release.text().toStdString();
        manifest["release_signatures"] =
            nlohmann::ordered_json::array({key.signBase64(release.text()).toStdString()});
    } else if (tamper == "statement of another purpose") {
        // Both purposes are 23 characters long, so only the wording changes. The altered text is
        // signed again with the right key, which leaves the purpose as the sole reason to refuse
        // it.
        std::string statement = manifest["release"];
        statement.replace(statement.find("norvi-radavazoro-update"), 23, "norvi-radavazoro-report");
        manifest["release"] = statement;
        manifest["release_signatures"] = nlohmann::ordered_json::array(
            {key.signBase64(QByteArray::fromStdString(statement)).toStdString()});
    }
    // A name that no branch knows, such as "byte", "longer" or "404", leaves the manifest genuine;
    // installs() applies those changes to the key, the served file or the answer instead. A
    // misspelt name would thus pass as the signed case.
    return manifest;
}

} // namespace

// Data-driven Qt tests: a slot ending in _data fills the rows, and the slot of the same name runs
// once for each row. Most build a fresh Rig, so recorded starts, exits and request counts do not
// carry over; the key and the temporary folder are shared.
class TestUpdater : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    // The publisher's key for the whole run. In keyRotation() it plays the old key, and its public
    // half is handed to the child processes.
    TestSigningKey m_key;

private slots:
    void initTestCase()
    {
        // The folder must exist before TMPDIR points to it, since the installer path is derived
        // from it.
        QVERIFY(m_temp.isValid());
        // The installer goes to the temporary folder; this run gets its own.
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        // Later tests look for the installer at this path to prove that it was replaced or
        // removed. If TMPDIR were not honoured, they would write to and check the machine's shared
        // temporary folder.
        QCOMPARE(Updater::installerPath(), QDir(m_temp.path()).filePath("NORVI_CALLCENTER-Setup.exe"));
    }

    void manifestRecord_data()
    {
        // A record counts as newer only with a build above the 57 in use and an address that is
        // not empty. The rows take one of these away at a time: build 57 with an address, and
        // builds 58 and 60 without a usable one, are all not newer.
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
        // A null windows member counts as absent, so url is used. The next row has both members
        // filled, and there windows takes precedence.
        QTest::newRow("windows null falls back to url")
            << jsonQuotes("{'build':59,'windows':null,'url':'https://u/b.exe'}") << "" << qint64(59)
            << "https://u/b.exe" << true;
        QTest::newRow("windows wins over url")
            << jsonQuotes("{'build':59,'windows':'https://u/w.exe','url':'https://u/b.exe'}") << ""
            << qint64(59) << "https://u/w.exe" << true;
        QTest::newRow("empty address")
            << jsonQuotes("{'build':60,'windows':''}") << "" << qint64(60) << "" << false;
        // A numeric version is read as the text "2". A build that is not wholly a number becomes 0
        // instead of the leading 58, so a damaged manifest is not taken for an update.
        QTest::newRow("build not a number")
            << jsonQuotes("{'version':2,'build':'58a','windows':'https://u/a.exe'}") << "2" << qint64(0)
            << "https://u/a.exe" << false;
        // 58.5 is not rounded or cut to 58: it reads as 0, which is below the build in use.
        QTest::newRow("build fractional") << jsonQuotes("{'build':58.5,'windows':'https://u/a.exe'}") << ""
                                          << qint64(0) << "https://u/a.exe" << false;
    }

    void manifestRecord()
    {
        QFETCH(QByteArray, manifest);
        const UpdateInfo info = UpdateInfo::fromJson(parseJsonBytes(manifest));
        QTEST(info.version, "version");
        QTEST(info.build, "build");
        // The address is optional, so value_or turns an absent one into the marker that the rows
        // use.
        QTEST(info.installerUrl.value_or("<none>"), "url");
        QTEST(info.isNewer(), "newer");
    }

    void checkOutcomes_data()
    {
        // The columns describe the server's answer, and the last one what check() makes of it: a
        // record, no record, or an exception with that text.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("outcome"); // "info", "none", or the failure's text

        // The notes hold letters outside ASCII so that the "info" case also proves the decoding of
        // the body. The address is not fetched in this test.
        const QByteArray manifest =
            jsonBytes(m_key.manifest("installer", "https://u/a.exe", "58", "Correções"));
        QTest::newRow("manifest") << 200 << manifest << false << 0 << "info";
        // The body is a valid manifest, so only the status can make this "none". A server without
        // a manifest is an ordinary state and not a failure.
        QTest::newRow("not found") << 404 << manifest << false << 0 << "none";
        QTest::newRow("server error") << 500 << QByteArray("{}") << false << 0 << "none";
        QTest::newRow("no content") << 204 << QByteArray() << false << 0 << "none";
        QTest::newRow("array") << 200 << QByteArray("[1,2]") << false << 0
                               << "o manifesto de atualizacao nao e um objeto JSON";
        QTest::newRow("html") << 200 << QByteArray("<html>oi</html>") << false << 0
                              << "o manifesto de atualizacao nao e um objeto JSON";
        // The answer itself would be good; the connection is dropped instead. The error text comes
        // from the network layer, so the row holds a marker in place of exact words.
        QTest::newRow("dropped") << 200 << manifest << true << 0 << "<network>";
        // The answer is held back for 1500 ms against a limit of 500 ms, and the message gives
        // that limit in seconds with a decimal comma, 0,5.
        QTest::newRow("time-out") << 200 << manifest << false << 1500 << "O servidor nao respondeu em 0,5 s.";
        // JSON allows leading blanks, so this body would parse. With 65537 of them before the
        // manifest it is over the limit, and only the size can be what refuses it.
        QTest::newRow("over 64 KB") << 200 << QByteArray(64 * 1024 + 1, ' ') + manifest << false << 0
                                    << "a resposta do servidor passou do limite de 64 KB";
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
        // The three ways to end stay apart: a record sets info, "none" leaves both variables
        // empty, and an exception fills failure.
        try {
            info = awaitTask(rig.updater.check());
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // Exactly one request in every row: neither a server error nor a dropped connection makes
        // the updater try again by itself.
        QCOMPARE(rig.server.count("GET", kManifestPath), 1);
        if (outcome == "info") {
            QCOMPARE(failure, QString());
            // QVERIFY leaves the test when it fails, so the reads through info below happen only
            // with a record present.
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
        // Build 57 equals the build in use, so this manifest passes without any signature: the
        // check demands the publisher's statement only for a newer build.
        rig.server.on("GET", kManifestPath, ScriptedAnswer::json({{"build", 57}}));

        // Default: the backend's origin, without its "/norvi-api" path and without the API key.
        QCOMPARE(awaitTask(rig.updater.manifestUrl()), QUrl(rig.server.baseUrl() + kManifestPath));
        // A record comes back although it is not newer. An empty result means that no manifest was
        // found, not that the console is up to date.
        QVERIFY(awaitTask(rig.updater.check()));
        // value(0) gives an empty record if nothing was requested, where indexing the list would
        // be out of range.
        const RecordedRequest request = rig.server.requests("GET", kManifestPath).value(0);
        QVERIFY(!request.hasHeader("X-API-Key"));
        QCOMPARE(request.target, kManifestPath);

        // The configured update server wins, trailing slash or not.
        FakeBackend updates;
        // This manifest offers the default build 58 and must therefore be signed, unlike the one
        // above.
        updates.on("GET", kManifestPath,
                   ScriptedAnswer::json(m_key.manifest("installer", "https://u/a.exe")));
        awaitTask(rig.settings.config->writeValue(SettingsKey::updateServer, updates.baseUrl() + "/"));
        // The setting is stored as typed, slash included; the slash is dealt with when the address
        // is built, as the request counted below shows.
        QCOMPARE(rig.settings.store->values.value("norvi_update_server"), updates.baseUrl() + "/");
        const auto info = awaitTask(rig.updater.check());
        QVERIFY(info && info->isNewer());
        QCOMPARE(updates.count("GET", kManifestPath), 1);
        // Still the one request from the first check, so the backend was not asked as well once an
        // update server was configured.
        QCOMPARE(rig.server.count("GET", kManifestPath), 1);

        // A full manifest address is taken as it is; something that is no web address is refused.
        QCOMPARE(Updater::manifestUrlFor("https://updates.example.com/apk/norvi_callcenter_update.json"),
                 QUrl("https://updates.example.com/apk/norvi_callcenter_update.json"));
        // The address is refused when it is used, not when it is saved: writing the setting
        // succeeds, and the next check ends with the message.
        awaitTask(rig.settings.config->writeValue(SettingsKey::updateServer, "ftp://updates.example.com"));
        // failureOf is given a task without a result, so the lambda awaits check() and drops its
        // record. The closure is a temporary that lives until the end of this full expression,
        // which covers the run of the coroutine that uses its captures.
        QCOMPARE(failureOf([&]() -> QCoro::Task<> { co_await rig.updater.check(); }()),
                 QString("endereco do servidor de atualizacao invalido"));
    }

    void installs_data()
    {
        QTest::addColumn<QString>("tamper");  // what is wrong with the manifest or the published installer
        QTest::addColumn<QString>("failure"); // "" when it installs
        // The requests for the installer. 0 means the manifest was refused before anything was
        // fetched; 1 means the fault could only show during or after the download.
        QTest::addColumn<int>("downloads");

        QTest::newRow("signed") << ""
                                << "" << 1;
        QTest::newRow("one byte changed")
            << "byte"
            << "o instalador baixado nao confere com o SHA-256 do manifesto" << 1;
        // The manifest's digest matches the altered file, so comparing file and manifest alone
        // would let it through. The signed statement still holds the genuine digest, and the
        // refusal comes before the download.
        QTest::newRow("digest of the tampered file")
            << "byte+digest"
            << "o SHA-256 do manifesto nao e o assinado pelo publicador" << 0;
        QTest::newRow("build altered") << "build"
                                       << "o build do manifesto nao e o assinado pelo publicador" << 0;
        QTest::newRow("version altered") << "version"
                                         << "a versao do manifesto nao e a assinada pelo publicador" << 0;
        QTest::newRow("older signed build")
            << "older signed build"
            << "o build assinado (50) nao e mais novo que o build em uso (57)" << 0;
        QTest::newRow("older signed build offered as newer")
            << "older signed build offered as newer"
            << "o build do manifesto nao e o assinado pelo publicador" << 0;
        QTest::newRow("another publisher's key")
            << "key"
            << "a assinatura do instalador nao confere com a chave do publicador" << 0;
        QTest::newRow("installer signature as release signature")
            << "installer signature as release signature"
            << "a assinatura do instalador nao confere com a chave do publicador" << 0;
        QTest::newRow("statement of another purpose")
            << "statement of another purpose"
            << "a declaracao assinada do manifesto nao esta em um formato valido" << 0;
        QTest::newRow("manifest without statement")
            << "no statement"
            << "o manifesto nao traz a declaracao assinada do publicador" << 0;
        QTest::newRow("no signature") << "no signature"
                                      << "o manifesto nao traz a assinatura do instalador" << 0;
        QTest::newRow("no digest") << "no digest"
                                   << "o manifesto nao traz o SHA-256 do instalador" << 0;
        QTest::newRow("signature not base64")
            << "garbled signature"
            << "a assinatura do manifesto nao esta em um formato valido" << 0;
        QTest::newRow("build without a key") << "no build key"
                                             << "esta versao foi gerada sem a chave publica do publicador; "
                                                "nenhum instalador pode ser verificado"
                                             << 0;
        // The request was made and answered, so it counts as a download even though no installer
        // came back.
        QTest::newRow("not found") << "404"
                                   << "o servidor respondeu HTTP 404" << 1;
        QTest::newRow("connection cut") << "drop"
                                        << "<network>" << 1;
        // Download and verification succeed here; only the start is refused. The file must be
        // removed in this case too.
        QTest::newRow("installer does not start") << "launch"
                                                  << "nao foi possivel iniciar o instalador" << 1;
        // A statement without a size is still accepted. The signed digest then has to vouch for
        // the content without a size to compare.
        QTest::newRow("statement signed before sizes") << "statement without size"
                                                       << "" << 1;
        // The signed size serves as the limit of the download: 4209 bytes, shown as 4 KB. The
        // 65536 extra bytes go past it, so the transfer ends on the limit and not on the digest.
        QTest::newRow("more bytes than signed") << "longer"
                                                << "a resposta do servidor passou do limite de 4 KB" << 1;
        // 100 of the 4209 bytes are cut off, so 4109 arrive in an answer that is complete in
        // itself. The size is compared before the digest, as the message shows.
        QTest::newRow("fewer bytes than signed") << "shorter"
                                                 << "o instalador baixado nao tem o tamanho assinado" << 1;
    }

    void installs()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, failure);
        QFETCH(int, downloads);

        // The padding makes room for the changes below, which fall in the trailing comment of the
        // script.
        const QByteArray installer = installerScript(4096);
        TestSigningKey other;
        // The manifest is signed with m_key throughout. The cases differ in what the build
        // carries: an unrelated key, no key, or the matching one.
        Rig rig(tamper == "key"            ? other.publicKeyBase64()
                : tamper == "no build key" ? QByteArray()
                                           : m_key.publicKeyBase64());
        rig.launchWorks = tamper != "launch";
        UpdateInfo info = UpdateInfo::fromJson(alteredManifest(m_key, installer, rig.installerUrl(), tamper));
        QByteArray served = installer;
        // The tenth byte from the end lies in the run of x, so exactly one byte differs and the
        // length stays as signed. Only the digest can notice it.
        if (tamper.startsWith("byte")) served[served.size() - 10] = 'y';
        // Changed on the parsed record after alteredManifest() is done, so the signed statement
        // still carries the digest of the genuine file.
        if (tamper == "byte+digest") info.sha256 = sha256Hex(served);
        if (tamper == "longer") served += QByteArray(64 * 1024, 'z'); // an endless body, as far as it goes
        if (tamper == "shorter") served.chop(100);
        ScriptedAnswer answer =
            ScriptedAnswer::raw(tamper == "404" ? 404 : 200, served, "application/octet-stream");
        answer.drop = tamper == "drop";
        rig.server.on("GET", kInstallerPath, answer);

        // A file of that name from before is replaced, never reused.
        QFile stale(Updater::installerPath());
        // The leftover also sharpens the checks below: after a failed download the path must be
        // empty, and after a success it must hold the new bytes instead of "old".
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();

        const QString text = failureOfInstall(rig.updater, info);
        // Checked before the outcome, so a row that gives the right message but fetched the file
        // too early, or not at all, still fails.
        QCOMPARE(rig.server.count("GET", kInstallerPath), downloads);
        if (!failure.isEmpty()) {
            if (failure == "<network>")
                QVERIFY(!text.isEmpty());
            else
                QCOMPARE(text, failure);
            // In the "launch" row the updater did ask for the start and was told that it failed,
            // hence the one entry. The console must not exit in any failing row, or it would close
            // without an update.
            QCOMPARE(rig.launched.size(), tamper == "launch" ? 1 : 0); // a refused file is never started
            QVERIFY(rig.exits.isEmpty());
            // Looked at only when a download began. With 0 downloads the manifest was refused
            // earlier, and the test makes no claim about the leftover file.
            if (downloads > 0) QVERIFY(!QFile::exists(Updater::installerPath()));
            return;
        }
        QCOMPARE(text, QString());
        // Confirms the single start before index 0 is read from the list.
        QCOMPARE(rig.launched.size(), 1);
        QCOMPARE(rig.launched[0].first, Updater::installerPath());
        // Both the switches and their order are compared. realInstallerRunsAndConsoleEnds()
        // expects the same five from a script that really runs.
        QCOMPARE(rig.launched[0].second, QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                                                      "/CLOSEAPPLICATIONS", "/FORCECLOSEAPPLICATIONS"}));
        // One exit with code 0: the console ends itself once the installer has been started.
        QCOMPARE(rig.exits, QList<int>{0});
        QFile saved(Updater::installerPath());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), installer);
        // The downloaded file needs the owner's execute permission, or the system could not start
        // it as a program.
        QVERIFY(saved.permissions() & QFile::ExeOwner);
    }

    // The check reads a newer build only when the publisher signed it as that build; an older
    // signed build is read as it is (not newer), so it is never offered.
    void checkVerifiesTheOffer_data()
    {
        QTest::addColumn<QString>("tamper");
        // The same altered manifests as in installs(), but here they go through check(), so a bad
        // offer is already refused before the user could accept it.
        QTest::addColumn<QString>("outcome"); // "newer", "not newer", or the failure's text

        QTest::newRow("signed") << ""
                                << "newer";
        QTest::newRow("build altered") << "build"
                                       << "o build do manifesto nao e o assinado pelo publicador";
        QTest::newRow("version altered") << "version"
                                         << "a versao do manifesto nao e a assinada pelo publicador";
        QTest::newRow("older signed build") << "older signed build"
                                            << "not newer";
        QTest::newRow("older signed build offered as newer")
            << "older signed build offered as newer"
            << "o build do manifesto nao e o assinado pelo publicador";
        QTest::newRow("no signature") << "no signature"
                                      << "o manifesto nao traz a assinatura do instalador";
        QTest::newRow("no digest") << "no digest"
                                   << "o manifesto nao traz o SHA-256 do instalador";
    }

    void checkVerifiesTheOffer()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, outcome);
        Rig rig(m_key.publicKeyBase64());
        // The manifest travels as JSON through the server, so this also covers the parsing that
        // installs() skips by building its record directly.
        rig.server.on("GET", kManifestPath,
                      ScriptedAnswer::json(alteredManifest(m_key, "installer", rig.installerUrl(), tamper)));

        std::optional<UpdateInfo> info;
        QString failure;
        try {
            // Only InstallerRejected is caught. A network or parsing error would escape from the
            // test rather than pass for a refusal of the offer.
            info = awaitTask(rig.updater.check());
        } catch (const InstallerRejected &e) {
            failure = QString::fromUtf8(e.what());
        }
        if (outcome == "newer" || outcome == "not newer") {
            QCOMPARE(failure, QString());
            QVERIFY(info);
            // The build 50 case ends here with a record that is not newer, and without an
            // exception.
            QCOMPARE(info->isNewer(), outcome == "newer");
        } else {
            QCOMPARE(failure, outcome);
        }
    }

    // A build carries every publisher key it trusts; a manifest carries a signature per key it
    // was signed with. Any one pair that holds is enough; a key the build dropped counts no more.
    void keyRotation_data()
    {
        // "old" and "new" are names for two keys, given once for what the build carries and once
        // for what signed the manifest. The update installs exactly when the two lists share a
        // name.
        QTest::addColumn<QStringList>("buildKeys");
        QTest::addColumn<QStringList>("signers");
        QTest::addColumn<bool>("installs");

        QTest::newRow("build with both, signed by the new key")
            << QStringList{"old", "new"} << QStringList{"new"} << true;
        QTest::newRow("build with both, signed by the old key")
            << QStringList{"old", "new"} << QStringList{"old"} << true;
        QTest::newRow("old build, signed by both") << QStringList{"old"} << QStringList{"old", "new"} << true;
        QTest::newRow("new build, signed by both") << QStringList{"new"} << QStringList{"old", "new"} << true;
        // The signature itself is genuine, but its key is no longer among those of the build, so
        // there is no pair that holds.
        QTest::newRow("new build, signed by the retired key")
            << QStringList{"new"} << QStringList{"old"} << false;
        QTest::newRow("old build, signed by the new key")
            << QStringList{"old"} << QStringList{"new"} << false;
    }

    void keyRotation()
    {
        QFETCH(QStringList, buildKeys);
        QFETCH(QStringList, signers);
        QFETCH(bool, installs);
        const TestSigningKey newKey;
        // Hands out pointers to m_key and to the local newKey, so the lists below own nothing and
        // rely on both keys outliving them.
        const auto key = [&](const QString &name) { return name == "old" ? &m_key : &newKey; };
        QByteArrayList keys;
        for (const QString &name : buildKeys)
            keys.append(key(name)->publicKeyBase64());
        QList<const TestSigningKey *> signing;
        for (const QString &name : signers)
            signing.append(key(name));

        // Several keys reach the updater as one text with a comma and a blank between them; the
        // rows with two build keys show that it takes this form apart.
        Rig rig(keys.join(", "));
        const QByteArray installer = installerScript();
        rig.server.on("GET", kManifestPath,
                      ScriptedAnswer::json(TestSigningKey::manifest(signing, installer, rig.installerUrl())));
        rig.server.on("GET", kInstallerPath, ScriptedAnswer::raw(200, installer, "application/octet-stream"));

        // Check and install run as one task, so the failure may come from either. For a signature
        // without a matching key it already comes from the check, which is why the installer is
        // not requested below.
        const QString failure = failureOf([&]() -> QCoro::Task<> {
            const auto info = co_await rig.updater.check();
            if (!info) co_return;
            // info is const, so a copy is made that can be moved into the install.
            UpdateInfo offered = *info;
            co_await rig.updater.downloadAndInstall(std::move(offered));
        }());
        if (installs) {
            QCOMPARE(failure, QString());
            QCOMPARE(rig.launched.size(), 1);
            QCOMPARE(rig.exits, QList<int>{0});
        } else {
            QCOMPARE(failure, QString("a assinatura do instalador nao confere com a chave do publicador"));
            QCOMPARE(rig.server.count("GET", kInstallerPath), 0);
            QVERIFY(rig.launched.isEmpty());
        }
    }

    // A server that keeps sending a little at a time never keeps the download going past its
    // overall deadline, and nothing is left behind.
    void installerDownloadHasAnOverallDeadline()
    {
        const QByteArray installer = installerScript(4096);
        Rig rig(m_key.publicKeyBase64());
        // Only the overall limit is shortened. At 400 ms between pieces, the seven gaps of eight
        // pieces already take 2.8 s, so the limit of 1 s strikes in the middle of the transfer.
        rig.updater.setInstallerTimeout(1s);
        ScriptedAnswer answer = ScriptedAnswer::raw(200, installer, "application/octet-stream");
        answer.dripMs = 400; // 8 pieces: well past the deadline, yet never silent for long
        rig.server.on("GET", kInstallerPath, answer);

        const QString text = failureOfInstall(
            rig.updater, UpdateInfo::fromJson(m_key.manifest(installer, rig.installerUrl())));
        // The text names the limit of 1 s, which proves that the deadline ended the download and
        // not the size or the digest.
        QCOMPARE(text, QString("O servidor nao respondeu em 1 s."));
        QVERIFY(rig.launched.isEmpty());
        // Part of the file had arrived by then, so its absence shows that the updater removes what
        // it has begun to write.
        QVERIFY(!QFile::exists(Updater::installerPath()));
    }

    void progressReports_data()
    {
        // A fraction needs a total in the same unit as the bytes counted. Only the first row has
        // one, so only there are reports expected.
        QTest::addColumn<bool>("noLength");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("announced length") << false << false;
        QTest::newRow("no length") << true << false;
        // The length announced is the compressed one; the bytes counted are decompressed.
        QTest::newRow("compressed, its length announced") << false << true;
    }

    void progressReports()
    {
        QFETCH(bool, noLength);
        QFETCH(bool, compressed);
        const QByteArray installer = installerScript(600 * 1024);
        Rig rig(m_key.publicKeyBase64());
        // qCompress gives a zlib stream behind a 4-byte length: the stream is HTTP's "deflate".
        ScriptedAnswer answer = ScriptedAnswer::raw(200, compressed ? qCompress(installer).mid(4) : installer,
                                                    "application/octet-stream");
        if (compressed)
            answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        answer.noLength = noLength;
        rig.server.on("GET", kInstallerPath, answer);

        QList<double> fractions;
        const QString text =
            failureOfInstall(rig.updater, UpdateInfo::fromJson(m_key.manifest(installer, rig.installerUrl())),
                             [&](double fraction) { fractions.append(fraction); });
        // The install must succeed in all three rows: the lack of a usable total only silences the
        // progress. The signed size and digest apply to the decompressed bytes, since the manifest
        // is made from the plain installer.
        QCOMPARE(text, QString());
        QCOMPARE(rig.launched.size(), 1);
        if (noLength || compressed) {
            QVERIFY(fractions.isEmpty()); // the dialog keeps its endless bar and "..."
            return;
        }
        QVERIFY(!fractions.isEmpty());
        // The last report has to be the full 1.0, so that the bar does not stop short of its end.
        QCOMPARE(fractions.last(), 1.0);
        // Starts at 1 because each value is compared with the one before it. Equal neighbours are
        // allowed; a step back is not.
        for (qsizetype i = 1; i < fractions.size(); ++i)
            QVERIFY(fractions[i] >= fractions[i - 1] && fractions[i] > 0);
    }

    // The publisher's tool makes the keys and the manifest; this build's check accepts them, and
    // the members older consoles read keep their meaning.
    void signingToolManifest()
    {
        // The tool is expected next to the test program, so it has to be built into the same
        // folder. The check below names the full path when it is not there.
        const QString tool = QCoreApplication::applicationDirPath() + "/norvi-sign-update";
        QVERIFY2(QFile::exists(tool), qPrintable(tool));
        QTemporaryDir work;
        // Writes a private key to path and returns the public key that the tool prints, without
        // the line end. A failed run gives an empty array, which the overwrite check below relies
        // on.
        const auto keygen = [&](const QString &path) {
            QProcess process;
            process.start(tool, {"keygen", path});
            process.waitForFinished();
            return process.exitCode() == 0 ? process.readAllStandardOutput().trimmed() : QByteArray();
        };
        const QString oldKeyPath = work.filePath("publisher.pem");
        const QString newKeyPath = work.filePath("publisher-2027.pem");
        const QByteArray oldKey = keygen(oldKeyPath);
        const QByteArray newKey = keygen(newKeyPath);
        // Decoding the printed text must give 32 bytes; an empty result from a failed keygen is
        // caught here as well.
        QCOMPARE(QByteArray::fromBase64(oldKey).size(), 32);
        QCOMPARE(QByteArray::fromBase64(newKey).size(), 32);
        QVERIFY(oldKey != newKey);
        // The private key file must not be readable by group or others: masking the permissions
        // with those two bits has to leave nothing.
        QCOMPARE(QFile::permissions(oldKeyPath) & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QCOMPARE(keygen(oldKeyPath), QByteArray()); // an existing key is never overwritten

        const QByteArray installer = installerScript(2048);
        QFile file(work.filePath("setup.exe"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(installer);
        file.close();
        QFile notes(work.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        // Quotation marks, accented letters and a line break must survive the tool's JSON, the
        // HTTP transfer and the parsing; the notes are compared again at the end.
        notes.write("Correção do \"histórico\"\nNovo relatório");
        notes.close();

        // Signed by the old and the new key, as during a rotation; a build with the new key alone takes it.
        Rig rig(newKey);
        QProcess sign;
        // The order of the two --key options matters: the first key makes the plain installer
        // signature that is checked against oldKey below, while both keys sign the statement.
        sign.start(tool, {"sign", "--key", oldKeyPath, "--key", newKeyPath, "--installer", file.fileName(),
                          "--url", rig.installerUrl(), "--version", "0.2.0", "--build", "58", "--notes-file",
                          notes.fileName(), "--out", work.filePath("manifest.json")});
        QVERIFY(sign.waitForFinished());
        QCOMPARE(sign.exitCode(), 0);
        QFile manifestFile(work.filePath("manifest.json"));
        QVERIFY(manifestFile.open(QIODevice::ReadOnly));
        const QByteArray manifestText = manifestFile.readAll();
        const Json manifest = parseJsonBytes(manifestText);

        // The names are gathered in the order in which they are read, so the comparison covers the
        // order as well as the set of members.
        QStringList members;
        for (const auto &[name, value] : manifest.items())
            members.append(QString::fromStdString(name));
        QCOMPARE(members, QStringList({"version", "build", "notes", "windows", "sha256", "signature",
                                       "release", "release_signatures"}));
        // The build must be the number 58, although it was given to the tool as text.
        QVERIFY(manifest["build"] == Json(58));
        QCOMPARE(QString::fromStdString(manifest["sha256"]), sha256Hex(installer));
        // Published manifests are verified by these very bytes: the statement's form never changes.
        QCOMPARE(QString::fromStdString(manifest["release"]),
                 R"({"purpose":"norvi-radavazoro-update","build":58,"version":"0.2.0","sha256":")" +
                     sha256Hex(installer) + R"(","size":)" + QString::number(installer.size()) + u'}');
        QCOMPARE(manifest["release_signatures"].size(), size_t(2));
        // Older consoles check the installer's own signature, made with the first key.
        const QByteArray legacy = QByteArray::fromBase64(QByteArray::fromStdString(manifest["signature"]));
        QVERIFY(signedByPublisher(installer, legacy, oldKey));
        // The plain signature has room for one key only, so a build that carries just the new key
        // depends on release_signatures.
        QVERIFY(!signedByPublisher(installer, legacy, newKey));

        // Served exactly as the tool wrote it, not built again from the parsed JSON, so the
        // updater reads the bytes that would be published.
        rig.server.on("GET", kManifestPath, ScriptedAnswer::raw(200, manifestText));
        rig.server.on("GET", kInstallerPath, ScriptedAnswer::raw(200, installer, "application/octet-stream"));
        const auto info = awaitTask(rig.updater.check());
        QVERIFY(info && info->isNewer());
        QCOMPARE(info->version, QString("0.2.0"));
        QCOMPARE(info->notes, QString("Correção do \"histórico\"\nNovo relatório"));
        QCOMPARE(failureOfInstall(rig.updater, *info), QString());
        QCOMPARE(rig.launched.size(), 1);
    }

private:
    // Starts the console-like child (`--update-child`) against `server`, which offers `manifest`
    // and serves `served` as the installer; the child's temporary folder is `dir`, where the
    // installer records its arguments in arguments.txt.
    void startUpdateChild(QProcess &child, FakeBackend &server, const QString &dir,
                          const nlohmann::ordered_json &manifest, const QByteArray &served)
    {
        server.on("GET", kManifestPath, ScriptedAnswer::json(manifest));
        server.on("GET", kInstallerPath, ScriptedAnswer::raw(200, served, "application/octet-stream"));
        // Starts from this process's own environment, so the child keeps what it needs to run, and
        // replaces only the two variables below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Takes the place of the TMPDIR set in initTestCase(), so the child's installer lands in
        // the caller's folder and does not mix with those of the other tests.
        environment.insert("TMPDIR", dir);
        // The installer script inherits this through the child and writes its record there.
        // Callers look for the same arguments.txt.
        environment.insert("NORVI_TEST_RECORD", QDir(dir).filePath("arguments.txt"));
        child.setProcessEnvironment(environment);
        // The child is this same test program. With its own name these three arguments make the
        // argc of 4 that main() looks for; changing their number or order means changing main()
        // and updateChild() too.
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
        startUpdateChild(child, server, work.path(),
                         m_key.manifest(installer, server.baseUrl() + kInstallerPath), installer);
        QVERIFY(child.waitForFinished(30000));
        // The exit code means something only after a normal end, so a crash is ruled out first and
        // shown with what the child wrote.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, child.readAllStandardError().constData());
        QCOMPARE(child.exitCode(), 0);

        // The installer runs as a process of its own and may still be working when the console has
        // ended, so the record gets up to 10 s to appear.
        QVERIFY(waitUntil([&] { return QFile::exists(record); }, 10000));
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        // The script ends each argument with a line break, so splitting leaves an empty last part,
        // which is skipped.
        QCOMPARE(QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts),
                 QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                              "/FORCECLOSEAPPLICATIONS"}));
    }

    // The same child with a tampered installer, or with a genuine older installer whose manifest
    // was edited to a later build: nothing runs, and the console goes on (it is ended from
    // outside with another code).
    void realTamperedInstallerNeverRuns_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QByteArray>("failure");
        // The altered file is noticed only after it was fetched, hence 1; the edited manifest is
        // refused by the check, so the installer is not requested.
        QTest::addColumn<int>("downloads");
        QTest::newRow("installer altered")
            << "installer" << QByteArray("o instalador baixado nao confere com o SHA-256 do manifesto") << 1;
        QTest::newRow("older signed build offered as newer")
            << "older signed build offered as newer"
            << QByteArray("o build do manifesto nao e o assinado pelo publicador") << 0;
    }

    void realTamperedInstallerNeverRuns()
    {
        QFETCH(QString, tamper);
        QFETCH(QByteArray, failure);
        QFETCH(int, downloads);
        QTemporaryDir work;
        const QString record = work.filePath("arguments.txt");
        const QByteArray installer = installerScript();
        QByteArray served = installer;
        // Both words have six letters, so the size check passes and the digest has to catch the
        // change. In the other row the genuine installer is served and only the manifest is
        // altered.
        if (tamper == "installer") served.replace("printf", "pwned1"); // the signed length, other bytes
        FakeBackend server;
        QProcess child;
        startUpdateChild(child, server, work.path(),
                         alteredManifest(m_key, installer, server.baseUrl() + kInstallerPath, tamper),
                         served);
        QVERIFY(child.waitForFinished(30000));
        // Code 3 comes from the handler in updateChild(). An install that went through would have
        // ended the child with 0.
        QCOMPARE(child.exitCode(), 3);
        QVERIFY(child.readAllStandardError().contains(failure));
        QCOMPARE(server.count("GET", kInstallerPath), downloads);
        // A script started by mistake would run beside the child and could write its record a
        // little later, so the absence is checked only after a short wait.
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
    // Set up like a Rig, with argv[2] as the server's address and argv[3] as the public key, but
    // without replacing the start and the exit.
    TestConfig settings = TestConfig::configured(QString::fromLatin1(argv[2]) + "/norvi-api");
    NorviApi api(*settings.config);
    Updater updater(*settings.config, api);
    updater.setPublicKey(QByteArray(argv[3]));
    auto run = [&]() -> QCoro::Task<> {
        try {
            const auto info = co_await updater.check();
            // No offer is turned into a failure as well. Without this the child would have nothing
            // left to do and would stay in its event loop until the parent's wait ran out.
            if (!info || !info->isNewer()) throw std::runtime_error("no update offered");
            co_await updater.downloadAndInstall(*info);
        } catch (const std::exception &e) {
            // The parent looks for the expected message in this output, so the text is passed on
            // unchanged.
            fprintf(stderr, "%s\n", e.what());
            QCoreApplication::exit(3);
        }
    };
    // The coroutine starts here, runs to its first wait and is carried on by the event loop below.
    // The closure run and the objects it refers to are locals of this function, so they last until
    // exec() returns.
    auto running = run();
    return app.exec();
}

int main(int argc, char *argv[])
{
    // Decided before any application object exists, because updateChild() creates its own and a
    // process may hold only one. It also keeps these arguments away from the option parsing of
    // QTest.
    if (argc == 4 && qstrcmp(argv[1], "--update-child") == 0) return updateChild(argc, argv);
    // Must come before the tests: the network, the timers and applicationDirPath() need the
    // application object.
    QCoreApplication app(argc, argv);
    TestUpdater test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_updater.moc"
