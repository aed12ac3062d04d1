/*
 * Synthesizes a mono WAV file on demand, as 16-bit PCM or mu-law, without holding its audio in
 * memory. The constructor fixes the length and builds the header once; read() then copies header
 * bytes and computes each audio byte from its position through sample(), and muLaw() for the
 * compressed form. Sound depends only on seed and sample index, so overlapping or repeated reads
 * agree byte for byte.
 */
#include "recordings.h"

#include <QtEndian>
#include <cmath>

namespace {

quint32 mix(quint32 x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

quint8 muLaw(qint16 sample)
{
    constexpr int bias = 0x84;
    constexpr int clip = 32635;
    int value = sample;
    const int sign = value < 0 ? 0x80 : 0;
    if (sign) value = -value;
    // Clipping first keeps the biased value within 15 bits (32635 + 132 = 32767). The bias also
    // sets bit 7 or higher, so the search below finds a leading bit even for silence. Sample 1000
    // becomes 1132: exponent 3, mantissa 1, inverted to 0xCE.
    value = std::min(value, clip) + bias;
    int exponent = 7;
    for (int mask = 0x4000; !(value & mask) && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (value >> (exponent + 3)) & 0x0F;
    return quint8(~(sign | (exponent << 4) | mantissa));
}

// Zero or negative seconds still give one second of audio.
SimRecording::SimRecording(qint64 seconds, Encoding encoding, quint32 seed)
    : m_samples(std::max<qint64>(1, seconds) * kRate), m_encoding(encoding), m_seed(seed)
{
    m_header = header();
}

qint64 SimRecording::headerSize() const
{
    // RIFF + fmt (16 for PCM, 18 with the extra size for mu-law) + fact for mu-law + data header
    return m_encoding == Encoding::Pcm16 ? 44 : 58;
}

QByteArray SimRecording::header() const
{
    const bool pcm = m_encoding == Encoding::Pcm16;
    const quint32 dataBytes = quint32(m_samples * bytesPerSample());
    QByteArray out;
    out.append("RIFF");
    // The RIFF size leaves out its own tag and size field, hence the 8. headerSize() must match
    // the bytes appended here.
    put32(out, quint32(headerSize() - 8 + dataBytes));
    out.append("WAVEfmt ");
    put32(out, pcm ? 16 : 18);
    put16(out, pcm ? 1 : 7);
    put16(out, 1);
    put32(out, kRate);
    put32(out, quint32(kRate * bytesPerSample()));
    put16(out, quint16(bytesPerSample()));
    put16(out, quint16(bytesPerSample() * 8));
    if (!pcm) {
        put16(out, 0);
        out.append("fact");
        put32(out, 4);
        put32(out, quint32(m_samples));
    }
    out.append("data");
    put32(out, dataBytes);
    return out;
}

qint16 SimRecording::sample(qint64 index) const
{
    const double t = double(index) / kRate;
    if (t < 0.4) // the recorder's beep
        return qint16(6000 * std::sin(2 * M_PI * 880 * t));
    // Words of about half a second, some of them silent; syllables at 4 Hz inside a word.
    const qint64 word = qint64(t * 2);
    const bool speaking = mix(m_seed ^ quint32(word)) % 4 != 0;
    if (!speaking) return qint16(int(mix(m_seed + quint32(index)) % 200) - 100);
    // The envelope falls to zero at every half-second boundary, so a change of pitch or a silent
    // word makes no click.
    const double envelope = 0.5 * (1 - std::cos(2 * M_PI * 4 * t));
    const double pitch = 110 + (mix(m_seed * 31 + quint32(word)) % 90);
    const double voiced = std::sin(2 * M_PI * pitch * t) + 0.5 * std::sin(2 * M_PI * 2 * pitch * t) +
                          0.25 * std::sin(2 * M_PI * 3 * pitch * t);
    const double noise = (double(mix(m_seed ^ quint32(index * 2654435761u)) % 2001) - 1000.0) / 1000.0;
    return qint16(envelope * (5000 * voiced + 1500 * noise));
}

QByteArray SimRecording::read(qint64 offset, qint64 length) const
{
    QByteArray out;
    const qint64 end = std::min(size(), offset + length);
    if (offset >= end) return out;
    out.reserve(end - offset);
    qint64 pos = offset;
    for (; pos < end && pos < m_header.size(); ++pos)
        out.append(m_header.at(pos));
    const int width = bytesPerSample();
    while (pos < end) {
        const qint64 index = (pos - m_header.size()) / width;
        const qint16 value = sample(index);
        if (width == 1) {
            out.append(char(muLaw(value)));
        } else {
            // A read may start mid-sample: position 47 after a 44-byte header is the high byte of
            // sample 1.
            const int part = int((pos - m_header.size()) % width);
            out.append(char(part == 0 ? (value & 0xFF) : ((value >> 8) & 0xFF)));
        }
        ++pos;
    }
    return out;
}
