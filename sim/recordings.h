// Call recordings made up on the fly: a short beep, then speech-like noise (voiced syllables and
// pauses), as 8 kHz mono WAV. Nothing is stored: any byte range is computed when asked, so a
// recording of over an hour costs no memory.
#pragma once

#include <QByteArray>
#include <QtGlobal>

class SimRecording
{
public:
    // Linear 16-bit PCM, or G.711 mu-law (telephony's own compression, half the size).
    enum class Encoding { Pcm16, MuLaw };

    SimRecording(qint64 seconds, Encoding encoding, quint32 seed);

    qint64 size() const { return headerSize() + m_samples * bytesPerSample(); }
    QByteArray read(qint64 offset, qint64 length) const;
    static constexpr int kRate = 8000;

private:
    qint64 headerSize() const;
    int bytesPerSample() const { return m_encoding == Encoding::Pcm16 ? 2 : 1; }
    QByteArray header() const;
    qint16 sample(qint64 index) const;

    qint64 m_samples;
    Encoding m_encoding;
    quint32 m_seed;
    QByteArray m_header;
};

// G.711 mu-law of one linear sample.
quint8 muLaw(qint16 sample);
