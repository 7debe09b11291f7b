// The Qt audio back end's chunk handling, fed through a device the test controls.

#include "media.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>

namespace {

// A FIFO device: what the test writes is read back in order, and each write signals readyRead.
class FifoDevice : public QIODevice
{
public:
    // Opening in the constructor lets the test write at once; being sequential, Media can only
    // learn of new bytes through readyRead and bytesAvailable.
    FifoDevice() { open(QIODevice::ReadWrite); }
    bool isSequential() const override { return true; }
    // Adds the base class's count, so bytes QIODevice has already pulled into its own buffer still
    // count as available.
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }

protected:
    // Hands out at most maxSize bytes from the front and drops them, so a short buffer gives a
    // short read and an empty one gives 0.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_data.size());
        std::memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, int(n));
        return n;
    }
    // readyRead is emitted from inside write, after the bytes are stored, so a reader reacting to
    // it finds them already there.
    qint64 writeData(const char *data, qint64 size) override
    {
        m_data.append(data, int(size));
        emit readyRead();
        return size;
    }

private:
    QByteArray m_data;
};

// Repeats value as 16-bit little-endian samples; 160 samples give 320 bytes.
QByteArray constantPcm(int samples, qint16 value)
{
    QByteArray out(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(value, out.data() + 2 * i);
    return out;
}

} // namespace

class TestMedia : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase()
    {
        // The recordings folder is derived from XDG_DATA_HOME, so pointing it at a temporary
        // folder keeps anything Media writes out of the user's data.
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
    }

    // A single byte is not a whole 16-bit sample, so nothing may be emitted for it; once the other
    // 319 bytes arrive, exactly one 320-byte chunk must come out, the first byte in place.
    void oneByteReadsNeitherCrashNorLoseAudio()
    {
        Media m(false);
        FifoDevice dev;
        m.startOnDevice(&dev, PcmConverter::targetFormat());
        QSignalSpy data(&m, &MediaBase::media_data);
        QSignalSpy voice(&m, &MediaBase::audioInputStateChanged);
        const QByteArray pcm = constantPcm(160, 3000);
        dev.write(pcm.left(1));
        QCoreApplication::processEvents(); // the read is queued
        QCOMPARE(data.count(), 0);
        QCOMPARE(voice.count(), 0);
        dev.write(pcm.mid(1));
        QTRY_COMPARE(data.count(), 1);
        QCOMPARE(data.at(0).at(0).toByteArray(), pcm);
        // 3000 is above the 1200 voice threshold, so exactly one voice-state change; the whole
        // chunk also waits as pending PCM for the raw file.
        QCOMPARE(voice.count(), 1);
        QCOMPARE(m.pendingPcmBytes(), qint64(pcm.size()));
    }

    // 5000 samples are 10000 bytes and the single write gives one readyRead, so one 4096-byte read
    // happens and 5904 bytes stay in the device.
    void oneReadTakesAtMost4096Bytes()
    {
        Media m(false);
        FifoDevice dev;
        m.startOnDevice(&dev, PcmConverter::targetFormat());
        QSignalSpy data(&m, &MediaBase::media_data);
        dev.write(constantPcm(5000, 10));
        QTRY_COMPARE(data.count(), 1);
        QCOMPARE(data.at(0).at(0).toByteArray().size(), 4096);
        QCOMPARE(dev.bytesAvailable(), qint64(10000 - 4096));
    }

    // 1920 interleaved stereo samples are 960 frames, 20 ms at 48 kHz; at 16 kHz mono that is 320
    // samples or 640 bytes, and a constant input must stay 4000 at byte offset 100.
    void nearestFormatIsConvertedTo16kMono()
    {
        Media m(false);
        FifoDevice dev;
        QAudioFormat f;
        f.setSampleRate(48000);
        f.setChannelCount(2);
        f.setSampleSize(16);
        f.setSampleType(QAudioFormat::SignedInt);
        f.setByteOrder(QAudioFormat::LittleEndian);
        f.setCodec("audio/pcm");
        m.startOnDevice(&dev, f);
        QSignalSpy data(&m, &MediaBase::media_data);
        // 20 ms at 48 kHz stereo: 3840 bytes -> 320 samples at 16 kHz mono.
        dev.write(constantPcm(1920, 4000));
        QTRY_COMPARE(data.count(), 1);
        const QByteArray out = data.at(0).at(0).toByteArray();
        QCOMPARE(out.size(), 640);
        QCOMPARE(qFromLittleEndian<qint16>(out.constData() + 100), qint16(4000));
    }

    // While muted the device is still drained, yet nothing is emitted, signalled or kept; after
    // unmuting chunks flow again.
    void mutedChunksAreDropped()
    {
        Media m(false);
        FifoDevice dev;
        m.startOnDevice(&dev, PcmConverter::targetFormat());
        QSignalSpy data(&m, &MediaBase::media_data);
        QSignalSpy voice(&m, &MediaBase::audioInputStateChanged);
        m.setMute(true);
        dev.write(constantPcm(320, 9000));
        QTRY_COMPARE(dev.bytesAvailable(), qint64(0));
        QCOMPARE(data.count(), 0);
        QCOMPARE(voice.count(), 0);
        QCOMPARE(m.pendingPcmBytes(), qint64(0));
        m.setMute(false);
        dev.write(constantPcm(320, 9000));
        QTRY_COMPARE(data.count(), 1);
    }

    // The write queues a read before stop; once stopped, running that queued read must emit
    // nothing.
    void readQueuedBeforeStopIsIgnored()
    {
        Media m(false);
        FifoDevice dev;
        m.startOnDevice(&dev, PcmConverter::targetFormat());
        QSignalSpy data(&m, &MediaBase::media_data);
        dev.write(constantPcm(320, 1));
        QCOMPARE(m.stop(), 0);
        QVERIFY(!m.isStarted());
        QCoreApplication::processEvents();
        QCOMPARE(data.count(), 0);
    }

    // On a Media that was never started, setMute logs a warning but still stores the flag.
    void setMuteBeforeStartWarnsAndKeepsTheFlag()
    {
        Media m(false);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Media::setMute, but m_bStarted == false, muted=true"));
        m.setMute(true);
        QVERIFY(m.isMuted());
    }
};

QTEST_GUILESS_MAIN(TestMedia)
#include "tst_media.moc"
