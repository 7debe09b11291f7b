/*
 * Runs the capture back end. start makes one or two recorders and joins them to a mix filter when
 * both sides are wanted, or to a resample filter when only one is. The filter starts before either
 * recorder. Recorder callbacks hand each frame to the filter; the filter's output callback copies
 * the PCM and emits s_readyRead, which the queued connection delivers to slot_readyRead. There,
 * unless muted, the chunk goes to media_data, the upload queue, voice activity and recording.
 * Device removals and recorder errors come back as queued calls tagged with m_captureGeneration,
 * so reports from an earlier start are dropped and each side is reported lost at most once per
 * start.
 */
#include "mediawas.h"

#include "mediaupload.h"

#include "device_watcher.h"
#include "error_code.h"
#include "filter_amix.h"
#include "filter_aresample.h"
#include "record_audio.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

#include <atomic>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

// Streams at the named Qt level (Info gives qInfo) without quoting or spacing, and prefixes each
// line with this object's address so lines from two instances can be told apart.
#define MW_LOG(level) q##level().noquote().nospace() << "obj=" << static_cast<QObject *>(this)

namespace {
// Process-wide counters for the periodic log lines (only ever read for logging).
std::atomic<qint64> g_pcm0Count{0};
// Each *Logged keeps the count at the previous log line, so the second bracket in a line is the
// number of callbacks since then: a count of 250 after a line at 150 prints [250][100].
std::atomic<qint64> g_pcm0Logged{0};
std::atomic<qint64> g_pcm1Count{0};
std::atomic<qint64> g_pcm1Logged{0};
std::atomic<qint64> g_chunkCount{0};
std::atomic<qint64> g_chunkLogged{0};

// The single target format for both paths is 16 kHz, signed 16-bit, mono, with microsecond
// timestamps, so each chunk reaching slot_readyRead holds 32000 bytes per second, e.g. 320 bytes
// for 10 ms.
am::FILTER_CTX outputEnd()
{
    am::FILTER_CTX out;
    out.time_base = AVRational{1, 1000000};
    out.sample_rate = 16000;
    out.sample_fmt = AV_SAMPLE_FMT_S16;
    out.nb_channel = 1;
    out.channel_layout = am::default_channel_mask(1);
    return out;
}

// Describes a recorder's native format as a filter input; the mix path asks for the default mask
// for its channel count, while the single-input resample path passes 0 as the layout.
am::FILTER_CTX inputEnd(am::record_audio *r, bool withMask)
{
    am::FILTER_CTX in;
    in.time_base = r->get_time_base();
    in.sample_rate = r->_sample_rate;
    in.sample_fmt = r->_sample_fmt;
    in.nb_channel = r->_channel_num;
    in.channel_layout = withMask ? am::default_channel_mask(r->_channel_num) : 0;
    return in;
}

QString stdText(const std::string &s)
{
    return QString::fromStdString(s);
}
} // namespace

MediaWas::MediaWas(bool mute)
    : MediaBase(mute)
{
    MW_LOG(Info) << ", MediaWas";
    // Has no parent, which is why the destructor deletes it explicitly.
    m_mediaUpload = new MediaUpload(nullptr);
    // Default factory; setRecorderFactory replaces it, and start uses whichever is set at that
    // time.
    m_recorderFactory = [](int type, am::record_audio **out) { return am::record_audio_new(type, out); };
    // A class starts on the endpoints as they are now, also one plugged in a moment ago.
    am::device_audios::sync();
    am::device_audios::get_default_capture(m_defaultInputId, m_defaultInputName);
    MW_LOG(Info) << ", use default input aduio device:" << stdText(m_defaultInputName);
    am::device_audios::get_default_render(m_defaultOutputId, m_defaultOutputName);
    MW_LOG(Info) << ", use default output aduio device:" << stdText(m_defaultOutputName);
    m_bStarted = false;
    // Queued even when emitted on this thread, so the filter worker threads that emit s_readyRead
    // never run slot_readyRead themselves.
    connect(this, &MediaWas::s_readyRead, this, &MediaWas::slot_readyRead, Qt::QueuedConnection);
    // Read once here: start looks requested ids up only in these lists, so a device that appears
    // later is not found by id and the default is used instead.
    am::device_audios::get_capture_devices(m_inputDevices);
    am::device_audios::get_render_devices(m_outputDevices);
}

MediaWas::~MediaWas()
{
    MW_LOG(Info) << ", ~MediaWas starting...";
    // The watcher's thread is joined before the recorders and filters are deleted.
    stopDeviceWatch();
    // Deletes without calling stop first; false keeps the per-object lines out of the log.
    releaseCapture(false);
    delete m_mediaUpload;
    m_mediaUpload = nullptr;
    MW_LOG(Info) << ", ~MediaWas finished";
}

MediaUpload *MediaWas::mediaUpload() const
{
    return m_mediaUpload;
}

void MediaWas::setRecorderFactory(RecorderFactory factory)
{
    m_recorderFactory = std::move(factory);
}

void MediaWas::releaseCapture(bool logEach)
{
    // Each pointer is reset to null, so a repeated call does nothing, and start can call this
    // again through fail after a partial build.
    if (m_recorder_speaker) {
        if (logEach)
            MW_LOG(Info) << ", start but m_recorder_speaker is not null, delete it, m_bStarted:" << m_bStarted;
        delete m_recorder_speaker;
        m_recorder_speaker = nullptr;
    }
    if (m_recorder_microphone) {
        if (logEach)
            MW_LOG(Info) << ", start but m_recorder_microphone is not null, delete it, m_bStarted:" << m_bStarted;
        delete m_recorder_microphone;
        m_recorder_microphone = nullptr;
    }
    if (m_filter_aresample) {
        if (logEach)
            MW_LOG(Info) << ", start but m_filter_aresample is not null, delete it, m_bStarted:" << m_bStarted;
        delete m_filter_aresample;
        m_filter_aresample = nullptr;
    }
    if (m_filter_amix) {
        if (logEach)
            MW_LOG(Info) << ", start but m_filter_amix is not null, delete it, m_bStarted:" << m_bStarted;
        delete m_filter_amix;
        m_filter_amix = nullptr;
    }
}

int MediaWas::start(InputSoundSource source, std::string inputDeviceId, std::string outputDeviceId)
{
    // A requested id that is empty or not found in the lists leaves this default id and name in
    // place.
    std::string inputId = m_defaultInputId;
    std::string inputName = m_defaultInputName;
    std::string outputId = m_defaultOutputId;
    std::string outputName = m_defaultOutputName;
    m_speakerFailed = false;
    m_microphoneFailed = false;

    // A running capture is torn down and rebuilt rather than refused.
    if (m_bStarted)
        MW_LOG(Warning) << ", MediaWas already started, restart, inputSoundSource:" << int(source)
                        << ", inputDeviceId:" << stdText(inputDeviceId) << ", outputDeviceId:" << stdText(outputDeviceId);
    stopDeviceWatch();
    // Bumped before the old recorders go, so anything they or the old watcher have already queued
    // carries the old generation and is ignored by onDeviceRemoved and onRecorderFailed.
    ++m_captureGeneration;
    m_microphoneLostReported = false;
    m_speakerLostReported = false;
    releaseCapture(true);
    // 0 means no frame yet, so the first frame of this start is not compared with the last frame
    // of a previous one.
    m_lastPts = 0;

    // A start that fails part way leaves nothing running: the back end is stopped and says why.
    auto fail = [&](int code) {
        releaseCapture(false);
        // Also stops an upload left running by a previous start, so nothing uploads without
        // capture.
        m_mediaUpload->stop();
        m_bStarted = false;
        MW_LOG(Critical) << ", MediaWas start failed, ret:" << code << " (" << am::error_text(code)
                         << "), capture stopped";
        return code;
    };

    // InputSoundSourceBoth sets both flags; any value other than the three named sets neither and
    // fails with AE_UNSUPPORT before anything is created.
    const bool wantMicrophone = source == InputSoundSourceMicrophone || source == InputSoundSourceBoth;
    const bool wantSpeaker = source == InputSoundSourceSpeaker || source == InputSoundSourceBoth;
    if (!wantMicrophone && !wantSpeaker) {
        MW_LOG(Critical) << ", MediaWas start, unknown inputSoundSource:" << int(source);
        return fail(am::AE_UNSUPPORT);
    }

    if (!inputDeviceId.empty()) {
        for (const auto &d : m_inputDevices) {
            if (d.id == inputDeviceId) {
                inputId = d.id;
                inputName = d.name;
                break;
            }
        }
    }
    if (!outputDeviceId.empty()) {
        for (const auto &d : m_outputDevices) {
            if (d.id == outputDeviceId) {
                outputId = d.id;
                outputName = d.name;
                break;
            }
        }
    }

    if (wantMicrophone) {
        // A factory that reports success but leaves the pointer null becomes AE_INVALID_CONTEXT,
        // so init is never called through a null pointer.
        int ret = m_recorderFactory(2, &m_recorder_microphone);
        if (ret == 0 && !m_recorder_microphone)
            ret = am::AE_INVALID_CONTEXT;
        if (ret == 0)
            ret = m_recorder_microphone->init(inputName, inputId, true);
        if (ret != 0) {
            MW_LOG(Critical) << ", m_recorder_microphone init failed, ret:" << ret;
            return fail(ret);
        }
        // Callbacks are set after init and before start; the microphone feeds mixer input 0 and
        // the computer sound feeds input 1.
        m_recorder_microphone->set_callbacks([this](AVFrame *f, int i) { on_pcm_0_data(f, i); },
                                             [this](int e, int i) { on_pcm_0_error(e, i); }, -1);
    }
    if (wantSpeaker) {
        int ret = m_recorderFactory(2, &m_recorder_speaker);
        if (ret == 0 && !m_recorder_speaker)
            ret = am::AE_INVALID_CONTEXT;
        if (ret == 0)
            ret = m_recorder_speaker->init(outputName, outputId, false);
        if (ret != 0) {
            MW_LOG(Critical) << ", m_recorder_speaker init failed, ret:" << ret;
            return fail(ret);
        }
        m_recorder_speaker->set_callbacks([this](AVFrame *f, int i) { on_pcm_1_data(f, i); },
                                          [this](int e, int i) { on_pcm_1_error(e, i); }, -1);
    }

    const am::FILTER_CTX out = outputEnd();
    // Both filters end in outputEnd's format, so slot_readyRead sees the same PCM on either path.
    if (m_recorder_microphone && m_recorder_speaker) {
        m_filter_amix = new am::filter_amix();
        const int ret = m_filter_amix->init(inputEnd(m_recorder_microphone, true), inputEnd(m_recorder_speaker, true), out);
        if (ret != 0) {
            MW_LOG(Critical) << ", m_filter_amix init failed, ret:" << ret;
            return fail(ret);
        }
        m_filter_amix->set_callbacks([this](AVFrame *f, int i) { on_filter_amix_data(f, i); },
                                     [this](int e, int i) { on_filter_amix_error(e, i); });
        const int startRet = m_filter_amix->start();
        if (startRet != 0) {
            MW_LOG(Critical) << ", m_filter_amix start failed, ret:" << startRet;
            return fail(startRet);
        }
        MW_LOG(Info) << ", m_filter_amix start";
    } else {
        // Exactly one pointer is non-null here, because at least one side was requested and each
        // requested side was created or the start already failed.
        am::record_audio *only = m_recorder_microphone ? m_recorder_microphone : m_recorder_speaker;
        m_filter_aresample = new am::filter_aresample();
        const int ret = m_filter_aresample->init(inputEnd(only, false), out, 0);
        if (ret != 0) {
            MW_LOG(Critical) << ", m_filter_aresample init failed, ret:" << ret;
            return fail(ret);
        }
        m_filter_aresample->set_callbacks([this](AVFrame *f, int i) { on_aresample_data(f, i); },
                                          [this](int e, int i) { on_aresample_error(e, i); });
        const int startRet = m_filter_aresample->start();
        if (startRet != 0) {
            MW_LOG(Critical) << ", m_filter_aresample start failed, ret:" << startRet;
            return fail(startRet);
        }
        MW_LOG(Info) << ", m_filter_aresample start";
    }

    // Recorders start last, once their filter runs; if the speaker fails to start, fail also
    // deletes the microphone recorder that is already running.
    if (m_recorder_microphone) {
        const int ret = m_recorder_microphone->start();
        if (ret != 0) {
            MW_LOG(Critical) << ", _recorder_audio_0 start failed, ret:" << ret;
            return fail(ret);
        }
        MW_LOG(Info) << ", _recorder_audio_0 start";
    }
    if (m_recorder_speaker) {
        const int ret = m_recorder_speaker->start();
        if (ret != 0) {
            MW_LOG(Critical) << ", _recorder_audio_1 start failed, ret:" << ret;
            return fail(ret);
        }
        MW_LOG(Info) << ", _recorder_audio_1 start";
    }

    // An empty id marks a side that is not captured; onDeviceRemoved ignores removals for that
    // side.
    m_inputIdInUse = m_recorder_microphone ? inputId : std::string();
    m_outputIdInUse = m_recorder_speaker ? outputId : std::string();
    // The watcher captures the current generation, so its reports match this start.
    startDeviceWatch();
    m_mediaUpload->start(m_groupId, m_token);
    // Set only after every step has succeeded; queued failure handlers ignore reports while it is
    // false.
    m_bStarted = true;
    MW_LOG(Info) << ", Media::start, inputSoundSource=" << int(source) << ", inputDeviceId=" << stdText(inputDeviceId)
                 << ", outputDeviceId=" << stdText(outputDeviceId);
    return 0;
}

void MediaWas::on_pcm_0_data(AVFrame *frame, int index)
{
    // Runs on the recorder's thread; only the first callback after m_bLogPcm0 is raised is logged,
    // and then the flag is cleared.
    const qint64 count = g_pcm0Count++;
    if (m_bLogPcm0) {
        MW_LOG(Debug) << ", on_pcm_0_data[" << count << "][" << (count - g_pcm0Logged) << "], pts="
                      << (frame ? frame->pts : 0) << ", index=" << index;
        g_pcm0Logged = count;
        m_bLogPcm0 = false;
    }
    if (m_filter_amix)
        m_filter_amix->add_frame(frame, 0);
    else if (m_filter_aresample)
        m_filter_aresample->add_frame(frame);
}

void MediaWas::on_pcm_1_data(AVFrame *frame, int index)
{
    // Mirrors on_pcm_0_data for the computer sound, which is mixer input 1.
    const qint64 count = g_pcm1Count++;
    if (m_bLogPcm1) {
        MW_LOG(Debug) << ", on_pcm_1_data[" << count << "][" << (count - g_pcm1Logged) << "], pts="
                      << (frame ? frame->pts : 0) << ", index=" << index;
        g_pcm1Logged = count;
        m_bLogPcm1 = false;
    }
    if (m_filter_amix)
        m_filter_amix->add_frame(frame, 1);
    else if (m_filter_aresample)
        m_filter_aresample->add_frame(frame);
}

void MediaWas::on_pcm_0_error(int error, int index)
{
    MW_LOG(Critical) << ", on_pcm_0_error, error=" << error << ", index=" << index;
    // From now on slot_readyRead shows this side's peak as 0 instead of reading it from the failed
    // recorder.
    m_microphoneFailed = true;
    // Ends the mixer's microphone input so the computer sound carries on alone.
    if (m_filter_amix)
        m_filter_amix->add_frame(nullptr, 0);
    // The generation is read now, on the recorder's thread, so a report that reaches the GUI
    // thread after a restart is recognised as stale.
    const quint64 generation = m_captureGeneration;
    QMetaObject::invokeMethod(
        this, [this, generation, error] { onRecorderFailed(generation, true, error); }, Qt::QueuedConnection);
}

void MediaWas::on_pcm_1_error(int error, int index)
{
    MW_LOG(Critical) << ", on_pcm_1_error, error=" << error << ", index=" << index;
    // Same as on_pcm_0_error for the computer sound: its mixer input 1 is ended and the loss is
    // reported as the speaker side.
    m_speakerFailed = true;
    if (m_filter_amix)
        m_filter_amix->add_frame(nullptr, 1);
    const quint64 generation = m_captureGeneration;
    QMetaObject::invokeMethod(
        this, [this, generation, error] { onRecorderFailed(generation, false, error); }, Qt::QueuedConnection);
}

void MediaWas::startDeviceWatch()
{
    // Kept local until the watcher starts, so m_deviceWatcher stays empty when starting fails.
    auto watcher = std::make_unique<am::device_watcher>();
    const quint64 generation = m_captureGeneration;
    const int ret = watcher->start([this, generation](int event, bool isInput, const std::string &id) {
        // Only removals matter; other events are dropped on the watcher's thread.
        if (event != am::device_watcher::DEVICE_REMOVED)
            return;
        // Copied before posting, so the queued lambda owns the id rather than holding the
        // callback's reference.
        const QString deviceId = QString::fromStdString(id);
        QMetaObject::invokeMethod(
            this, [this, generation, isInput, deviceId] { onDeviceRemoved(generation, isInput, deviceId); },
            Qt::QueuedConnection);
    });
    if (ret != 0) {
        // Capture still runs; a device that goes is then noticed through its recorder's error only.
        MW_LOG(Warning) << ", device watcher not started, ret:" << ret;
        return;
    }
    m_deviceWatcher = std::move(watcher);
}

void MediaWas::stopDeviceWatch()
{
    // Joins the watcher's thread: no removal is reported for capture that is over.
    m_deviceWatcher.reset();
}

void MediaWas::onDeviceRemoved(quint64 generation, bool isInput, const QString &id)
{
    // A removal from an earlier start, or one arriving after stop, is dropped.
    if (generation != m_captureGeneration || !m_bStarted)
        return;
    // A "Default" recorder moves on with the server's default; only a chosen device is lost with its going.
    const std::string &inUse = isInput ? m_inputIdInUse : m_outputIdInUse;
    // For example, with the microphone started on a chosen id, only the removal of that same id
    // passes; removals of other devices, or removals for a side not in use, do not.
    if (inUse.empty() || inUse == "Default" || id.toStdString() != inUse)
        return;
    MW_LOG(Warning) << ", capture device removed, is_input=" << isInput << ", id=" << id;
    reportDeviceLost(isInput, am::AE_CO_DEVICE_INVALIDATED);
}

void MediaWas::onRecorderFailed(quint64 generation, bool isInput, int code)
{
    // Unlike a removal, a recorder error is reported even when the device in use is Default.
    if (generation != m_captureGeneration || !m_bStarted)
        return;
    reportDeviceLost(isInput, code);
}

void MediaWas::reportDeviceLost(bool isInput, int code)
{
    // There is one flag per side, cleared by start, so a removal followed by the recorder's own
    // error, in either order, produces a single s_captureDeviceLost.
    bool &reported = isInput ? m_microphoneLostReported : m_speakerLostReported;
    if (reported)
        return;
    reported = true;
    const QString id = QString::fromStdString(isInput ? m_inputIdInUse : m_outputIdInUse);
    MW_LOG(Critical) << ", capture device lost, is_input=" << isInput << ", id=" << id << ", code=" << code << " ("
                     << am::error_text(code) << ")";
    emit s_captureDeviceLost(isInput ? InputSoundSourceMicrophone : InputSoundSourceSpeaker, id, code);
}

void MediaWas::on_aresample_data(AVFrame *frame, int index)
{
    // Runs on the filter's worker thread, for both filter paths.
    const int channels = frame->ch_layout.nb_channels;
    // With alignment 1 this is channels × samples × bytes per sample, e.g. 1 × 160 × 2 = 320 bytes
    // for 10 ms of the 16 kHz mono S16 output.
    const int size = av_samples_get_buffer_size(nullptr, channels, frame->nb_samples,
                                                static_cast<AVSampleFormat>(frame->format), 1);
    if (size <= 0) {
        MW_LOG(Warning) << ", No audio data read, possible error in audio capture.";
        return;
    }
    // An earlier pts is only logged; the frame is still passed on.
    if (m_lastPts != 0 && frame->pts < m_lastPts)
        MW_LOG(Warning) << ", Audio timestamp error, current pts:" << frame->pts << ", last pts:" << m_lastPts;
    m_lastPts = frame->pts;
    // The QByteArray constructor copies the bytes, so the chunk does not depend on the frame once
    // the signal is emitted.
    emit s_readyRead(QByteArray(reinterpret_cast<const char *>(frame->data[0]), size));
}

void MediaWas::on_aresample_error(int error, int index)
{
    // Filter errors are only logged: capture keeps running and no device loss is reported.
    MW_LOG(Critical) << ", on_aresample_error, error=" << error << ", index=" << index;
}

void MediaWas::on_filter_amix_data(AVFrame *frame, int index)
{
    // The mixer's output has the same format as the resampler's, so it takes the same path.
    on_aresample_data(frame, index);
}

void MediaWas::on_filter_amix_error(int error, int index)
{
    MW_LOG(Critical) << ", on_filter_amix_error, error=" << error << ", index=" << index;
}

void MediaWas::slot_readyRead(QByteArray data)
{
    const qint64 count = g_chunkCount++;
    if (m_bLogReadyRead) {
        // Peaks are read on the GUI thread while the recorders run; a failed side shows 0.
        const float speakerPeak =
            (m_recorder_speaker && !m_speakerFailed) ? m_recorder_speaker->get_peak_value() : 0.0f;
        const float microphonePeak =
            (m_recorder_microphone && !m_microphoneFailed) ? m_recorder_microphone->get_peak_value() : 0.0f;
        MW_LOG(Info) << ", slot_readyRead[" << count << "][" << (count - g_chunkLogged) << "],  len=" << data.size()
                     << ", speaker_peak[" << m_speakerFailed << "]:" << QString::number(speakerPeak, 'f', 3)
                     << ", microphone_peak[" << m_microphoneFailed << "]:" << QString::number(microphonePeak, 'f', 3);
        g_chunkLogged = count;
        m_bLogReadyRead = false;
    }
    // While muted the chunk is dropped here, so nothing is emitted, uploaded or recorded, although
    // the counters above still advance.
    if (m_bMuted)
        return;
    emit media_data(data);
    m_mediaUpload->addMediaData(data);
    testVoiceActivity(data, true);
    recordChunk(data);
}

void MediaWas::setMute(bool muted)
{
    // Recorders are only told while capture is started, but m_bMuted is set in every case, so
    // muting before start still makes slot_readyRead drop chunks.
    if (m_bStarted) {
        if (m_recorder_speaker)
            m_recorder_speaker->setMute(muted);
        if (m_recorder_microphone)
            m_recorder_microphone->setMute(muted);
        if (muted)
            MW_LOG(Info) << ", Microphone muted.";
        else
            MW_LOG(Info) << ", Microphone unmuted.";
    } else {
        MW_LOG(Warning) << ", Media::setMute, but m_bStarted == false, muted=" << muted;
    }
    m_bMuted = muted;
}

int MediaWas::stop()
{
    MW_LOG(Info) << ", MediaWas stop starting...";
    stopDeviceWatch();
    // Recorders stop before the filters, so no new frame is pushed into a stopped filter; all
    // objects are kept until the next start or the destructor deletes them.
    if (m_recorder_speaker) {
        MW_LOG(Info) << ", m_recorder_speaker stop starting...";
        m_recorder_speaker->stop();
        MW_LOG(Info) << ", m_recorder_speaker stop completed.";
    }
    if (m_recorder_microphone) {
        MW_LOG(Info) << ", m_recorder_microphone stop starting...";
        m_recorder_microphone->stop();
        MW_LOG(Info) << ", m_recorder_microphone stop completed.";
    }
    if (m_filter_aresample) {
        MW_LOG(Info) << ", m_filter_aresample stop starting...";
        m_filter_aresample->stop();
        MW_LOG(Info) << ", m_filter_aresample stop completed.";
    }
    if (m_filter_amix) {
        MW_LOG(Info) << ", m_filter_amix stop starting...";
        m_filter_amix->stop();
        MW_LOG(Info) << ", m_filter_amix stop completed.";
    }
    // Chunks the filter handed over before it stopped are still queued: deliver them now, so that a
    // saveLastWavFile or FinishAndRawToWav right after stop holds every captured byte.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    MW_LOG(Info) << ", MediaWas stop completed.";
    // Stopped after the flush, so the flushed chunks reach addMediaData before the upload stops.
    m_mediaUpload->stop();
    m_lastPts = 0;
    m_bStarted = false;
    return 0;
}
