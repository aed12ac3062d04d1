// The update flow on a real window: its notices, the offer dialog, the progress dialog as the
// page draws it, and what happens after "Atualizar" when the installer passes or fails.
#include "fake_backend.h"
#include "norvi_app.h"
#include "qml_warnings.h"
#include "quick_items.h"
#include "scaled_clock.h"
#include "settings_keys.h"
#include "splash_screen.h"
#include "test_app.h"
#include "test_support.h"
#include "update_flow.h"
#include "update_signing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Compared as a whole list, so order and count matter: an added or missing switch fails the tests
// that install.
const QStringList kSwitches{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                            "/FORCECLOSEAPPLICATIONS"};

// Climbs to the topmost item so that a search from it covers the whole scene, including what is
// drawn beside the window's content, such as a dialog.
QQuickItem *sceneRoot(QQuickWindow *window)
{
    QQuickItem *item = window->contentItem();
    while (item->parentItem())
        item = item->parentItem();
    return item;
}

// Depth first, and an item is tried before its children, so a button carrying the text is found
// before a label inside it. The match is exact: "Atualizar" does not find "Atualizando NORVI
// RADAVAZORO". Null means not on screen now, which lets callers poll with waitUntil().
QQuickItem *findText(QQuickItem *item, const QString &text)
{
    if (!item) return nullptr;
    if (item->isVisible() && item->property("text").toString() == text) return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findText(child, text)) return found;
    return nullptr;
}

// A copy of what the dialog showed at one moment; the UpdateProgress object itself moves on.
struct ProgressSeen
{
    QString percent;
    bool indeterminate;
};

} // namespace

class TestUpdateFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temp;
    // Signs the manifests the fake server hands out; its public half goes to the updater in
    // flow().
    TestSigningKey m_key;
    std::unique_ptr<QmlWarnings> m_warnings;
    std::unique_ptr<ScaledClock> m_still;
    std::unique_ptr<FakeBackend> m_server;
    std::unique_ptr<NorviApp> m_app;
    std::unique_ptr<NorviApi> m_api;
    // The first 19 bytes are the script and the start of its last comment; then come 307200 bytes
    // of 'x'. Tests that change byte 50 or 100 therefore hit an 'x', altering the digest but not
    // the length.
    QByteArray m_installer = "#!/bin/sh\nexit 0\n# " + QByteArray(300 * 1024, 'x') + "\n";

    // What the flow did that the agent would see or that would leave the program.
    QList<QStringList> m_launched;
    // Exit codes asked for. The process does not really end, so a test can look at what is left on
    // screen.
    QList<int> m_exits;
    QList<QVariantMap> m_offers;
    // The first entry is taken as the dialog opens, then one is added at each change signal.
    QList<ProgressSeen> m_progress;
    QString m_progressStatus;
    // True or false answers the offer at once. A null value leaves it open, for the test or the
    // page to answer.
    QVariant m_offerAnswer;
    // The notice history is not cleared between tests, so newNotices() starts from this position.
    qsizetype m_noticesBefore = 0;

    // The bottom screen of the stack, which stays open throughout, so a flow started from it keeps
    // its screen.
    Screen *home() { return m_app->stack()->at(0); }

    // `manifestTimeout`: none keeps the product's own.
    UpdateFlow flow(const QByteArray &publicKey,
                    std::optional<std::chrono::milliseconds> manifestTimeout = {})
    {
        // Each call builds another updater and another flow. Since oneFlowAtATime() expects the
        // second one to be turned away, the running state cannot belong to a single flow object.
        Updater updater(m_app->config(), *m_api);
        updater.setPublicKey(publicKey);
        if (manifestTimeout) updater.setManifestTimeout(*manifestTimeout);
        // Returning true reports the installer as started, so the flow goes on to ask for the
        // exit. Nothing is really run.
        updater.setLauncher([this](const QString &, const QStringList &arguments) {
            m_launched.append(arguments);
            return true;
        });
        updater.setExit([this](int code) { m_exits.append(code); });
        return UpdateFlow(updater);
    }

    // Only what was shown since init(), oldest first.
    QStringList newNotices() const { return m_app->notices()->history().mid(m_noticesBefore); }

    void serveManifest(const nlohmann::ordered_json &manifest)
    {
        m_server->on("GET", kManifestPath, ScriptedAnswer::json(manifest));
    }
    // `compressed`: sent as HTTP "deflate" (a zlib stream, which qCompress gives behind 4 bytes).
    void serveInstaller(const QByteArray &bytes, bool noLength = false, int delayMs = 0,
                        bool compressed = false)
    {
        ScriptedAnswer answer = ScriptedAnswer::raw(200, compressed ? qCompress(bytes).mid(4) : bytes,
                                                    "application/octet-stream");
        if (compressed)
            answer.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        // Without an announced length the progress has no total to work a percentage from.
        answer.noLength = noLength;
        // Holds the answer back, which keeps the flow in its download stage while a test acts.
        answer.delayMs = delayMs;
        m_server->on("GET", kInstallerPath, answer);
    }
    QString installerUrl() const { return m_server->baseUrl() + kInstallerPath; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // On Unix, Qt takes its temporary directory from this variable. It is set before the app
        // exists, so temporary files go to a directory that is removed with the test object.
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        // Created ahead of the app, so that warnings from loading its pages are collected too.
        m_warnings = std::make_unique<QmlWarnings>();
        m_server = std::make_unique<FakeBackend>();
        m_still = std::make_unique<ScaledClock>(ScaledClock::still); // the splash stays: the flow runs on it
        TestConfig settings = TestConfig::configured(m_server->baseUrl());
        m_app = std::make_unique<NorviApp>(std::move(settings.config), std::nullopt);
        m_api = std::make_unique<NorviApi>(m_app->config());
        m_app->start(true);
        // Input and drawing checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));

        // The agent's answers: the offer is answered at once; the progress dialog stays open.
        m_app->dialogs()->setScript([this](DialogRequest *request) {
            if (request->kind() == UpdateFlow::kOfferKind) {
                m_offers.append(request->params());
                // The parameters are recorded first, so a test can read the offer even when it is
                // left open.
                if (!m_offerAnswer.isNull()) request->resolve(m_offerAnswer);
            } else if (request->kind() == UpdateFlow::kProgressKind) {
                auto *progress =
                    qobject_cast<UpdateProgress *>(request->params()["progress"].value<QObject *>());
                // On failure this leaves only the lambda; the test function goes on, though it is
                // marked as failed.
                QVERIFY(progress);
                m_progressStatus = progress->status();
                // Taken before the change signal is connected, so the first entry is the state the
                // dialog opens with.
                m_progress.append({progress->percentText(), progress->indeterminate()});
                // The progress object is the sender, so the captured pointer is used only while
                // that object lives.
                connect(progress, &UpdateProgress::changed, this, [this, progress] {
                    m_progress.append({progress->percentText(), progress->indeterminate()});
                });
            }
        });
    }

    void init()
    {
        m_launched.clear();
        m_exits.clear();
        m_offers.clear();
        m_progress.clear();
        m_progressStatus.clear();
        // Accepting is the default; a test that wants another answer sets it before starting its
        // flow.
        m_offerAnswer = true;
        m_noticesBefore = m_app->notices()->history().size();
        // Request counts start from zero in each row, which lets the tests compare exact numbers.
        m_server->clearRequests();
        // refusals() checks that no installer is left on disk, so one from an earlier download
        // must not be lying there.
        QFile::remove(Updater::installerPath());
    }

    void cleanup()
    {
        // The request itself, not dismissTop(): a progress dialog left by an install stays put.
        while (DialogRequest *top = m_app->dialogs()->top())
            top->dismiss();
        // Closing dialogs must settle before the next test starts, or they could still be counted
        // or drawn in it.
        QVERIFY(waitForRest());
        // Any QML warning fails the test that has just run, even if its own checks passed.
        QCOMPARE(m_warnings->take(), QStringList());
    }

    // The running build is 57. None of these manifests is signed, yet the two "mais recente" rows
    // get no signature complaint: with no newer build, or no installer address, the flow ends
    // before the signature matters.
    void notices_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("notice");

        QTest::newRow("same build") << 200
                                    << jsonQuotes(
                                           "{'version':'0.1.0','build':57,'windows':'https://u/a.exe'}")
                                    << 0 << "Voce ja esta na versao mais recente (build 57).";
        // The build is given as text here and as a number in the row above; both are read. 58 is
        // newer than 57, but without an address there is nothing to offer.
        QTest::newRow("newer without installer") << 200 << jsonQuotes("{'version':'0.2.0','build':'58'}") << 0
                                                 << "Voce ja esta na versao mais recente (build 57).";
        QTest::newRow("status other than 200")
            << 503 << QByteArray("{}") << 0 << "Nao consegui verificar atualizacoes.";
        // Valid JSON, but an array, so it passes parsing and fails on shape.
        QTest::newRow("not an object")
            << 200 << jsonQuotes("['build',58]") << 0
            << "Falha ao verificar: o manifesto de atualizacao nao e um objeto JSON";
        // The answer comes after 1500 ms and the limit set in notices() is 500 ms, hence "0,5 s"
        // in the notice.
        QTest::newRow("time-out") << 200 << jsonQuotes("{'build':58,'url':'https://u/a.exe'}") << 1500
                                  << "Falha ao verificar: O servidor nao respondeu em 0,5 s.";
    }

    void notices()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, notice);
        ScriptedAnswer answer = ScriptedAnswer::raw(status, body);
        answer.delayMs = delayMs;
        m_server->on("GET", kManifestPath, answer);

        // Short only where the answer is held back: a loaded machine may need longer for the others.
        const auto timeout = delayMs > 0 ? std::optional(500ms) : std::nullopt;
        awaitTask(flow(m_key.publicKeyBase64(), timeout).check(home()));
        QCOMPARE(newNotices(), QStringList{notice});
        // The history shows that exactly one notice was raised; this shows that it is also the one
        // on display.
        QCOMPARE(m_app->notices()->text(), notice);
        QVERIFY(m_offers.isEmpty());
        QVERIFY(m_launched.isEmpty());
        QCOMPARE(m_server->count("GET", kInstallerPath), 0);
    }

    void unreachableServer()
    {
        const QString address = QStringLiteral("http://127.0.0.1:1"); // nobody listens there
        // The address is swapped in the settings, because the fake server of the other tests has
        // to stay up.
        awaitTask(m_app->config().writeValue(SettingsKey::updateServer, address));
        awaitTask(flow(m_key.publicKeyBase64()).check(home()));
        // Put back before the checks: a failed check returns at once and would leave the dead
        // address to the tests that follow.
        awaitTask(m_app->config().removeValue(SettingsKey::updateServer));
        QCOMPARE(newNotices().size(), 1);
        // Only the start is fixed, since the rest is the network error's own text.
        QVERIFY2(newNotices()[0].startsWith("Falha ao verificar: "), qPrintable(newNotices()[0]));
    }

    // The notes are trimmed at both ends before being shown: "  Correções no histórico\n" loses
    // two spaces and the line break, and notes of nothing but white space become empty.
    void offerDeclined_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("shownNotes");
        QTest::addColumn<QVariant>("answer");
        QTest::newRow("Agora nao") << "  Correções no histórico\n"
                                   << "Correções no histórico" << QVariant(false);
        QTest::newRow("closed otherwise, blank notes") << "  \n "
                                                       << "" << QVariant();
    }

    void offerDeclined()
    {
        QFETCH(QString, notes);
        QFETCH(QVariant, answer);
        serveManifest(m_key.manifest(m_installer, installerUrl(), "58", notes));
        serveInstaller(m_installer);
        m_offerAnswer = answer; // when none, the dialog stays open and is closed below like Escape would
        auto running = flow(m_key.publicKeyBase64()).check(home());
        // The flow is not awaited in one go, because in the second row it cannot end until the
        // offer is closed below.
        QVERIFY(waitUntil([&] { return !m_offers.isEmpty(); }));
        // Closing without an answer must count as a refusal, just like "Agora não".
        if (!answer.isValid()) m_app->dialogs()->dismissTop();
        QVERIFY(waitUntil([&] { return running.isReady(); }));

        // value(0) gives an empty map if no offer was recorded, so the comparisons fail instead of
        // reading past the end.
        const QVariantMap offer = m_offers.value(0);
        QCOMPARE(offer["title"].toString(), QString("Atualização disponível"));
        QCOMPARE(offer["heading"].toString(), QString("Versão 0.2.0 · build 58"));
        // QTEST reads the expected value from the row's own column, so shownNotes needs no QFETCH.
        QTEST(offer["notes"].toString(), "shownNotes");
        QCOMPARE(offer["notesHeading"].toString(), QString("Novidades:"));
        QCOMPARE(offer["question"].toString(),
                 QString("Baixar e instalar agora? O app vai fechar durante a instalação."));
        QCOMPARE(offer["noLabel"].toString(), QString("Agora não"));
        QCOMPARE(offer["yesLabel"].toString(), QString("Atualizar"));
        // Nothing changed: no download, no progress, no notice.
        QCOMPARE(m_server->count("GET", kInstallerPath), 0);
        QVERIFY(m_progress.isEmpty());
        QVERIFY(newNotices().isEmpty());
        QVERIFY(m_launched.isEmpty());
    }

    void installs_data()
    {
        QTest::addColumn<bool>("noLength");
        QTest::addColumn<bool>("onlyUrl");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("announced length, windows") << false << false << false;
        QTest::newRow("no length, only url") << true << true << false;
        // The announced length counts compressed bytes: the bar stays endless, never past 100%.
        QTest::newRow("compressed with its length") << false << false << true;
    }

    // The whole successful path: manifest, accepted offer, download, verification, launch and
    // exit, with the offer answered by the script from initTestCase().
    void installs()
    {
        QFETCH(bool, noLength);
        QFETCH(bool, onlyUrl);
        QFETCH(bool, compressed);
        nlohmann::ordered_json manifest = m_key.manifest(m_installer, installerUrl());
        // Moves the same address to the other field. The install must still pass, so the signature
        // does not depend on which field carries it.
        if (onlyUrl) {
            manifest["url"] = manifest["windows"];
            manifest.erase("windows");
        }
        serveManifest(manifest);
        serveInstaller(m_installer, noLength, 0, compressed);

        awaitTask(flow(m_key.publicKeyBase64()).check(home()));
        // One launch, with exactly these switches; a second launch would make the list longer.
        QCOMPARE(m_launched, QList<QStringList>{kSwitches});
        QCOMPARE(m_exits, QList<int>{0});
        QVERIFY(newNotices().isEmpty());
        QCOMPARE(m_progressStatus, QString("Baixando a nova versao..."));
        QVERIFY(!m_progress.isEmpty());
        // Nothing has arrived when the dialog opens, so even a download of known length starts
        // without a percentage.
        QCOMPARE(m_progress.first().percent, QString("..."));
        QVERIFY(m_progress.first().indeterminate);
        if (noLength || compressed) {
            // No sample may show a number, not just the last one: a figure worked out from the
            // wrong total would be caught midway.
            for (const ProgressSeen &seen : m_progress)
                QVERIFY(seen.percent == "..." && seen.indeterminate);
        } else {
            // Only the end is fixed; how many steps come before it depends on how the data
            // arrives.
            QCOMPARE(m_progress.last().percent, QString("100%"));
            QVERIFY(!m_progress.last().indeterminate);
        }
        // The progress dialog stays up until the process ends.
        QCOMPARE(m_app->dialogs()->count(), 1);
        QCOMPARE(m_app->dialogs()->top()->kind(), UpdateFlow::kProgressKind);
    }

    // What the publisher's signature does not vouch for is refused before the offer: "Atualizar"
    // is never shown, nothing is downloaded or started.
    void refusedBeforeOffer_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("notice");
        QTest::newRow("build altered")
            << "build"
            << "Falha ao verificar: o build do manifesto nao e o assinado pelo publicador";
        QTest::newRow("version altered")
            << "version"
            << "Falha ao verificar: a versao do manifesto nao e a assinada pelo publicador";
        // The digest fits the changed installer, so comparing file and digest alone would find
        // nothing. It is the signed digest that differs.
        QTest::newRow("digest of a tampered installer")
            << "digest"
            << "Falha ao verificar: o SHA-256 do manifesto nao e o assinado pelo publicador";
        QTest::newRow("no signature")
            << "no signature"
            << "Falha ao verificar: o manifesto nao traz a assinatura do instalador";
        QTest::newRow("no digest") << "no digest"
                                   << "Falha ao verificar: o manifesto nao traz o SHA-256 do instalador";
        QTest::newRow("manifest without statement")
            << "no statement"
            << "Falha ao verificar: o manifesto nao traz a declaracao assinada do publicador";
        // Signature and manifest are intact and belong together; only the key the updater holds is
        // another one.
        QTest::newRow("wrong key")
            << "key"
            << "Falha ao verificar: a assinatura do instalador nao confere com a chave do publicador";
        // With an empty key the flow refuses instead of going on without the check.
        QTest::newRow("build without a key")
            << "no build key"
            << "Falha ao verificar: esta versao foi gerada sem a chave publica "
               "do publicador; nenhum instalador pode ser verificado";
        // Build 50 is below 57, so a properly signed older manifest is reported as nothing new,
        // not as a failure.
        QTest::newRow("older signed build") << "older"
                                            << "Voce ja esta na versao mais recente (build 57).";
    }

    void refusedBeforeOffer()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, notice);
        // The manifest is signed whole first and altered afterwards, so each row differs from a
        // valid one in just the named point.
        nlohmann::ordered_json manifest =
            m_key.manifest(m_installer, installerUrl(), tamper == "older" ? "50" : "58");
        QByteArray served = m_installer;
        if (tamper == "build") manifest["build"] = 99;
        if (tamper == "version") manifest["version"] = "9.9.9";
        if (tamper == "digest") {
            served[100] = 'z';
            // Recomputed over the bytes that will be served, so that only the signature can tell
            // the difference.
            manifest["sha256"] = sha256Hex(served).toStdString();
        }
        if (tamper == "no signature") manifest.erase("release_signatures");
        if (tamper == "no digest") manifest.erase("sha256");
        if (tamper == "no statement") manifest.erase("release");
        serveManifest(manifest);
        serveInstaller(served);
        // A key pair of its own, unrelated to the one that signed the manifest.
        const TestSigningKey other;
        const QByteArray key = tamper == "key"            ? other.publicKeyBase64()
                               : tamper == "no build key" ? QByteArray()
                                                          : m_key.publicKeyBase64();

        awaitTask(flow(key).check(home()));
        QCOMPARE(newNotices(), QStringList{notice});
        QVERIFY(m_offers.isEmpty());
        QVERIFY(m_progress.isEmpty());
        // The refusal comes from the manifest alone; the installer is never requested.
        QCOMPARE(m_server->count("GET", kInstallerPath), 0);
        QVERIFY(m_launched.isEmpty());
        QVERIFY(m_exits.isEmpty());
    }

    // The installer itself fails after "Atualizar": the progress dialog closes with the notice.
    void refusals_data()
    {
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("notice");
        // The manifest is valid and still describes the original, so the offer appears and the
        // mismatch shows only once the file has been downloaded.
        QTest::newRow("one byte changed")
            << "byte"
            << "Falha no download: o instalador baixado nao confere com o SHA-256 do manifesto";
        QTest::newRow("installer missing") << "404"
                                           << "Falha no download: o servidor respondeu HTTP 404";
    }

    void refusals()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, notice);
        serveManifest(m_key.manifest(m_installer, installerUrl()));
        QByteArray served = m_installer;
        // Same length as the original, so only the digest can reveal it.
        if (tamper == "byte") served[100] = 'z';
        serveInstaller(served, false, 150);
        // Takes the place of the answer set just above, including its delay.
        if (tamper == "404")
            m_server->on("GET", kInstallerPath, ScriptedAnswer::raw(404, "nada", "text/plain"));

        auto running = flow(m_key.publicKeyBase64()).check(home());
        QVERIFY(waitUntil([&] { return running.isReady(); }));
        // Shows that the failure came after "Atualizar": a refusal before the offer would leave
        // this text empty.
        QCOMPARE(m_progressStatus, QString("Baixando a nova versao...")); // the progress dialog was up

        QCOMPARE(newNotices(), QStringList{notice});
        // Waited for on its own, since the dialog may take a moment longer than the flow to go
        // away.
        QVERIFY(waitUntil([&] { return m_app->dialogs()->count() == 0; }));
        QVERIFY(m_launched.isEmpty());
        QVERIFY(m_exits.isEmpty());
        // A download that failed its check must not stay on disk under the name the updater would
        // start.
        QVERIFY(!QFile::exists(Updater::installerPath()));
    }

    // The screen that asked is gone: the flow stops showing anything, and never leaves a dialog.
    void screenClosed()
    {
        ScriptedAnswer slow = ScriptedAnswer::json(m_key.manifest(m_installer, installerUrl()));
        // Keeps the manifest on its way while the screen is popped below.
        slow.delayMs = 100;
        m_server->on("GET", kManifestPath, slow);
        auto *side = new SplashScreen(m_app->config(), std::nullopt, *m_app->api());
        m_app->stack()->open(side);
        auto running = flow(m_key.publicKeyBase64()).check(side);
        // Popped with no wait in between, so the flow finds its screen gone when the manifest
        // arrives. The flow must still finish.
        m_app->stack()->pop();
        QVERIFY(waitUntil([&] { return running.isReady(); }));
        QVERIFY(m_offers.isEmpty());

        // Gone during a download that then fails: the dialog closes, no notice.
        m_server->on("GET", kManifestPath, ScriptedAnswer::json(m_key.manifest(m_installer, installerUrl())));
        // The download has to fail here, because a success would launch the installer and leave
        // the dialog up.
        QByteArray tampered = m_installer;
        tampered[50] = 'q';
        serveInstaller(tampered, false, 2000); // long enough for the pop below on a loaded machine
        side = new SplashScreen(m_app->config(), std::nullopt, *m_app->api());
        m_app->stack()->open(side);
        running = flow(m_key.publicKeyBase64()).check(side);
        // Waiting for the progress dialog puts the pop inside the download; popping sooner would
        // repeat the first half of the test.
        QVERIFY(waitUntil([&] { return !m_progress.isEmpty(); }));
        m_app->stack()->pop();
        QVERIFY(waitUntil([&] { return running.isReady(); }));
        QVERIFY(waitUntil([&] { return m_app->dialogs()->count() == 0; }));
        // The same failure from a live screen gives a notice in refusals().
        QVERIFY(newNotices().isEmpty());
        QVERIFY(m_launched.isEmpty());
        // Runs the event loop a little longer, so that a late notice handler or binding can still
        // produce a warning for cleanup() to catch.
        QTest::qWait(400);
    }

    // Escape, a click outside and dismissTop() all leave the progress dialog up while the
    // download runs, and the screen under it stays; the download goes on to the installer.
    void progressDialogStays()
    {
        serveManifest(m_key.manifest(m_installer, installerUrl()));
        // Must outlast the drawing and the three attempts to close the dialog below.
        serveInstaller(m_installer, false, 3000);
        auto running = flow(m_key.publicKeyBase64()).check(home());
        QQuickItem *root = sceneRoot(m_app->window());
        QVERIFY(waitUntil([&] { return findText(root, "Atualizando NORVI RADAVAZORO") != nullptr; }));
        QVERIFY(waitForRest()); // the dialog has drawn and takes input

        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        // A point near the window's corner, outside the dialog.
        QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, QPoint(4, 4));
        // True means the call was handled, not that the dialog closed; the count below shows that
        // it is still there.
        QVERIFY(m_app->dialogs()->dismissTop()); // taken by the dialog, so nothing below pops
        QTest::qWait(50);
        // A finished install leaves the dialog up as well, so the checks below would prove nothing
        // if the download were already over.
        QVERIFY2(!running.isReady(), "the download ended before the dialog was tried");
        QCOMPARE(m_app->dialogs()->count(), 1);
        QCOMPARE(m_app->dialogs()->top()->kind(), UpdateFlow::kProgressKind);
        QVERIFY(findText(root, "Atualizando NORVI RADAVAZORO"));
        // Still only the home screen: Escape did not reach the stack.
        QCOMPARE(m_app->stack()->depth(), 1);

        QVERIFY(waitUntil([&] { return running.isReady(); }));
        QCOMPARE(m_launched, QList<QStringList>{kSwitches});
        // The attempts to close neither cancelled the download nor started it again.
        QCOMPARE(m_server->count("GET", kInstallerPath), 1);
    }

    // A check while a flow runs (checking, offering or downloading) does nothing: one manifest,
    // one offer, one download. Once the flow has ended, a check runs again.
    void oneFlowAtATime_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("checking") << "checking";
        QTest::newRow("offering") << "offering";
        QTest::newRow("downloading") << "downloading";
    }

    void oneFlowAtATime()
    {
        QFETCH(QString, stage);
        ScriptedAnswer manifest = ScriptedAnswer::json(m_key.manifest(m_installer, installerUrl()));
        // Only the stage under test is held back; the others run through at full speed.
        manifest.delayMs = stage == "checking" ? 1500 : 0;
        m_server->on("GET", kManifestPath, manifest);
        serveInstaller(m_installer, false, stage == "downloading" ? 1500 : 0);
        if (stage == "offering") m_offerAnswer = QVariant(); // the offer stays open until answered below

        auto first = flow(m_key.publicKeyBase64()).check(home());
        // Each stage has its own sign of having been reached: the manifest request received, the
        // offer recorded, or the progress dialog opened.
        QVERIFY(waitUntil([&] {
            if (stage == "checking") return m_server->count("GET", kManifestPath) == 1;
            if (stage == "offering") return m_offers.size() == 1;
            return !m_progress.isEmpty();
        }));
        auto second = flow(m_key.publicKeyBase64()).check(home());
        // Ready at once, without the event loop having run, so the second check ended before it
        // could wait for anything.
        QVERIFY(second.isReady());
        UpdateFlow::start(flow(m_key.publicKeyBase64()).updater(), home()); // the menu's road
        // The offer on top is still the first flow's. Answering it lets that flow go on to the
        // download.
        if (stage == "offering") m_app->dialogs()->top()->resolve(true);
        QVERIFY(waitUntil([&] { return first.isReady(); }));

        // All three calls together made one request; the counts below say the same of the offer
        // and the download.
        QCOMPARE(m_server->count("GET", kManifestPath), 1);
        QCOMPARE(m_offers.size(), 1);
        QCOMPARE(m_server->count("GET", kInstallerPath), 1);
        QCOMPARE(m_launched, QList<QStringList>{kSwitches});

        while (DialogRequest *top = m_app->dialogs()->top())
            top->dismiss(); // what the installer's start would have ended
        // Declined this time, so that the new check shows it can run without downloading again:
        // manifests and offers go from 1 to 2.
        m_offerAnswer = false;
        awaitTask(flow(m_key.publicKeyBase64()).check(home()));
        QCOMPARE(m_server->count("GET", kManifestPath), 2);
        QCOMPARE(m_offers.size(), 2);
    }

    // What the page draws: the offer with its notes box, then the progress dialog with its percentage.
    void dialogsDrawn()
    {
        serveManifest(m_key.manifest(m_installer, installerUrl(), "58", "Novo relatório do agente"));
        // With no length the dialog keeps showing "...", and the 400 ms delay leaves time to find
        // that text.
        serveInstaller(m_installer, true, 400);
        // With a null answer the script only records the offer, so the answer has to come from the
        // button on the page.
        m_offerAnswer = QVariant(); // the page answers
        auto running = flow(m_key.publicKeyBase64()).check(home());
        QQuickItem *root = sceneRoot(m_app->window());
        // Once the heading is visible the other texts of the dialog are looked up directly,
        // without further waits.
        QVERIFY(waitUntil([&] { return findText(root, "Versão 0.2.0 · build 58") != nullptr; }));
        QVERIFY(findText(root, "Novidades:"));
        QVERIFY(findText(root, "Novo relatório do agente"));
        QVERIFY(findText(root, "Agora não"));
        QQuickItem *yes = findText(root, "Atualizar");
        QVERIFY(yes);
        // Raises the button's signal directly, so the result depends on the page's handler and not
        // on where the button is drawn.
        QMetaObject::invokeMethod(yes, "clicked");

        QVERIFY(waitUntil([&] { return findText(root, "Atualizando NORVI RADAVAZORO") != nullptr; }));
        QVERIFY(findText(root, "Baixando a nova versao..."));
        QVERIFY(findText(root, "..."));
        QVERIFY(waitUntil([&] { return running.isReady(); }));
        // Proves that the button's answer reached the flow, which went on to launch the installer.
        QCOMPARE(m_launched.size(), 1);
        QTest::qWait(50);
    }

    void cleanupTestCase()
    {
        // The app goes first, while the server, the clock and the warning collector it ran with
        // still exist.
        m_app.reset();
        m_api.reset();
    }
};

NORVI_WINDOW_TEST_MAIN(TestUpdateFlow)
#include "test_update_flow.moc"
