// A thin player over libmpv for one recording: open it, toggle, seek, and feeds of position,
// duration, playing state and errors. libmpv's own thread only wakes us and reads the recording's
// bytes through the feed; every event is read and reported on the thread that made the player.
#pragma once

#include "recording_feed.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>
#include <stdexcept>

struct mpv_handle;
struct mpv_event;
struct MpvLibrary;

// Opening failed; the text is fit to show and never holds the address.
class PlaybackError : public std::runtime_error
{
public:
    explicit PlaybackError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

class MpvPlayer : public QObject
{
    Q_OBJECT

public:
    explicit MpvPlayer(QObject *parent = nullptr);
    ~MpvPlayer() override;

    // Seams: the audio output every new player uses ("" = the library's default; tests use "null"),
    // and how long opening may take before it is given up.
    static QString &audioOutput();
    static std::chrono::milliseconds &openTimeout();

    // Loads the recording and starts playing; resumes once it is loaded, or fails with a
    // PlaybackError (also when the player is disposed meanwhile or the time-out passes).
    QCoro::Task<> open(RecordingSource source);
    // Pauses when playing, plays when paused; at the end it plays again from the start.
    void toggle();
    // Moves to `ms` from the start.
    void seek(qint64 ms);
    // Stops and releases the library's player; no feed reports afterwards. Also done on destruction.
    void dispose();
    bool isDisposed() const { return m_mpv == nullptr; }

signals:
    void positionChanged(qint64 ms);
    void durationChanged(qint64 ms);
    void playingChanged(bool playing);
    void errorOccurred(const QString &text);
    // No sound device could be opened: the recording plays on without sound.
    void noAudioOutput();
    // Opening ended, loaded or not (internal to open()).
    void openSettled();

private:
    Q_INVOKABLE void drainEvents();
    void handle(const mpv_event &event);
    void settleOpen(std::optional<QString> failure);
    void updatePlaying();
    void command(std::initializer_list<const char *> args);

    const MpvLibrary *m_lib = nullptr;
    RecordingFeed m_feed;
    mpv_handle *m_mpv = nullptr;
    bool m_opening = false;
    std::optional<QString> m_openFailure;
    QTimer m_openTimer;
    bool m_loaded = false;
    bool m_paused = false;
    bool m_atEnd = false;
    bool m_playing = false;
    bool m_silent = false;
    qint64 m_lastPosition = -1;
};

// The agent-facing text of one of the library's error codes.
QString playbackErrorText(int mpvError);
