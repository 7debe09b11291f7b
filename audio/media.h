#pragma once

#include "mediabase.h"
#include "pcmconverter.h"

#include <QAudioFormat>

class QAudioInput;
class QIODevice;

// The Qt Multimedia back end: records the system's default input device, whatever source and device ids
// start() is given. No filtering, no mixing, no upload. When the device cannot give 16 kHz mono 16-bit
// PCM, its nearest format is converted to that. GUI thread only.
class Media : public MediaBase
{
    Q_OBJECT
public:
    // Result of start() when the audio input does not start (the capture layer's "start to record" code).
    static constexpr int kStartFailed = 16;
    static constexpr int kReadBytes = 4096;

    explicit Media(bool mute);
    ~Media() override;

    int start(InputSoundSource source, std::string inputDeviceId, std::string outputDeviceId) override;
    int stop() override;
    void setMute(bool muted) override;
    virtual int setDevices(std::string inputDeviceId, std::string outputDeviceId);

    // Reads from a device the caller opened, in the given format, as start() does with the audio input's
    // device. Tests use it to feed exact bytes.
    void startOnDevice(QIODevice *device, const QAudioFormat &format);

    const QAudioFormat &captureFormat() const;

public slots:
    void slot_readyRead();

private:
    QIODevice *m_audioDevice = nullptr;
    QAudioInput *m_audioInput = nullptr;
    QAudioFormat m_format;
    PcmConverter m_converter;
};
