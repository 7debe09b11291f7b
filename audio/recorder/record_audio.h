#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

namespace am {

// One audio endpoint captured frame by frame. Frames reach the data callback on a recorder thread and
// belong to the recorder: the callback copies or references what it keeps. Operations return result
// codes (error_code.h); failures inside a running loop reach the error callback once per thread.
class record_audio
{
public:
    using cb_audio_data = std::function<void(AVFrame *frame, int index)>;
    using cb_audio_error = std::function<void(int error, int index)>;

    record_audio();
    virtual ~record_audio();
    record_audio(const record_audio &) = delete;
    record_audio &operator=(const record_audio &) = delete;

    // device_id "Default" opens the current default endpoint of the direction.
    virtual int init(const std::string &device_name, const std::string &device_id, bool is_input) = 0;
    // Peak sample level 0.0 to 1.0, -1.0 on failure.
    virtual float get_peak_value() = 0;
    virtual int start() = 0;
    virtual int stop() = 0;
    virtual AVRational get_time_base() = 0;
    virtual int64_t get_start_time() = 0;
    virtual int setVolume(float volume) = 0;
    virtual float getVolume() = 0;
    virtual int setMute(bool mute) = 0;
    virtual bool getMute() = 0;
    // The endpoint's mute state as the recorder follows it, without asking the sound system: cheap enough for
    // a level meter's every tick. Recorders that do not follow it ask getMute.
    virtual bool followed_mute() { return getMute(); }

    void set_callbacks(cb_audio_data on_data, cb_audio_error on_error, int index);

    bool is_recording() const { return _running; }
    bool is_inited() const { return _inited; }
    int get_sample_rate() const { return _sample_rate; }
    int get_channel_num() const { return _channel_num; }
    int get_sample_format() const { return _sample_fmt; }
    uint64_t get_channel_layout() const { return _channel_layout; }
    const std::string &get_device_name() const { return _device_name; }
    const std::string &get_device_id() const { return _device_id; }
    bool is_input() const { return _is_input; }

    // Read by the capture back end after init to describe the filter graph's inputs.
    std::atomic_bool _running;
    std::atomic_bool _inited;
    std::thread _thread;
    int _sample_rate;
    int _bit_rate;
    int _channel_num;
    uint64_t _channel_layout;
    int _bit_per_sample;
    int _sample_fmt;
    std::string _device_name;
    std::string _device_id;
    bool _is_input;
    cb_audio_error _on_error;
    cb_audio_data _on_data;
    int _callback_index = -1;
};

// Type 2: the system's recorder (PulseAudio); type 3: FFmpeg's pulse input device. Any other type
// returns 2 and leaves *out unchanged. The caller owns and deletes the recorder.
int record_audio_new(int type, record_audio **out);

// Tests replace what record_audio_new builds (for instance with record_audio_fake). The factory gets
// the type and returns a recorder, or null to fall back to the real ones. Returns the previous one.
using record_audio_factory = std::function<record_audio *(int type)>;
record_audio_factory set_record_audio_factory(record_audio_factory factory);

// FFmpeg's default channel mask for a channel count (0x3 for two).
uint64_t default_channel_mask(int channels);

} // namespace am
