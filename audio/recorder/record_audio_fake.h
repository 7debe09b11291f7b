#pragma once

#include "record_audio.h"

#include <condition_variable>
#include <mutex>

namespace am {

// A recorder without a device, for tests of what consumes recorders: after init it delivers frames of a
// chosen format (a sine tone, or silence) from its own thread, paced in real time or as fast as the
// consumer takes them, and can end with an error code as a removed device would.
class record_audio_fake : public record_audio
{
public:
    struct config
    {
        int sample_rate = 48000;
        int channels = 2;
        int sample_fmt = AV_SAMPLE_FMT_FLT; // FLT or S16
        int frame_samples = 480;            // 10 ms at 48 kHz
        double tone_hz = 440.0;             // 0: silence
        double amplitude = 0.5;
        bool real_time = true;
        int64_t frame_limit = -1;           // after so many frames, stop delivering (-1: no limit)
        int error_after_frames = -1;        // then call the error callback with error_code (-1: never)
        int error_code = 26;
        int init_result = 0;                // what init returns
    };

    explicit record_audio_fake(const config &cfg);
    record_audio_fake();
    ~record_audio_fake() override;

    int init(const std::string &device_name, const std::string &device_id, bool is_input) override;
    float get_peak_value() override;
    int start() override;
    int stop() override;
    AVRational get_time_base() override;
    int64_t get_start_time() override;
    int setVolume(float volume) override;
    float getVolume() override;
    int setMute(bool mute) override;
    bool getMute() override;

    int64_t frames_delivered() const { return _delivered; }

private:
    void record_loop();

    config _cfg;
    int64_t _start_time = 0;
    std::atomic<int64_t> _delivered{0};
    std::atomic<float> _volume{1.0f};
    std::atomic_bool _muted{false};
    std::mutex _mutex;
    std::condition_variable _cond;
};

} // namespace am
