/*
 * Converts a stream of linear PCM in any accepted format into 16 kHz mono signed 16-bit
 * little-endian samples. The constructor checks the format and derives the frame size and
 * resampling step. convert() puts the carried partial frame in front of new bytes, decodes each
 * sample through readSample, averages the channels to mono and linearly interpolates at the output
 * rate. Between calls it keeps m_carry, m_pos and m_prev. Input already in the target format comes
 * back as whole frames unchanged, and reset() clears the carried state for input that does not
 * continue the last call's.
 */
#include "pcmconverter.h"

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <vector>

PcmConverter::PcmConverter(const QAudioFormat &input)
    : m_in(input)
{
    const int bits = input.sampleSize();
    const bool linear = input.codec().isEmpty() || input.codec() == "audio/pcm";
    // Float is accepted only as 32-bit; integer samples may be 8, 16, 24 or 32 bits, whole bytes,
    // so bits / 8 below is exact.
    const bool sizeOk = (input.sampleType() == QAudioFormat::Float) ? bits == 32
                                                                     : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    // Rates far outside what sound devices use would make the resampler's output explode or vanish.
    const bool rateOk = input.sampleRate() >= 1000 && input.sampleRate() <= 768000;
    m_valid = linear && sizeOk && rateOk && input.channelCount() > 0 &&
              input.sampleType() != QAudioFormat::Unknown;
    if (!m_valid)
        return;
    m_sampleBytes = bits / 8;
    m_frameBytes = m_sampleBytes * input.channelCount();
    // Input frames per output sample: 48000 Hz gives 3.0, and 44100 Hz gives 2.75625.
    m_step = double(input.sampleRate()) / 16000.0;
    m_passThrough = isTargetFormat(input);
}

QAudioFormat PcmConverter::targetFormat()
{
    QAudioFormat f;
    f.setSampleRate(16000);
    f.setChannelCount(1);
    f.setSampleSize(16);
    f.setCodec("audio/pcm");
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setSampleType(QAudioFormat::SignedInt);
    return f;
}

bool PcmConverter::isTargetFormat(const QAudioFormat &f)
{
    return f.sampleRate() == 16000 && f.channelCount() == 1 && f.sampleSize() == 16 &&
           f.byteOrder() == QAudioFormat::LittleEndian && f.sampleType() == QAudioFormat::SignedInt &&
           (f.codec().isEmpty() || f.codec() == "audio/pcm");
}

bool PcmConverter::isValid() const
{
    return m_valid;
}

bool PcmConverter::isPassThrough() const
{
    return m_passThrough;
}

const QAudioFormat &PcmConverter::inputFormat() const
{
    return m_in;
}

int PcmConverter::inputBytesPerSecond() const
{
    return m_valid ? m_frameBytes * m_in.sampleRate() : 0;
}

void PcmConverter::reset()
{
    m_carry.clear();
    m_pos = 0.0;
    m_prev = 0.0;
    m_havePrev = false;
}

double PcmConverter::readSample(const uchar *p) const
{
    const bool be = m_in.byteOrder() == QAudioFormat::BigEndian;
    switch (m_in.sampleType()) {
    case QAudioFormat::Float: {
        const quint32 bits = be ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
        float v;
        std::memcpy(&v, &bits, 4);
        if (!std::isfinite(v))
            return 0.0;
        return v;
    }
    case QAudioFormat::SignedInt:
    case QAudioFormat::UnSignedInt: {
        const bool isSigned = m_in.sampleType() == QAudioFormat::SignedInt;
        quint32 u = 0;
        for (int i = 0; i < m_sampleBytes; ++i) {
            const int shift = be ? 8 * (m_sampleBytes - 1 - i) : 8 * i;
            u |= quint32(p[i]) << shift;
        }
        const int bits = 8 * m_sampleBytes;
        const double full = std::ldexp(1.0, bits - 1); // 2^(bits-1)
        qint64 v;
        // For widths under 32, flipping the sign bit and then subtracting 2^(bits-1) sign-extends:
        // 16-bit 0xFFFF becomes 0x7FFF - 0x8000 = -1, which divides to -1/32768.
        if (isSigned) {
            // sign-extend
            v = (bits == 32) ? qint64(qint32(u)) : (qint64(u) ^ (qint64(1) << (bits - 1))) - (qint64(1) << (bits - 1));
        } else {
            // Unsigned samples are offset binary: 8-bit 0 maps to -128/128 = -1.0, and 255 maps to
            // 127/128.
            v = qint64(u) - qint64(full);
        }
        return double(v) / full;
    }
    default:
        return 0.0;
    }
}

QByteArray PcmConverter::convert(const QByteArray &input)
{
    if (!m_valid)
        return QByteArray();
    // Frames never split: stereo 16-bit has 4-byte frames, so 2 carried bytes plus 10 new ones
    // give 3 frames and no carry, while 10 bytes with no carry give 2 frames and carry 2.
    QByteArray data = m_carry + input;
    const int frames = data.size() / m_frameBytes;
    m_carry = data.mid(frames * m_frameBytes);
    if (frames == 0)
        return QByteArray();
    if (m_passThrough) {
        data.truncate(frames * m_frameBytes);
        return data;
    }

    // Down-mix to mono doubles.
    std::vector<double> mono(static_cast<size_t>(frames));
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const int channels = m_in.channelCount();
    for (int f = 0; f < frames; ++f) {
        double sum = 0.0;
        for (int c = 0; c < channels; ++c)
            sum += readSample(p + f * m_frameBytes + c * m_sampleBytes);
        mono[size_t(f)] = sum / channels;
    }

    // Linear interpolation; x[-1] is the last frame of the previous call.
    auto at = [&](int i) { return i < 0 ? m_prev : mono[size_t(i)]; };
    // On the first call after construction or reset there is no earlier frame, so mono[0] stands
    // in for x[-1] and output starts exactly on it.
    if (!m_havePrev) {
        m_prev = mono[0];
        m_havePrev = true;
        m_pos = 1.0; // the first output sample is the first input frame
    }
    QByteArray out;
    // Room for frames / m_step samples plus two for rounding, at two bytes each.
    out.reserve(int((frames / m_step + 2) * 2));
    double t = m_pos - 1.0; // positions relative to mono[0]
    // Trace at step 3.0 with 10 frames on a first call: t takes 0, 3, 6 and 9, which emits 4
    // samples, and the loop stops at 12.
    while (t <= frames - 1) {
        const int i0 = int(std::floor(t));
        const double frac = t - i0;
        const double v = frac <= 0.0 ? at(i0) : at(i0) + (at(i0 + 1) - at(i0)) * frac;
        // Full scale 1.0 gives 32768, one past the int16 range, hence the clamps.
        long s = std::lround(v * 32768.0);
        if (s > 32767)
            s = 32767;
        if (s < -32768)
            s = -32768;
        const qint16 s16 = qint16(s);
        char b[2];
        qToLittleEndian<qint16>(s16, b);
        out.append(b, 2);
        t += m_step;
    }
    // Continuing the trace, m_pos becomes 12 - 9 = 3, so the next call starts at t = 2, which is
    // old frame 12 counted from the new mono[0].
    m_pos = t - (frames - 1); // relative to the new m_prev
    m_prev = mono[size_t(frames - 1)];
    return out;
}
