// The recording player on real audio: libmpv (null audio output) plays the simulator's generated
// recordings, read through the backend client with byte ranges; seeks, pauses, reads position and
// duration, and tells failures without the API key. Also run under the agents' pt_BR locale.
#include "audio_player_sheet.h"
#include "media_playback.h"
#include "norvi_api.h"
#include "sim_process.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace {

// 127.0.0.143: the sim's fixed ECCP port there is this program's alone (the ECCP client tests
// take 127.0.0.11 onwards, one address per case).
constexpr int kSimHost = 143;

// Everything the process writes to its stdout and stderr while alive (the media library's own
// output would land there).
class CapturedOutput
{
public:
    CapturedOutput()
    {
        fflush(stdout);
        fflush(stderr);
        if (pipe(m_pipe) != 0) return;
        fcntl(m_pipe[0], F_SETFL, O_NONBLOCK);
        m_out = dup(1);
        m_err = dup(2);
        dup2(m_pipe[1], 1);
        dup2(m_pipe[1], 2);
    }
    ~CapturedOutput() { take(); }
    QByteArray take()
    {
        if (m_out < 0) return m_text;
        fflush(stdout);
        fflush(stderr);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
        m_out = m_err = -1;
        close(m_pipe[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(m_pipe[0], buffer, sizeof buffer)) > 0;)
            m_text.append(buffer, n);
        close(m_pipe[0]);
        return m_text;
    }

private:
    int m_pipe[2] = {-1, -1};
    int m_out = -1;
    int m_err = -1;
    QByteArray m_text;
};

} // namespace

class TestAudioPlayer : public QObject
{
    Q_OBJECT

    SimProcess m_sim;
    QMap<qint64, qint64> m_idByDuration; // yesterday's calls by their length, for the special ones

    // The console's backend client for the sim, one per key.
    struct Client
    {
        TestConfig settings;
        NorviApi api{*settings.config};
    };
    std::map<QString, std::unique_ptr<Client>> m_clients;

    RecordingSource recording(qint64 callId, const QString &key = QString::fromLatin1(SimProcess::apiKey))
    {
        std::unique_ptr<Client> &client = m_clients[key];
        if (!client) client.reset(new Client{TestConfig::configured(m_sim.baseUrl(), key)});
        return client->api.recording(callId, QStringLiteral("9001"));
    }
    qint64 callOf(qint64 seconds) const { return m_idByDuration.value(seconds); }

    static bool near(qint64 value, qint64 target, qint64 slack) { return std::abs(value - target) <= slack; }

private slots:
    void initTestCase()
    {
        MpvPlayer::audioOutput() = QStringLiteral("null");
        QVERIFY2(m_sim.start(kSimHost), qPrintable(m_sim.output()));
        const SimAnswer history = m_sim.api("GET", QStringLiteral("/cchistory?agent=9001&limit=100"));
        QCOMPARE(history.status, 200);
        for (const Json &call : history.data()["calls"])
            m_idByDuration.insert(call["duration"].get<qint64>(), call["id"].get<qint64>());
        QVERIFY(callOf(96) && callOf(4500) && callOf(41) && callOf(37));
    }
    void init() { MpvPlayer::openTimeout() = std::chrono::milliseconds(20000); }

    void playsSeeksAndPauses()
    {
        AudioPlayerSheet sheet(QStringLiteral("Gravação · 1"));
        sheet.start(recording(callOf(96)));
        QVERIFY2(waitUntil([&] { return sheet.ready() || !sheet.error().isEmpty(); }), "never opened");
        QCOMPARE(sheet.error(), QString());
        QVERIFY(waitUntil([&] { return sheet.durationMs() > 0 && sheet.playing(); }));
        QVERIFY2(near(sheet.durationMs(), 96000, 200), qPrintable(QString::number(sheet.durationMs())));
        QCOMPARE(sheet.durationText(), QStringLiteral("01:36"));
        QVERIFY(waitUntil([&] { return sheet.positionMs() > 300; }));

        sheet.endDrag(50000.4);
        QVERIFY(waitUntil([&] { return near(sheet.positionMs(), 50500, 700); }));
        QVERIFY(sheet.positionText().startsWith(QStringLiteral("00:5")));

        sheet.toggle();
        QVERIFY(waitUntil([&] { return !sheet.playing(); }));
        const qint64 paused = sheet.positionMs();
        QTest::qWait(600);
        QVERIFY(near(sheet.positionMs(), paused, 150));
        sheet.toggle();
        QVERIFY(waitUntil([&] { return sheet.playing(); }));

        sheet.back();
        QVERIFY(waitUntil([&] { return near(sheet.positionMs(), paused - 10000, 1500); }));

        // Ten seconds before the end or closer, forward lands on the end; playing stops there.
        sheet.endDrag(90000);
        QVERIFY(waitUntil([&] { return sheet.positionMs() >= 90000; }));
        sheet.forward();
        QVERIFY(waitUntil([&] { return !sheet.playing() && near(sheet.positionMs(), 96000, 300); }));
        // Play at the end starts over.
        sheet.toggle();
        QVERIFY(waitUntil([&] { return sheet.playing() && sheet.positionMs() < 5000; }));
        sheet.close();
        QVERIFY(sheet.player()->isDisposed());
    }

    void recordingOfOverAnHourReadsHours()
    {
        AudioPlayerSheet sheet(QStringLiteral("longa"));
        sheet.start(recording(callOf(4500)));
        QVERIFY(waitUntil([&] { return sheet.durationMs() > 0 || !sheet.error().isEmpty(); }));
        QCOMPARE(sheet.error(), QString());
        QCOMPARE(sheet.durationText(), QStringLiteral("1:15:00"));
        sheet.endDrag(3723000);
        QVERIFY(waitUntil([&] { return sheet.positionMs() >= 3723000; }));
        QVERIFY2(sheet.positionText().startsWith(QStringLiteral("1:02:0")), qPrintable(sheet.positionText()));
    }

    void failuresAreToldWithoutTheKey_data()
    {
        QTest::addColumn<qint64>("seconds"); // which recording; 0 = no such call
        QTest::addColumn<QString>("key");
        QTest::newRow("file lost (404)") << qint64(41) << QString::fromLatin1(SimProcess::apiKey);
        QTest::newRow("no such call (404)") << qint64(0) << QString::fromLatin1(SimProcess::apiKey);
        QTest::newRow("wrong key (401)") << qint64(96) << QStringLiteral("segredo-errado-123");
    }
    void failuresAreToldWithoutTheKey()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, key);
        const qint64 since = m_sim.requests().empty() ? 0 : m_sim.requests().back()["seq"].get<qint64>();
        AudioPlayerSheet sheet(QStringLiteral("falha"));
        CapturedOutput output;
        sheet.start(recording(seconds ? callOf(seconds) : 999999, key));
        const bool failed = waitUntil([&] { return !sheet.error().isEmpty(); });
        sheet.close();
        const QByteArray printed = output.take();
        QVERIFY(failed);
        // The library prints nothing of its own, least of all the address.
        QVERIFY2(!printed.contains(key.toUtf8()) && !printed.contains("apikey"), printed.constData());
        QVERIFY2(sheet.error().startsWith(QStringLiteral("Não consegui abrir: ")), qPrintable(sheet.error()));
        QVERIFY(!sheet.ready());
        for (const QString &secret : {key, QStringLiteral("apikey"), m_sim.baseUrl()})
            QVERIFY2(!sheet.error().contains(secret, Qt::CaseInsensitive), qPrintable(sheet.error()));
        // The sim was asked, and keeps no key in its log.
        const Json log = m_sim.requests(since);
        QVERIFY(!log.empty());
        for (const Json &entry : log)
            QVERIFY(!QString::fromStdString(entry.dump()).contains(key));
    }

    // With no sound device the recording still opens, silent: its controls and length stay, and a
    // line says what to do.
    void noSoundDeviceKeepsTheControls()
    {
        MpvPlayer::audioOutput() = QStringLiteral("pulse");
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse-socket"); // a sound server nobody runs
        const auto restore = qScopeGuard([] {
            MpvPlayer::audioOutput() = QStringLiteral("null");
            qunsetenv("PULSE_SERVER");
        });
        AudioPlayerSheet sheet(QStringLiteral("sem som"));
        sheet.start(recording(callOf(96)));
        QVERIFY(waitUntil([&] { return sheet.hasDuration() || !sheet.error().isEmpty(); }));
        QCOMPARE(sheet.error(), QString());
        QVERIFY(sheet.ready());
        QVERIFY(waitUntil([&] { return !sheet.notice().isEmpty(); }));
        QVERIFY2(sheet.notice().startsWith(QStringLiteral("Nenhuma saída de áudio disponível")),
                 qPrintable(sheet.notice()));
    }

    void slowRecordingIsGivenUp()
    {
        MpvPlayer::openTimeout() = std::chrono::milliseconds(2000);
        AudioPlayerSheet sheet(QStringLiteral("lenta"));
        sheet.start(recording(callOf(37)));
        QVERIFY(waitUntil([&] { return !sheet.error().isEmpty(); }, 10000));
        QCOMPARE(sheet.error(), QStringLiteral("Não consegui abrir: a gravação não respondeu em 2 s"));
        QVERIFY(!sheet.ready());
    }

    void closingWhileOpeningStopsEverything()
    {
        auto *sheet = new AudioPlayerSheet(QStringLiteral("lenta"));
        QPointer<AudioPlayerSheet> watched(sheet);
        sheet->start(recording(callOf(37)));
        QSignalSpy changes(sheet, &AudioPlayerSheet::changed);
        QTest::qWait(300);
        QVERIFY(!sheet->ready());
        changes.clear();
        sheet->release(); // the opening's failure that follows must change nothing
        QVERIFY(sheet->player()->isDisposed());
        QVERIFY(waitUntil([&] { return watched.isNull(); }, 5000)); // gone once its opening ended
        QCOMPARE(changes.count(), 0);
    }

    // The sheet's own rules, fed by hand through the player's feeds.
    void controlsFollowTheFeeds()
    {
        AudioPlayerSheet sheet(QStringLiteral("t"));
        MpvPlayer *player = sheet.player();
        emit player->positionChanged(4000);
        emit player->durationChanged(0);
        QVERIFY(!sheet.ready());
        QCOMPARE(sheet.sliderMax(), 1.0);
        emit player->durationChanged(30000);
        QVERIFY(sheet.ready());
        QCOMPARE(sheet.sliderValue(), 4000.0);
        sheet.drag(20000);
        emit player->positionChanged(5000);
        QCOMPARE(sheet.sliderValue(), 20000.0); // the knob stays under the agent's hand
        sheet.endDrag(20000);
        QCOMPARE(sheet.sliderValue(), 5000.0);
        emit player->durationChanged(0);
        QVERIFY(sheet.ready()); // never goes back
        emit player->errorOccurred(QStringLiteral("x: http://h/r?call_id=1&apikey=abc123&agent=2"));
        QCOMPARE(sheet.error(), QStringLiteral("x: http://h/r?call_id=1&apikey=***&agent=2"));
        sheet.close();
        emit player->errorOccurred(QStringLiteral("depois"));
        QVERIFY(!sheet.error().contains(QStringLiteral("depois")));
    }

    void playingWithoutALengthStillShowsControls()
    {
        AudioPlayerSheet sheet(QStringLiteral("t"));
        emit sheet.player()->playingChanged(true);
        QVERIFY(sheet.ready());
        QVERIFY(!sheet.hasDuration()); // the slider is disabled
    }

    void timeFormat_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("9 s") << qint64(9999) << "00:09";
        QTest::newRow("59:59") << qint64(3599000) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        QTest::newRow("75 min") << qint64(4500000) << "1:15:00";
        QTest::newRow("1h05m10s") << qint64(3910000) << "1:05:10";
        QTest::newRow("negative") << qint64(-5) << "00:00";
    }
    void timeFormat()
    {
        QFETCH(qint64, ms);
        QTEST(AudioPlayerSheet::fmt(ms), "text");
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    initialiseMediaPlayback();
    TestAudioPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_audio_player.moc"
