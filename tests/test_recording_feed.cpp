// Recordings travel the same guarded path as every request: libmpv (null audio output) plays a
// real WAV that it reads through the backend client, so an https server the console does not
// trust receives nothing, a pinned one plays with the key in a header, seeks become range
// requests, and a redirect elsewhere is refused.
#include "certificate_trust.h"
#include "fake_backend.h"
#include "media_playback.h"
#include "mpv_player.h"
#include "norvi_api.h"
#include "test_support.h"

#include <QTest>
#include <QtEndian>
#include <cmath>

namespace {

constexpr int kRate = 8000;
constexpr int kSeconds = 120; // 1.9 MB: more than the player holds ahead
const QByteArray kRecordingPath = "/norvi-api/cchistory/recording";

// `seconds` of a 440 Hz tone, 8 kHz 16-bit mono PCM.
QByteArray wav(int seconds)
{
    const quint32 samples = quint32(kRate * seconds);
    QByteArray data(qsizetype(samples) * 2, '\0');
    for (quint32 i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / kRate)), data.data() + 2 * i);
    QByteArray head;
    const auto u32 = [&head](quint32 v) { head.append(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&head](quint16 v) { head.append(reinterpret_cast<const char *>(&v), 2); };
    head += "RIFF";
    u32(36 + quint32(data.size()));
    head += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    head += "data";
    u32(quint32(data.size()));
    return head + data;
}

// The recording with byte ranges, or whole every time (streamed, without a length) when `ranges`
// is off.
ScriptedAnswer serving(const QByteArray &file, bool ranges)
{
    ScriptedAnswer answer = ScriptedAnswer::raw(200, file, "audio/wav");
    answer.byteRanges = ranges;
    answer.noLength = !ranges;
    return answer;
}

// One player and what it last reported.
struct Listener
{
    MpvPlayer player;
    qint64 position = -1;
    qint64 duration = 0;

    Listener()
    {
        QObject::connect(&player, &MpvPlayer::positionChanged, &player, [this](qint64 ms) { position = ms; });
        QObject::connect(&player, &MpvPlayer::durationChanged, &player, [this](qint64 ms) { duration = ms; });
    }
    QString open(RecordingSource source) { return failureOf(player.open(std::move(source))); }
};

QList<qint64> rangeStarts(const FakeBackend &server)
{
    QList<qint64> starts;
    for (const RecordedRequest &request : server.requests("GET", kRecordingPath)) {
        const QByteArray range = request.header("Range");
        starts.append(range.isEmpty() ? 0 : range.mid(6, range.indexOf('-') - 6).toLongLong());
    }
    return starts;
}

} // namespace

class TestRecordingFeed : public QObject
{
    Q_OBJECT

    TestCertificate m_certificate = TestCertificate::make();
    QByteArray m_wav = wav(kSeconds);

private slots:
    void initTestCase()
    {
        initialiseMediaPlayback();
        MpvPlayer::audioOutput() = QStringLiteral("null");
    }

    void untrustedServerReceivesNothing()
    {
        FakeBackend server(QStringLiteral("127.0.0.1"), m_certificate);
        server.on("GET", kRecordingPath, serving(m_wav, true));
        TestConfig t =
            TestConfig::configured(server.baseUrl() + "/norvi-api", QStringLiteral("chave-secreta"));
        NorviApi api(*t.config);
        Listener listener;

        QCOMPARE(listener.open(api.recording(7, QStringLiteral("9001"))),
                 QStringLiteral("certificado do servidor nao confiavel; confira-o na tela de configuracao"));
        QCOMPARE(server.requests().size(), 0);
    }

    void pinnedServerPlaysAndSeeks_data()
    {
        QTest::addColumn<bool>("ranges");
        QTest::newRow("server with byte ranges") << true;
        QTest::newRow("server that streams the whole file every time") << false;
    }
    void pinnedServerPlaysAndSeeks()
    {
        QFETCH(bool, ranges);
        FakeBackend server(QStringLiteral("127.0.0.1"), m_certificate);
        server.on("GET", kRecordingPath, serving(m_wav, ranges));
        TestConfig t =
            TestConfig::configured(server.baseUrl() + "/norvi-api", QStringLiteral("chave-secreta"));
        awaitTask(t.config->trustCertificate(certificateHostKey(QUrl(server.baseUrl())),
                                             m_certificate.fingerprint));
        NorviApi api(*t.config);
        Listener listener;

        QCOMPARE(listener.open(api.recording(7, QStringLiteral("9001"))), QString());
        QVERIFY(waitUntil([&] { return listener.duration > 0; }));
        // The length comes from the size the answer tells; a stream without one is only estimated.
        if (ranges)
            QVERIFY2(std::abs(listener.duration - kSeconds * 1000) <= 100,
                     qPrintable(QString::number(listener.duration)));
        const RecordedRequest first = server.requests("GET", kRecordingPath).value(0);
        QCOMPARE(first.header("X-API-Key"), QByteArray("chave-secreta"));
        QVERIFY(first.target.contains("call_id=7&agent=9001"));

        // Played on from there, which takes the bytes there.
        listener.player.seek(100000);
        QVERIFY(waitUntil([&] { return listener.position >= 100500; }));
        QVERIFY2(listener.position < 103000, qPrintable(QString::number(listener.position)));
        if (ranges) {
            // The far part was asked for, not read through from the start.
            const QList<qint64> starts = rangeStarts(server);
            QVERIFY(std::any_of(starts.begin(), starts.end(), [](qint64 from) { return from > 1500000; }));
        }
    }

    void refusedOrMissingRecordingsTellWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("failure");
        QTest::newRow("not found") << "404"
                                   << "a gravação não pôde ser carregada (HTTP 404)";
        QTest::newRow("redirected to another address")
            << "redirect"
            << "o servidor redirecionou para outro endereco (127.0.0.2:%1); o pedido nao foi seguido para la";
    }
    void refusedOrMissingRecordingsTellWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, failure);
        FakeBackend server;
        FakeBackend other(QStringLiteral("127.0.0.2"));
        other.on("GET", kRecordingPath, serving(m_wav, true));
        if (fault == "404") {
            server.on("GET", kRecordingPath, ScriptedAnswer::raw(404, "{\"error\":\"sem gravacao\"}"));
        } else {
            ScriptedAnswer moved = ScriptedAnswer::raw(302, QByteArray());
            moved.headers.append({"Location", (other.baseUrl() + kRecordingPath + "?call_id=7").toUtf8()});
            server.on("GET", kRecordingPath, moved);
        }
        TestConfig t =
            TestConfig::configured(server.baseUrl() + "/norvi-api", QStringLiteral("chave-secreta"));
        NorviApi api(*t.config);
        Listener listener;

        QCOMPARE(listener.open(api.recording(7, QStringLiteral("9001"))), failure.arg(other.port()));
        QCOMPARE(other.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordingFeed)
#include "test_recording_feed.moc"
