#pragma once

#include "record_audio.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace am {

// Endpoints that a test scripts for the fakes its factory makes, by device id: what init and start return,
// the peak levels that get_peak_value reads one after another (the last one repeats; a negative level is a
// failed read) and whether the endpoint is muted. It keeps a journal of what was done to those fakes.
// Thread-safe; shared by the test and its fakes.
class fake_endpoints
{
public:
    struct endpoint
    {
        int init_result = 0;
        int start_result = 0;
        std::vector<float> peaks{0.0f};
        bool muted = false;
    };

    // An id that was never set behaves as a default endpoint (opens, starts, silent, not muted).
    void set(const std::string &id, const endpoint &e);
    // New levels for the endpoint: every recorder on it reads them from the first one on.
    void set_peaks(const std::string &id, std::vector<float> peaks);
    void set_muted(const std::string &id, bool muted);

    // One line per call, oldest first: "init <id> in|out -> <result>", "start <id> -> <result>",
    // "delete <id>" (only fakes that were given an id by init).
    std::vector<std::string> journal() const;
    void clear_journal();
    // The fakes made over these endpoints that are not deleted yet.
    int alive() const;

    // A recorder factory for am::set_record_audio_factory: type 2 makes fakes over these endpoints, any
    // other type falls back to the real recorders.
    static std::function<record_audio *(int)> factory(const std::shared_ptr<fake_endpoints> &endpoints);

private:
    friend class record_audio_fake;
    struct state
    {
        endpoint e;
        int generation = 0;
    };
    void note(const std::string &line);
    void born();
    void died();
    // The endpoint as it is now, and how often its levels were replaced.
    state get(const std::string &id) const;

    mutable std::mutex _mutex;
    std::vector<std::pair<std::string, state>> _endpoints;
    std::vector<std::string> _journal;
    int _alive = 0;
};

// A recorder without a device, for tests of what consumes recorders: after init it delivers frames of a
// chosen format (a sine tone, or silence) from its own thread, paced in real time or as fast as the
// consumer takes them, and can end with an error code as a removed device would. Made over scripted
// endpoints (fake_endpoints), it takes init and start results, peak levels and mute from the endpoint its
// init names.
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

    explicit record_audio_fake(const config &cfg, std::shared_ptr<fake_endpoints> endpoints = nullptr);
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
    std::shared_ptr<fake_endpoints> _endpoints;
    // Where this recorder is in its endpoint's peak levels, and which levels they were.
    size_t _peak_cursor = 0;
    int _peak_generation = -1;
    int64_t _start_time = 0;
    std::atomic<int64_t> _delivered{0};
    std::atomic<float> _volume{1.0f};
    std::atomic_bool _muted{false};
    std::mutex _mutex;
    std::condition_variable _cond;
};

} // namespace am
