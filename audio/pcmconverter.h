#pragma once

#include <QAudioFormat>
#include <QByteArray>

// Turns PCM of any linear format a capture device offers into the program's format: 16 kHz, mono,
// signed 16-bit little-endian. Works on a stream: a frame split between two reads is completed by the
// next one, and the resampler keeps its position across calls.
class PcmConverter
{
public:
    explicit PcmConverter(const QAudioFormat &input = targetFormat());

    static QAudioFormat targetFormat();
    static bool isTargetFormat(const QAudioFormat &format);

    // False for formats it cannot read (compressed codecs, odd sample sizes, no channels).
    bool isValid() const;
    bool isPassThrough() const;
    const QAudioFormat &inputFormat() const;
    // Bytes of input per second (0 when invalid).
    int inputBytesPerSecond() const;

    // Converts the bytes read so far; returns whole output samples only (possibly none).
    QByteArray convert(const QByteArray &input);
    void reset();

private:
    double readSample(const uchar *p) const; // one channel's sample scaled to [-1, 1]

    QAudioFormat m_in;
    bool m_valid = false;
    bool m_passThrough = false;
    int m_sampleBytes = 0;
    int m_frameBytes = 0;
    QByteArray m_carry;      // bytes of an incomplete input frame
    double m_step = 1.0;     // input frames per output sample
    double m_pos = 0.0;      // position of the next output sample, in input frames after m_prev
    double m_prev = 0.0;     // the last input frame of the previous call (mono)
    bool m_havePrev = false;
};
