/*
 * Plays one recording for a dialog: the player's signals are copied into members, and a single
 * changed signal tells the page to read them again. showAudioPlayer makes the sheet without a
 * parent, starts it, waits for the dialog to end and then releases it. Opening is a coroutine that
 * may still be suspended at that moment, so deletion can be left to its end. Once closed, the
 * sheet ignores its controls.
 */
#include "audio_player_sheet.h"

#include "api_key_text.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

AudioPlayerSheet::AudioPlayerSheet(QString title, QObject *parent)
    : QObject(parent), m_title(std::move(title)), m_player(new MpvPlayer(this))
{
    // A sheet without a parent could otherwise be claimed and deleted by the QML engine, while
    // release also schedules its deletion.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    m_feeds.append(connect(m_player, &MpvPlayer::positionChanged, this, [this](qint64 ms) {
        m_positionMs = ms;
        emit changed();
    }));
    m_feeds.append(connect(m_player, &MpvPlayer::durationChanged, this, [this](qint64 ms) {
        m_durationMs = ms;
        if (ms > 0) m_ready = true;
        emit changed();
    }));
    m_feeds.append(connect(m_player, &MpvPlayer::playingChanged, this, [this](bool playing) {
        m_playing = playing;
        // A stream that never tells its length still gets its controls once it plays.
        if (playing) m_ready = true;
        emit changed();
    }));
    m_feeds.append(connect(m_player, &MpvPlayer::noAudioOutput, this, [this] {
        m_notice = QStringLiteral(
            "Nenhuma saída de áudio disponível: conecte um fone ou alto-falante (ou confira o "
            "som do computador) e abra a gravação de novo. A transcrição funciona mesmo assim.");
        emit changed();
    }));
    m_feeds.append(connect(m_player, &MpvPlayer::errorOccurred, this, [this](const QString &text) {
        m_error = withoutApiKey(text);
        emit changed();
    }));
}

AudioPlayerSheet::~AudioPlayerSheet()
{
    // The player is a child, deleted only in the QObject base destructor when this class's members
    // are already gone, so its signals must be cut here.
    close();
}

void AudioPlayerSheet::start(RecordingSource source)
{
    open(std::move(source));
}

QCoro::Task<> AudioPlayerSheet::open(RecordingSource source)
{
    QPointer self(this);
    m_opening = true;
    try {
        co_await m_player->open(std::move(source));
    } catch (const std::exception &e) {
        if (self && !m_closed) {
            m_error = withoutApiKey(QStringLiteral("Não consegui abrir: ") + QString::fromUtf8(e.what()));
            emit changed();
        }
    }
    // The sheet may have been destroyed during the wait, so no member is read before this check.
    if (!self) co_return;
    m_opening = false;
    if (m_releaseWhenOpened) deleteLater();
}

void AudioPlayerSheet::close()
{
    if (m_closed) return;
    m_closed = true;
    for (const QMetaObject::Connection &feed : m_feeds)
        disconnect(feed);
    m_feeds.clear();
    m_player->dispose();
}

void AudioPlayerSheet::release()
{
    close();
    // The suspended open still uses the player, a child of this sheet; open calls deleteLater
    // itself once it resumes.
    if (m_opening)
        m_releaseWhenOpened = true;
    else
        deleteLater();
}

double AudioPlayerSheet::sliderMax() const
{
    // An unknown length gives a range of 0 to 1 rather than an empty one; a position of 5000 ms is
    // then shown clamped to 1.
    return m_durationMs > 0 ? double(m_durationMs) : 1.0;
}

double AudioPlayerSheet::sliderValue() const
{
    // While a drag lasts its value wins over the playing position, which keeps advancing
    // underneath.
    const double value = m_dragValue.value_or(double(m_positionMs));
    return std::clamp(value, 0.0, sliderMax());
}

void AudioPlayerSheet::toggle()
{
    if (!m_closed) m_player->toggle();
}

void AudioPlayerSheet::seekClamped(qint64 ms)
{
    if (m_closed) return;
    // Without a known length only the start bounds the jump.
    const qint64 bounded =
        m_durationMs > 0 ? std::clamp<qint64>(ms, 0, m_durationMs) : std::max<qint64>(ms, 0);
    m_player->seek(bounded);
}

void AudioPlayerSheet::back()
{
    seekClamped(m_positionMs - kJumpMs);
}

void AudioPlayerSheet::forward()
{
    seekClamped(m_positionMs + kJumpMs);
}

void AudioPlayerSheet::drag(double ms)
{
    if (m_closed) return;
    m_dragValue = ms;
    emit changed();
}

// NaN or infinity seeks to the start. Other values are bounded before the cast, because converting
// a double outside the range of qint64 is undefined.
void AudioPlayerSheet::endDrag(double ms)
{
    if (m_closed) return;
    // The slider's value comes from the page: anything a double holds.
    seekClamped(std::isfinite(ms) ? qint64(std::clamp(ms, 0.0, 1e15)) : 0);
    m_dragValue.reset();
    emit changed();
}

QString AudioPlayerSheet::fmt(qint64 ms)
{
    // Partial seconds are dropped and negatives count as zero: 65999 ms gives 01:05, and 3725000
    // ms gives 1:02:05.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const QString minutesSeconds =
        QStringLiteral("%1:%2").arg(total / 60 % 60, 2, 10, QChar(u'0')).arg(total % 60, 2, 10, QChar(u'0'));
    return total >= 3600 ? QString::number(total / 3600) + u':' + minutesSeconds : minutesSeconds;
}

QCoro::Task<> showAudioPlayer(ScreenDialogs dialogs, RecordingSource source, QString title)
{
    auto *sheet = new AudioPlayerSheet(std::move(title));
    sheet->start(std::move(source));
    QVariantMap params{{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(sheet)}};
    const QString kind = QStringLiteral("audioPlayer");
    co_await dialogs.ask(kind, std::move(params));
    sheet->release();
}
