#pragma once

#include "record_audio.h"

#include "mainloop.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace am {

// The system's recorder (factory type 2), on a PulseAudio server. A capture endpoint is a source that
// is not a monitor (microphone); a render endpoint is a sink, captured through its monitor source while
// a silent playback stream keeps the sink from suspending. Frames carry the endpoint's own sample
// format, unconverted, stamped in microseconds of the monotonic clock (av_gettime_relative) at their
// first sample.
//
// Threads: the capture thread drains the record stream when the server signals data and queues one
// frame per chunk (bounded, the oldest is dropped); the processing thread hands queued frames to the
// data callback; the render thread (loopback only) keeps the silent stream fed. libpulse's own loop
// thread only raises events.
class record_audio_pulse : public record_audio
{
public:
    record_audio_pulse();
    ~record_audio_pulse() override;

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
    // Follows the server's announcements of changes to the endpoint (and the capture thread's check).
    bool followed_mute() override;
    // The endpoint's mute and volume as just read (loop or capture thread).
    void endpoint_state_seen(bool muted, float volume);

    // The server name of the endpoint now captured (changes when a "Default" recorder follows a new default).
    std::string current_device() const;
    int queue_peak() const;
    // Dropped frames because the consumer fell behind.
    int64_t dropped_frames() const { return _dropped; }
    // Tests: the endpoint's volume and mute reads fail, as when the server does not answer in time.
    void set_endpoint_queries_failing(bool failing);
    // How many more 1 ms polls a drained capture makes before it waits for the server's next wake-up
    // (default 0; capture loops on other sound systems make 100). Set before start; for measurements.
    void set_drain_polls(int polls);
    // Reads that found nothing to capture, since construction.
    int64_t empty_polls() const { return _empty_polls; }

    static constexpr int kMaxQueueSize = 128;
    // The category a capture stream declares: speech.
    static constexpr int kSpeechCategory = 9;
    // The peak meter: one level per 40 ms; a level older than 200 ms no longer counts.
    static constexpr uint32_t kMeterRate = 25;
    static constexpr int64_t kMeterStaleUs = 200000;

private:
    bool init_format(const pa_sample_spec &spec, const pa_channel_map &map);
    int init_render();
    int init_volume_control();
    int open_meter_locked();
    void record_loop();
    void processing_loop();
    void render_loop();
    int do_record();
    void pre_process_data(const uint8_t *data, uint32_t sample_count, int64_t ts);
    void release_resources();
    bool query_endpoint(float *volume, bool *mute);
    int64_t stamp_packet(uint32_t sample_count);

    // Events from the loop thread.
    void raise_ready();
    void raise_render();
    void on_server_changed();
    void follow_default(const std::string &name);
    void follow_default_source(const pa_source_info *info);
    void return_to_microphone();
    void follow_default_sink(const pa_sink_info *info);
    static void on_meter_state(pa_stream *s, void *self);
    static void on_meter_read(pa_stream *s, size_t nbytes, void *self);
    static void on_stream_state(pa_stream *s, void *self);
    static void on_stream_read(pa_stream *s, size_t nbytes, void *self);
    static void on_stream_moved(pa_stream *s, void *self);
    static void on_render_write(pa_stream *s, size_t nbytes, void *self);
    void on_subscription(pa_subscription_event_type_t type, uint32_t index);
    // Reads the endpoint's mute and volume again after the server announced a change (loop thread).
    void follow_endpoint_state(bool sink, uint32_t index);
    void mark_lost(const char *why);

    pulse::Mainloop _loop;
    bool _co_inited = false; // connected to the server (the constructor's connection)
    bool _use_default_device = false;
    pa_stream *_stream = nullptr;
    pa_stream *_render_stream = nullptr;
    pa_stream *_meter = nullptr; // peak-detecting stream on the source, opened by the first get_peak_value
    pa_sample_format_t _pa_format = PA_SAMPLE_INVALID;
    pa_channel_map _pa_map{};

    mutable std::mutex _name_mutex; // the endpoint the streams are on (moved by the loop thread)
    std::string _source_name;
    std::string _microphone; // input: the last source that is not a monitor it captured (loop lock held)
    std::string _sink_name;
    uint32_t _source_index = PA_INVALID_INDEX;
    uint32_t _sink_index = PA_INVALID_INDEX;

    std::thread _render_thread;
    std::thread _processing_thread;
    uint32_t _capture_sample_count = 0;
    uint32_t _render_sample_count = 0;

    // The events the capture and render threads wait for.
    std::mutex _event_mutex;
    std::condition_variable _event_cond;
    bool _ready_event = false;  // auto-reset
    bool _render_event = false; // auto-reset
    bool _stop_event = false;   // manual-reset
    std::atomic_bool _device_lost{false};

    int64_t _last_device_ts = 0;
    int64_t _start_time = 0;
    int64_t _base_ts = 0;           // time stamps count samples from here
    int64_t _samples_since_base = 0;

    std::deque<AVFrame *> _frame_queue;
    mutable std::mutex _queue_mutex;
    std::condition_variable _queue_cond;
    std::atomic_bool _processing_stop{false};
    int _max_queue_size = kMaxQueueSize;
    int64_t _queue_peak = 0;
    std::atomic<int64_t> _dropped{0};

    std::atomic_bool _is_muted{false};     // the endpoint's own mute, as last seen
    std::atomic_bool _muted_by_owner{false}; // setMute: lasts until setMute(false)
    std::atomic<float> _volume{1.0f};
    std::atomic<float> _meter_peak{0.0f};
    std::atomic<int64_t> _meter_at{0};
    std::atomic_bool _endpoint_queries_failing{false};
    std::atomic<int> _drain_polls{0};
    std::atomic<int64_t> _empty_polls{0};
};

} // namespace am
