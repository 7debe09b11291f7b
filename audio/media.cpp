/*
 * Captures from the default input device and hands each chunk, converted to 16 kHz mono 16-bit
 * PCM, to MediaBase's signal, voice test and raw recording. The constructor settles the capture
 * format and builds the converter. start opens the device and connects readyRead. slot_readyRead
 * reads, converts and forwards chunks unless muted. stop clears the device pointer, so a
 * notification still queued does nothing. startOnDevice feeds the same path from a caller's
 * device.
 */
#include "media.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDebug>

#include <atomic>

// The level is pasted onto "q", so Info gives qInfo. Each line starts with the object's address.
#define MD_LOG(level) q##level().noquote().nospace() << "obj=" << static_cast<QObject *>(this)

namespace {
// Chunks read by every Media object of the process, for the periodic log line.
std::atomic<qint64> g_mediaChunkCount{0};
} // namespace

Media::Media(bool mute)
    : MediaBase(mute)
{
    m_format = PcmConverter::targetFormat();
    const QAudioDeviceInfo info = QAudioDeviceInfo::defaultInputDevice();
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    MD_LOG(Info) << ", QAudioDeviceInfo::defaultInputDevice, name:" << info.deviceName()
                 << ", supportedCodecs:" << info.supportedCodecs().join(",");
    MD_LOG(Info) << ", QAudioDeviceInfo::availableDevices, list:" << devices.size();
    for (int i = 0; i < devices.size(); ++i) {
        const QAudioDeviceInfo &d = devices.at(i);
        MD_LOG(Info) << ", Available device[" << i << "]:";
        qInfo() << "  Name:" << d.deviceName();
        qInfo() << "  Supported codecs:" << d.supportedCodecs();
        qInfo() << "  Supported sample rates:" << d.supportedSampleRates();
        qInfo() << "  Supported channel counts:" << d.supportedChannelCounts();
        qInfo() << "  Supported sample sizes:" << d.supportedSampleSizes();
        qInfo() << "  Supported byte orders:" << d.supportedByteOrders();
        qInfo() << "  Supported sample types:" << d.supportedSampleTypes();
    }
    // With no default device, the check is skipped and the target format is kept.
    if (!info.isNull() && !info.isFormatSupported(m_format)) {
        MD_LOG(Warning) << ", Default format not supported, trying to use the nearest.";
        m_format = info.nearestFormat(m_format);
    }
    // Built only once the format is final. A converter that is not valid makes start() fail.
    m_converter = PcmConverter(m_format);
    if (!m_converter.isPassThrough())
        MD_LOG(Info) << ", capture format " << m_format.sampleRate() << " Hz, " << m_format.channelCount()
                     << " ch, " << m_format.sampleSize() << " bit, type " << int(m_format.sampleType())
                     << (m_converter.isValid() ? ", converted to 16 kHz mono s16" : ", cannot be converted");
    // Parented to this object, so it is deleted with it.
    m_audioInput = new QAudioInput(info, m_format, this);
}

Media::~Media() = default;

const QAudioFormat &Media::captureFormat() const
{
    return m_format;
}

// The ids are ignored, and it always reports success.
int Media::setDevices(std::string, std::string)
{
    return 0;
}

int Media::start(InputSoundSource, std::string, std::string)
{
    if (!m_converter.isValid()) {
        MD_LOG(Critical) << ", Media::start failed, the input format cannot be converted to 16 kHz mono PCM";
        m_bStarted = false;
        return kStartFailed;
    }
    m_converter.reset();
    QIODevice *device = m_audioInput->start();
    if (!device || m_audioInput->error() != QAudio::NoError) {
        MD_LOG(Critical) << ", Media::start failed, error:" << int(m_audioInput->error());
        m_audioInput->stop();
        m_audioDevice = nullptr;
        m_bStarted = false;
        return kStartFailed;
    }
    m_audioDevice = device;
    // UniqueConnection prevents a second start from connecting the slot twice. Queued delivery
    // runs the slot from the event loop.
    connect(m_audioDevice, &QIODevice::readyRead, this, &Media::slot_readyRead,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    m_bStarted = true;
    return 0;
}

void Media::startOnDevice(QIODevice *device, const QAudioFormat &format)
{
    m_format = format;
    // Unlike start(), this does not check the converter's validity.
    m_converter = PcmConverter(format);
    m_audioDevice = device;
    connect(m_audioDevice, &QIODevice::readyRead, this, &Media::slot_readyRead,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    m_bStarted = true;
}

int Media::stop()
{
    MD_LOG(Info) << ", Media::stop, m_bStarted=" << m_bStarted;
    if (m_bStarted) {
        // The audio input is stopped only when started. The device pointer is cleared in every
        // case, which is what slot_readyRead checks.
        m_audioInput->stop();
        m_bStarted = false;
    }
    m_audioDevice = nullptr;
    MD_LOG(Info) << ", Media::stop finished";
    return 0;
}

void Media::setMute(bool muted)
{
    if (!m_bStarted) {
        MD_LOG(Warning) << ", Media::setMute, but m_bStarted == false, muted=" << muted;
    } else if (muted) {
        // The flag below is also stored when not started, so chunks are still dropped after a
        // later start.
        m_audioInput->suspend();
        MD_LOG(Info) << ", Microphone muted.";
    } else {
        m_audioInput->resume();
        MD_LOG(Info) << ", Microphone unmuted.";
    }
    m_bMuted = muted;
}

void Media::slot_readyRead()
{
    if (!m_audioDevice)
        return; // stopped while the notification was queued
    // A device format larger than the program's is read in proportion, so one chunk still carries about
    // 4096 bytes' worth of converted audio and a fast device does not fall behind.
    qint64 want = kReadBytes;
    if (m_converter.isValid() && !m_converter.isPassThrough())
        want = qMax<qint64>(kReadBytes, qint64(kReadBytes) * m_converter.inputBytesPerSecond() / 32000);
    const QByteArray raw = m_audioDevice->read(want);
    if (raw.isEmpty()) {
        MD_LOG(Warning) << ", No audio data read, possible error in audio capture.";
        return;
    }
    // The post-increment yields this chunk's index. The counter is shared by all Media objects,
    // which is why it is atomic.
    const qint64 count = g_mediaChunkCount++;
    // MediaBase's one-second timer re-arms the flag, so at most one such line is logged per
    // second.
    if (m_bLogReadyRead) {
        MD_LOG(Info) << ", slot_readyRead[" << count << "], len:" << raw.size();
        m_bLogReadyRead = false;
    }
    const QByteArray chunk = m_converter.convert(raw);
    // A read shorter than one frame is kept by the converter until the rest arrives.
    if (chunk.isEmpty())
        return;
    // Muted audio is still read and converted, which keeps the device drained, but nothing is
    // emitted, tested or recorded.
    if (m_bMuted)
        return;
    emit media_data(chunk);
    // The same converted chunk goes to listeners first, then to the voice test, then to the raw
    // recording.
    testVoiceActivity(chunk, false);
    recordChunk(chunk);
}
