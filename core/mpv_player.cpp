#include "mpv_player.h"

#include "api_key_text.h"
#include "heap_release.h"

#include "mpv_library.h"
#include <QCoroSignal>
#include <QPointer>
#include <cmath>

namespace {

enum Observed : uint64_t { TimePos = 1, Duration, Pause, EofReached, CurrentAudioOutput };

// Only what the sheet reports, and no way for the library to print, read files or run scripts.
void configure(const MpvLibrary &lib, mpv_handle *mpv)
{
    const std::pair<const char *, const char *> options[] = {
        {"config", "no"},
        {"terminal", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"load-auto-profiles", "no"},
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"vid", "no"},
        {"video", "no"},
        {"audio-display", "no"},
        {"idle", "yes"},
        {"keep-open", "yes"},
        {"hr-seek", "yes"},
        // Without a sound device the recording still loads and runs silent: its controls, length
        // and transcription stay at hand.
        {"audio-fallback-to-null", "yes"},
        // The feed holds what is read ahead; a far seek asks the server for that part alone.
        {"cache", "no"},
        {"demuxer-max-bytes", "2MiB"},
        {"demuxer-max-back-bytes", "1MiB"},
    };
    for (const auto &[name, value] : options)
        lib.setOptionString(mpv, name, value); // an option this build lacks is simply not there
    const QByteArray ao = MpvPlayer::audioOutput().toUtf8();
    if (!ao.isEmpty()) lib.setOptionString(mpv, "ao", ao.constData());
}

void wakeUp(void *context)
{
    auto *player = static_cast<MpvPlayer *>(context);
    // Queued to the player's thread; dropped if the player is gone by then.
    QMetaObject::invokeMethod(player, "drainEvents", Qt::QueuedConnection);
}

qint64 toMs(double seconds)
{
    // A stream may report anything; a hundred years is longer than any recording.
    constexpr double kLongest = 100.0 * 365 * 24 * 3600;
    return std::isfinite(seconds) && seconds > 0 ? qint64(std::llround(std::min(seconds, kLongest) * 1000.0))
                                                 : 0;
}

} // namespace

QString playbackErrorText(int mpvError)
{
    switch (mpvError) {
    case MPV_ERROR_LOADING_FAILED:
        return QStringLiteral("a gravação não pôde ser carregada");
    case MPV_ERROR_UNKNOWN_FORMAT:
        return QStringLiteral("formato de áudio não reconhecido");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return QStringLiteral("a gravação não tem áudio");
    case MPV_ERROR_AO_INIT_FAILED:
        return QStringLiteral("saída de áudio indisponível");
    default:
        return QStringLiteral("erro do reprodutor (%1)").arg(mpvError);
    }
}

QString &MpvPlayer::audioOutput()
{
    static QString output;
    return output;
}

std::chrono::milliseconds &MpvPlayer::openTimeout()
{
    static std::chrono::milliseconds timeout{20000};
    return timeout;
}

MpvPlayer::MpvPlayer(QObject *parent) : QObject(parent)
{
    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, [this] {
        if (!m_opening) return;
        command({"stop"});
        m_feed.cancelAll();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(openTimeout()).count();
        settleOpen(QStringLiteral("a gravação não respondeu em %1 s").arg(seconds));
    });
    m_lib = MpvLibrary::get();
    if (!m_lib) return;
    mpv_handle *mpv = m_lib->create();
    if (!mpv) return;
    configure(*m_lib, mpv);
    if (m_lib->initialize(mpv) < 0) {
        m_lib->terminateDestroy(mpv);
        return;
    }
    if (!m_feed.attach(*m_lib, mpv)) {
        m_lib->terminateDestroy(mpv);
        return;
    }
    m_lib->observeProperty(mpv, TimePos, "time-pos", MPV_FORMAT_DOUBLE);
    m_lib->observeProperty(mpv, Duration, "duration", MPV_FORMAT_DOUBLE);
    m_lib->observeProperty(mpv, Pause, "pause", MPV_FORMAT_FLAG);
    m_lib->observeProperty(mpv, EofReached, "eof-reached", MPV_FORMAT_FLAG);
    m_lib->observeProperty(mpv, CurrentAudioOutput, "current-ao", MPV_FORMAT_STRING);
    m_mpv = mpv;
    m_lib->setWakeupCallback(m_mpv, wakeUp, this);
}

MpvPlayer::~MpvPlayer()
{
    dispose();
}

void MpvPlayer::dispose()
{
    if (!m_mpv) return;
    mpv_handle *mpv = m_mpv;
    m_mpv = nullptr;
    m_lib->setWakeupCallback(mpv, nullptr, nullptr);
    // Reads waiting on the network end first, or the library could not stop its threads.
    m_feed.cancelAll();
    m_lib->terminateDestroy(mpv);
    releaseFreedHeap(); // what its threads freed
    m_openTimer.stop();
    if (m_opening) settleOpen(QStringLiteral("o reprodutor foi fechado"));
}

void MpvPlayer::command(std::initializer_list<const char *> args)
{
    if (!m_mpv) return;
    std::vector<const char *> list(args);
    list.push_back(nullptr);
    m_lib->commandAsync(m_mpv, 0, list.data());
}

QCoro::Task<> MpvPlayer::open(RecordingSource source)
{
    if (!m_mpv) throw PlaybackError(QStringLiteral("o reprodutor de áudio não pôde ser iniciado"));
    if (m_opening) throw PlaybackError(QStringLiteral("a gravação já está sendo aberta"));
    QPointer self(this);
    m_opening = true;
    m_openFailure.reset();
    m_loaded = false;
    const QByteArray url = m_feed.use(std::move(source));
    command({"loadfile", url.constData(), "replace"});
    m_openTimer.start(openTimeout());
    co_await qCoro(this, &MpvPlayer::openSettled);
    if (!self) throw PlaybackError(QStringLiteral("o reprodutor foi fechado"));
    if (m_openFailure) throw PlaybackError(withoutApiKey(*m_openFailure));
}

void MpvPlayer::settleOpen(std::optional<QString> failure)
{
    if (!m_opening) return;
    m_opening = false;
    m_openTimer.stop();
    m_openFailure = std::move(failure);
    emit openSettled();
}

void MpvPlayer::toggle()
{
    if (!m_mpv || !m_loaded) return;
    if (m_atEnd) {
        command({"seek", "0", "absolute"});
        m_lib->setPropertyString(m_mpv, "pause", "no");
        return;
    }
    command({"cycle", "pause"});
}

void MpvPlayer::seek(qint64 ms)
{
    if (!m_mpv || !m_loaded) return;
    // Formatted by hand: the C library's number formatting follows the locale.
    const QByteArray seconds = QByteArray::number(double(std::max<qint64>(0, ms)) / 1000.0, 'f', 3);
    command({"seek", seconds.constData(), "absolute+exact"});
}

void MpvPlayer::drainEvents()
{
    while (m_mpv) {
        const mpv_event *event = m_lib->waitEvent(m_mpv, 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        handle(*event);
    }
}

void MpvPlayer::handle(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        settleOpen(std::nullopt);
        updatePlaying();
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        const bool wasLoaded = m_loaded;
        m_loaded = false;
        updatePlaying();
        if (end->reason != MPV_END_FILE_REASON_ERROR) break;
        // The network's own reason when the recording's bytes failed, else the library's.
        const QString text = withoutApiKey(m_feed.failure().value_or(playbackErrorText(end->error)));
        if (m_opening)
            settleOpen(text);
        else if (wasLoaded) // an opening already given up has nothing more to say
            emit errorOccurred(text);
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        m_lastPosition = -1; // a seek landed: report where, however close
        break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        const bool has = property->format != MPV_FORMAT_NONE && property->data;
        switch (event.reply_userdata) {
        case TimePos: {
            if (!has) break;
            const qint64 ms = toMs(*static_cast<double *>(property->data));
            // A tenth of a second is finer than anything the sheet draws.
            if (m_lastPosition >= 0 && std::abs(ms - m_lastPosition) < 100) break;
            m_lastPosition = ms;
            emit positionChanged(ms);
            break;
        }
        case Duration:
            emit durationChanged(has ? toMs(*static_cast<double *>(property->data)) : 0);
            break;
        case Pause:
            m_paused = has && *static_cast<int *>(property->data);
            updatePlaying();
            break;
        case EofReached:
            m_atEnd = has && *static_cast<int *>(property->data);
            updatePlaying();
            break;
        case CurrentAudioOutput: {
            // The silent output that was not asked for: no device could be opened.
            const char *output = has ? *static_cast<char **>(property->data) : nullptr;
            const bool silent =
                output && qstrcmp(output, "null") == 0 && audioOutput() != QStringLiteral("null");
            if (silent && !m_silent) emit noAudioOutput();
            m_silent = silent;
            break;
        }
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::updatePlaying()
{
    const bool playing = m_loaded && !m_paused && !m_atEnd;
    if (playing == m_playing) return;
    m_playing = playing;
    emit playingChanged(playing);
}
