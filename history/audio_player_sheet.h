// The sheet that plays one call recording: title, position slider with elapsed and total time,
// play/pause and 10-second jumps. Drawn by AudioPlayerSheetView.qml for an "audioPlayer" request.
#pragma once

#include "mpv_player.h"
#include "screen.h"

#include <QObject>
#include <QQmlEngine>
#include <optional>

class AudioPlayerSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showAudioPlayer")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool hasDuration READ hasDuration NOTIFY changed)
    Q_PROPERTY(double sliderMax READ sliderMax NOTIFY changed)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)

public:
    static constexpr qint64 kJumpMs = 10000;

    explicit AudioPlayerSheet(QString title, QObject *parent = nullptr);
    ~AudioPlayerSheet() override;

    // Starts opening the recording (which plays it once loaded).
    void start(RecordingSource source);
    // Cancels the feeds and disposes of the player; nothing reported afterwards changes the sheet.
    void close();
    bool isClosed() const { return m_closed; }
    // Deleted now, or once the opening step has ended.
    void release();

    QString title() const { return m_title; }
    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    // What the agent should know while the controls stay (no sound device); empty otherwise.
    QString notice() const { return m_notice; }
    bool playing() const { return m_playing; }
    bool hasDuration() const { return m_durationMs > 0; }
    qint64 positionMs() const { return m_positionMs; }
    qint64 durationMs() const { return m_durationMs; }
    std::optional<double> dragValue() const { return m_dragValue; }
    double sliderMax() const;
    double sliderValue() const;
    QString positionText() const { return fmt(m_positionMs); }
    QString durationText() const { return fmt(m_durationMs); }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();
    // The knob moves with the agent's hand only; the seek happens when the drag ends.
    Q_INVOKABLE void drag(double ms);
    Q_INVOKABLE void endDrag(double ms);

    // "MM:SS", and "H:MM:SS" from an hour on.
    static QString fmt(qint64 ms);

    MpvPlayer *player() const { return m_player; }

signals:
    void changed();

private:
    QCoro::Task<> open(RecordingSource source);
    void seekClamped(qint64 ms);

    QString m_title;
    MpvPlayer *m_player;
    QList<QMetaObject::Connection> m_feeds;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    bool m_playing = false;
    bool m_ready = false;
    QString m_error;
    QString m_notice;
    std::optional<double> m_dragValue;
    bool m_closed = false;
    bool m_opening = false;
    bool m_releaseWhenOpened = false;
};

// Opens the player sheet for the recording over the screen's dialogs and resumes when the agent
// closes it by any means; the player is gone by then.
QCoro::Task<> showAudioPlayer(ScreenDialogs dialogs, RecordingSource source, QString title);
