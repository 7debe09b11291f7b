#pragma once

// Helpers of the capture tests: tones, playback into the private PulseAudio's sinks, tone detection.

#include "pulsetestkit.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <memory>
#include <vector>

namespace audiotest {

// Signed 16-bit little-endian sine, the same on every channel.
inline QByteArray tone(double hz, double seconds, int rate, int channels, double amplitude)
{
    const int frames = int(seconds * rate);
    QByteArray out(frames * channels * 2, Qt::Uninitialized);
    char *p = out.data();
    for (int i = 0; i < frames; ++i) {
        const auto s = qint16(std::lround(amplitude * 32767.0 * std::sin(2 * M_PI * hz * i / rate)));
        for (int c = 0; c < channels; ++c, p += 2)
            qToLittleEndian<qint16>(s, p);
    }
    return out;
}

// Plays raw PCM into a sink with pacat, once pacat has its stream (see pulsetest::startPlayer); playback
// ends by itself, the destructor ends it early.
class Player
{
public:
    Player(const QString &sink, const QByteArray &pcm, int rate, int channels)
    {
        m_proc = std::make_unique<QProcess>();
        pulsetest::startPlayer(*m_proc, "pacat",
                               {"--playback", "-d", sink, "--raw", "--format=s16le", QString("--rate=%1").arg(rate),
                                QString("--channels=%1").arg(channels), "--latency-msec=20"},
                               pcm);
    }
    ~Player()
    {
        if (m_proc->state() != QProcess::NotRunning) {
            m_proc->kill();
            m_proc->waitForFinished(2000);
        }
    }
    bool started() const { return m_proc->state() != QProcess::NotRunning || m_proc->exitCode() == 0; }

private:
    std::unique_ptr<QProcess> m_proc;
};

// Power of one frequency in 16 kHz mono s16 PCM (Goertzel), normalised by length.
inline double tonePower(const QByteArray &pcm, double hz, int rate = 16000)
{
    const int n = pcm.size() / 2;
    if (n == 0)
        return 0;
    const double k = 2 * std::cos(2 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double x = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        const double s0 = x + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / (double(n) * n);
}

// The PCM of a WAV written by the recordings; headerOk tells whether its 44-byte header is the one a
// 16 kHz mono 16-bit recording of exactly this length must have.
inline QByteArray wavData(const QString &path, bool *headerOk)
{
    QFile f(path);
    *headerOk = false;
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray wav = f.readAll();
    if (wav.size() < 44)
        return QByteArray();
    const auto *p = reinterpret_cast<const uchar *>(wav.constData());
    const quint32 dataSize = qFromLittleEndian<quint32>(p + 40);
    *headerOk = wav.left(4) == "RIFF" && wav.mid(8, 4) == "WAVE" && wav.mid(36, 4) == "data" &&
                qFromLittleEndian<quint32>(p + 4) == dataSize + 36 && qFromLittleEndian<quint32>(p + 24) == 16000 &&
                qFromLittleEndian<quint16>(p + 22) == 1 && qFromLittleEndian<quint16>(p + 34) == 16 &&
                dataSize == quint32(wav.size() - 44);
    return wav.mid(44);
}

} // namespace audiotest
