#pragma once

#include "mediabase.h"

#include "device_audios.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <list>
#include <string>

extern "C" {
struct AVFrame;
}

namespace am {
class record_audio;
class filter_aresample;
class filter_amix;
class device_watcher;
} // namespace am

class MediaUpload;

// The back end on the recorder layer: the microphone, the computer's sound (a sink's monitor) or both,
// denoised, mixed and converted to 16 kHz mono PCM by one filter graph, uploaded over a websocket and
// recorded. Frames travel: recorder thread -> filter add_frame -> filter worker -> s_readyRead (queued)
// -> slot_readyRead on the GUI thread.
class MediaWas : public MediaBase
{
    Q_OBJECT
public:
    explicit MediaWas(bool mute);
    ~MediaWas() override;

    // 0, or the result code of the first recorder or filter step that failed; after a failure nothing
    // is left running and the back end is stopped.
    int start(InputSoundSource source, std::string inputDeviceId, std::string outputDeviceId) override;
    int stop() override;
    void setMute(bool muted) override;

    MediaUpload *mediaUpload() const;

    // Makes the recorders (am::record_audio_new by default). Tests hand in recorders that fail on cue.
    using RecorderFactory = std::function<int(int type, am::record_audio **out)>;
    void setRecorderFactory(RecorderFactory factory);

signals:
    void s_readyRead(QByteArray data);

public slots:
    void slot_readyRead(QByteArray data);

private:
    void on_pcm_0_data(AVFrame *frame, int index);
    void on_pcm_0_error(int error, int index);
    void on_pcm_1_data(AVFrame *frame, int index);
    void on_pcm_1_error(int error, int index);
    void on_aresample_data(AVFrame *frame, int index);
    void on_aresample_error(int error, int index);
    void on_filter_amix_data(AVFrame *frame, int index);
    void on_filter_amix_error(int error, int index);

    // Deletes recorders before filters, so no recorder thread can push into a freed graph.
    void releaseCapture(bool logEach);
    // Watches the sound server for the devices capture uses going away.
    void startDeviceWatch();
    void stopDeviceWatch();
    // On the GUI thread: a device of this start (generation) went away or its recorder failed.
    void onDeviceRemoved(quint64 generation, bool isInput, const QString &id);
    void onRecorderFailed(quint64 generation, bool isInput, int code);
    void reportDeviceLost(bool isInput, int code);

    std::string m_defaultInputId;
    std::string m_defaultInputName;
    std::string m_defaultOutputId;
    std::string m_defaultOutputName;
    am::record_audio *m_recorder_speaker = nullptr;
    am::record_audio *m_recorder_microphone = nullptr;
    bool m_speakerFailed = false;
    bool m_microphoneFailed = false;
    am::filter_aresample *m_filter_aresample = nullptr;
    am::filter_amix *m_filter_amix = nullptr;
    qint64 m_lastPts = 0;
    MediaUpload *m_mediaUpload = nullptr;
    std::list<am::DEVICE_AUDIOS> m_inputDevices;
    std::list<am::DEVICE_AUDIOS> m_outputDevices;
    RecorderFactory m_recorderFactory;
    std::unique_ptr<am::device_watcher> m_deviceWatcher;
    std::string m_inputIdInUse;  // the ids the running capture was started on ("Default" for the default)
    std::string m_outputIdInUse;
    std::atomic<quint64> m_captureGeneration{0}; // one per start: late reports of an earlier start are ignored
    bool m_microphoneLostReported = false;
    bool m_speakerLostReported = false;
};
