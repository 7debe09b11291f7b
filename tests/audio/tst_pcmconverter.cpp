// Conversion of a capture device's nearest format to 16 kHz mono s16.

#include "pcmconverter.h"

#include <QTest>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// Builds a PCM audio format from the given rate, channels, bit size, sample type and byte order.
QAudioFormat fmt(int rate, int channels, int bits, QAudioFormat::SampleType type,
                 QAudioFormat::Endian order = QAudioFormat::LittleEndian)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    f.setSampleSize(bits);
    f.setSampleType(type);
    f.setByteOrder(order);
    f.setCodec("audio/pcm");
    return f;
}

// One sample of value v in [-1, 1) in the given format.
QByteArray encode(const QAudioFormat &f, double v)
{
    // The sample's bytes. Floats copy their 4-byte bit pattern into u; integers are scaled by full
    // = 2^(bits−1).
    const int bytes = f.sampleSize() / 8;
    QByteArray out(bytes, '\0');
    quint32 u = 0;
    if (f.sampleType() == QAudioFormat::Float) {
        const float x = float(v);
        std::memcpy(&u, &x, 4);
    } else {
        // For 16-bit, full is 32768: v = 0.5 gives 16384, and v = 1.0 would give 32768, which is
        // clamped to 32767.
        const double full = std::ldexp(1.0, f.sampleSize() - 1);
        qint64 s = qint64(std::lround(v * full));
        if (s >= qint64(full))
            s = qint64(full) - 1;
        // Unsigned samples are shifted up by full, so for 8-bit, 0.0 becomes 128.
        if (f.sampleType() == QAudioFormat::UnSignedInt)
            s += qint64(full);
        u = quint32(s);
    }
    for (int i = 0; i < bytes; ++i) {
        // Writes the low byte first for little-endian and last for big-endian. The lower sizeof
        // bytes of u are all that is used.
        const int shift = f.byteOrder() == QAudioFormat::BigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        out[i] = char((u >> shift) & 0xff);
    }
    return out;
}

// `seconds` of a sine of `hz` at amplitude 0.5, the same on every channel.
QByteArray sine(const QAudioFormat &f, double hz, double seconds)
{
    QByteArray out;
    // frames = rate × seconds, e.g. 48000 frames for one second at 48 kHz. Each frame repeats the
    // value once per channel.
    const int frames = int(f.sampleRate() * seconds);
    for (int i = 0; i < frames; ++i) {
        const double v = 0.5 * std::sin(2 * M_PI * hz * i / f.sampleRate());
        for (int c = 0; c < f.channelCount(); ++c)
            out += encode(f, v);
    }
    return out;
}

// Reads output sample i as 16-bit little-endian, at byte offset 2·i.
qint16 sampleAt(const QByteArray &pcm, int i)
{
    return qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
}

} // namespace

class TestPcmConverter : public QObject
{
    Q_OBJECT
private slots:
    void targetFormatPassesThrough()
    {
        PcmConverter c(PcmConverter::targetFormat());
        QVERIFY(c.isPassThrough());
        // In pass-through, output is whole 16-bit samples only: 3 bytes in give 2 bytes out, and
        // the third is held.
        QCOMPARE(c.convert(QByteArray("\x01\x02\x03", 3)), QByteArray("\x01\x02", 2));
        // The odd byte waits for its partner.
        QCOMPARE(c.convert(QByteArray("\x04", 1)), QByteArray("\x03\x04", 2));
        // A lone byte with nothing held yields no output until its partner comes.
        QCOMPARE(c.convert(QByteArray("\x05", 1)), QByteArray());
    }

    void convertsToSixteenKilohertzMono_data()
    {
        QTest::addColumn<QAudioFormat>("format");
        QTest::newRow("48k stereo float") << fmt(48000, 2, 32, QAudioFormat::Float);
        QTest::newRow("44.1k stereo s16") << fmt(44100, 2, 16, QAudioFormat::SignedInt);
        QTest::newRow("8k mono u8") << fmt(8000, 1, 8, QAudioFormat::UnSignedInt);
        QTest::newRow("16k mono s16 big-endian") << fmt(16000, 1, 16, QAudioFormat::SignedInt, QAudioFormat::BigEndian);
        // Covers formats that need channel mixing, resampling, sample-size change or byte
        // swapping, including 6 channels and 24-bit samples.
        QTest::newRow("32k 6ch s32") << fmt(32000, 6, 32, QAudioFormat::SignedInt);
        QTest::newRow("22.05k mono s24") << fmt(22050, 1, 24, QAudioFormat::SignedInt);
    }

    void convertsToSixteenKilohertzMono()
    {
        QFETCH(QAudioFormat, format);
        PcmConverter c(format);
        QVERIFY(c.isValid());
        QVERIFY(!c.isPassThrough());
        const QByteArray in = sine(format, 440.0, 1.0);
        // Fed in awkward pieces (7 bytes) to cross frame boundaries.
        QByteArray out;
        for (int i = 0; i < in.size(); i += 7)
            out += c.convert(in.mid(i, 7));
        QCOMPARE(out.size() % 2, 0);
        const int n = out.size() / 2;
        // One second of input must give 16000 samples, within ±2 for resampling at the edges.
        QVERIFY2(std::abs(n - 16000) <= 2, qPrintable(QString::number(n)));
        // Same tone at 16 kHz: compare to the expected sine (tolerant of 8-bit and interpolation error).
        double err = 0, ref = 0;
        for (int i = 0; i < n - 1; ++i) {
            const double want = 0.5 * std::sin(2 * M_PI * 440.0 * i / 16000.0) * 32768.0;
            err += std::pow(sampleAt(out, i) - want, 2);
            ref += want * want;
        }
        // Normalized squared error below 1%. The last sample is left out of the sum, since its
        // value may depend on input that never came.
        QVERIFY2(err / ref < 0.01, qPrintable(QString::number(err / ref)));
    }

    void clipsAndRejectsGarbage()
    {
        const QAudioFormat f = fmt(16000, 1, 32, QAudioFormat::Float);
        PcmConverter c(f);
        // 4.0 and −4.0 lie outside [−1, 1) and must clip to the s16 limits. The NaN must become
        // silence.
        QByteArray in = encode(f, 4.0) + encode(f, -4.0);
        const float nan = std::nanf("");
        QByteArray nanBytes(4, '\0');
        std::memcpy(nanBytes.data(), &nan, 4);
        in += nanBytes;
        const QByteArray out = c.convert(in);
        // Three float samples in, three s16 samples out: 6 bytes.
        QCOMPARE(out.size(), 6);
        QCOMPARE(sampleAt(out, 0), qint16(32767));
        QCOMPARE(sampleAt(out, 1), qint16(-32768));
        QCOMPARE(sampleAt(out, 2), qint16(0));
    }

    void unreadableFormatsAreInvalid()
    {
        // Covers a 12-bit sample size, zero channels, a 1 Hz rate and a non-PCM codec, each of
        // which must make the converter invalid.
        QAudioFormat f = fmt(16000, 1, 12, QAudioFormat::SignedInt);
        QVERIFY(!PcmConverter(f).isValid());
        f = fmt(16000, 0, 16, QAudioFormat::SignedInt);
        QVERIFY(!PcmConverter(f).isValid());
        f = fmt(1, 1, 16, QAudioFormat::SignedInt); // a device reporting nonsense
        QVERIFY(!PcmConverter(f).isValid());
        f = fmt(16000, 1, 16, QAudioFormat::SignedInt);
        f.setCodec("audio/mpeg");
        QVERIFY(!PcmConverter(f).isValid());
        // An invalid converter returns nothing rather than guessing at the input.
        QCOMPARE(PcmConverter(f).convert(QByteArray(100, 'x')), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestPcmConverter)
#include "tst_pcmconverter.moc"
