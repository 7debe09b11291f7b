/*
 * Scripted endpoints and a device-free recorder for tests. fake_endpoints holds per-id results,
 * peak levels and mute behind one mutex, along with a journal and a count of live fakes. Each
 * record_audio_fake made over it reads the state for its id at init, start, get_peak_value and
 * getMute. After start, record_loop generates frames on the fake's own thread. It delivers them to
 * the data callback until the frame limit is reached, the error frame is hit, or stop clears
 * _running and wakes the waits through _cond.
 */
#include "record_audio_fake.h"

#include "error_code.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/time.h>
}

namespace am {

void fake_endpoints::set(const std::string &id, const endpoint &e)
{
    std::lock_guard<std::mutex> g(_mutex);
    for (auto &p : _endpoints) {
        if (p.first == id) {
            p.second.e = e;
            // Replacing an endpoint bumps its generation, so recorders restart its peak levels
            // from the first; a new id starts at generation 0.
            ++p.second.generation;
            return;
        }
    }
    _endpoints.push_back({id, state{e, 0}});
}

void fake_endpoints::set_peaks(const std::string &id, std::vector<float> peaks)
{
    // Copies the current endpoint, or a default one for an unknown id, so that its results and
    // mute carry over into set.
    endpoint e = get(id).e;
    e.peaks = std::move(peaks);
    set(id, e);
}

void fake_endpoints::set_muted(const std::string &id, bool muted)
{
    std::lock_guard<std::mutex> g(_mutex);
    for (auto &p : _endpoints) {
        if (p.first == id) {
            // A mute change leaves the generation unchanged, so readers keep their place in the
            // peak levels.
            p.second.e.muted = muted;
            return;
        }
    }
    endpoint e;
    e.muted = muted;
    _endpoints.push_back({id, state{e, 0}});
}

fake_endpoints::state fake_endpoints::get(const std::string &id) const
{
    std::lock_guard<std::mutex> g(_mutex);
    for (const auto &p : _endpoints)
        if (p.first == id)
            return p.second;
    // An unknown id reads as a default endpoint at generation 0.
    return state();
}

std::vector<std::string> fake_endpoints::journal() const
{
    std::lock_guard<std::mutex> g(_mutex);
    return _journal;
}

void fake_endpoints::clear_journal()
{
    std::lock_guard<std::mutex> g(_mutex);
    _journal.clear();
}

int fake_endpoints::alive() const
{
    std::lock_guard<std::mutex> g(_mutex);
    return _alive;
}

void fake_endpoints::note(const std::string &line)
{
    std::lock_guard<std::mutex> g(_mutex);
    _journal.push_back(line);
}

void fake_endpoints::born()
{
    std::lock_guard<std::mutex> g(_mutex);
    ++_alive;
}

void fake_endpoints::died()
{
    std::lock_guard<std::mutex> g(_mutex);
    --_alive;
}

std::function<record_audio *(int)> fake_endpoints::factory(const std::shared_ptr<fake_endpoints> &endpoints)
{
    return [endpoints](int type) -> record_audio * {
        // The lambda holds the shared pointer, so the endpoints live at least as long as the
        // factory.
        return type == 2 ? new record_audio_fake(record_audio_fake::config(), endpoints) : nullptr;
    };
}

record_audio_fake::record_audio_fake(const config &cfg, std::shared_ptr<fake_endpoints> endpoints)
    : _cfg(cfg)
    , _endpoints(std::move(endpoints))
{
    // Paired with died in the destructor, so alive counts fakes that are not yet deleted.
    if (_endpoints)
        _endpoints->born();
}

record_audio_fake::record_audio_fake()
    : record_audio_fake(config())
{
}

record_audio_fake::~record_audio_fake()
{
    // Joins the thread before the endpoints record the deletion.
    stop();
    if (_endpoints) {
        if (!_device_id.empty())
            _endpoints->note("delete " + _device_id);
        _endpoints->died();
    }
}

int record_audio_fake::init(const std::string &device_name, const std::string &device_id, bool is_input)
{
    if (_inited)
        return AE_NO;
    if (_endpoints) {
        // The id is stored before the result is checked, so a fake whose init failed still
        // journals "delete <id>".
        _device_id = device_id;
        // The endpoint's result is checked before the config's; for example, "init mic in -> 0" is
        // journaled and then init continues.
        const int result = _endpoints->get(device_id).e.init_result;
        _endpoints->note("init " + device_id + (is_input ? " in" : " out") + " -> " + std::to_string(result));
        if (result != AE_NO)
            return result;
    }
    if (_cfg.init_result != AE_NO)
        return _cfg.init_result;
    _device_name = device_name;
    _device_id = device_id;
    _is_input = is_input;
    _sample_rate = _cfg.sample_rate;
    _channel_num = _cfg.channels;
    _channel_layout = default_channel_mask(_cfg.channels);
    _sample_fmt = _cfg.sample_fmt;
    _bit_per_sample = av_get_bytes_per_sample(AVSampleFormat(_cfg.sample_fmt)) * 8;
    _bit_rate = _sample_rate * _channel_num * _bit_per_sample;
    _inited = true;
    return AE_NO;
}

int record_audio_fake::start()
{
    if (_running)
        return AE_NO;
    if (_endpoints) {
        // A fake that was never inited journals AE_NEED_INIT as its start result.
        const int result = _inited ? _endpoints->get(_device_id).e.start_result : int(AE_NEED_INIT);
        _endpoints->note("start " + _device_id + " -> " + std::to_string(result));
        if (result != AE_NO)
            return result;
    }
    if (!_inited)
        return AE_NEED_INIT;
    _start_time = av_gettime_relative();
    _running = true;
    _thread = std::thread(&record_audio_fake::record_loop, this);
    return AE_NO;
}

int record_audio_fake::stop()
{
    {
        std::lock_guard<std::mutex> g(_mutex);
        _running = false;
    }
    _cond.notify_all();
    if (_thread.joinable())
        _thread.join();
    return AE_NO;
}

void record_audio_fake::record_loop()
{
    // For example, 480 samples at 48000 Hz give 10000 µs per frame.
    const int64_t frameUs = int64_t(_cfg.frame_samples) * 1000000 / _cfg.sample_rate;
    int64_t n = 0;
    int64_t sample = 0;
    while (_running) {
        // The error is checked before the frame limit: with error_after_frames 3, frames 0 to 2
        // are delivered, then the callback runs and the thread ends without idling.
        if (_cfg.error_after_frames >= 0 && n == _cfg.error_after_frames) {
            if (_on_error)
                _on_error(_cfg.error_code, _callback_index);
            return;
        }
        if (_cfg.frame_limit >= 0 && n >= _cfg.frame_limit)
            break;
        AVFrame *f = av_frame_alloc();
        f->format = _sample_fmt;
        f->sample_rate = _sample_rate;
        f->nb_samples = _cfg.frame_samples;
        av_channel_layout_default(&f->ch_layout, _channel_num);
        // Timestamps are in microseconds, matching get_time_base: frame n gets _start_time + n *
        // 10000 for 480 samples at 48 kHz.
        f->pts = f->pkt_dts = _start_time + n * frameUs;
        // If allocation fails, delivery is skipped but n and sample still advance, so later
        // timestamps stay on schedule.
        if (av_frame_get_buffer(f, 0) == 0) {
            // Volume only gates: at 0.05 or below, or when muted, the output is silent; otherwise
            // the amplitude is not scaled.
            const bool silent = _muted || _volume <= 0.05f || _cfg.tone_hz <= 0;
            for (int i = 0; i < _cfg.frame_samples; ++i) {
                // sample runs on across frames, so the sine continues across frame boundaries.
                const double v = silent ? 0.0
                                        : _cfg.amplitude
                                              * std::sin(2 * M_PI * _cfg.tone_hz * double(sample + i) / _sample_rate);
                for (int c = 0; c < _channel_num; ++c) {
                    // Samples are interleaved: with 2 channels, sample i goes to slots 2i and 2i+1
                    // of data[0].
                    const int k = i * _channel_num + c;
                    if (_sample_fmt == AV_SAMPLE_FMT_S16)
                        reinterpret_cast<int16_t *>(f->data[0])[k] = int16_t(v * 32767.0);
                    else
                        reinterpret_cast<float *>(f->data[0])[k] = float(v);
                }
            }
            if (_on_data)
                _on_data(f, _callback_index);
            ++_delivered;
        }
        av_frame_free(&f);
        ++n;
        sample += _cfg.frame_samples;
        if (_cfg.real_time) {
            std::unique_lock<std::mutex> lk(_mutex);
            // The deadline is measured from the start time, so slow callbacks do not make delays
            // pile up; stop wakes the wait early.
            const int64_t due = _start_time + n * frameUs;
            const int64_t wait = due - av_gettime_relative();
            if (wait > 0)
                _cond.wait_for(lk, std::chrono::microseconds(wait), [this] { return !_running; });
        }
    }
    // Nothing more to deliver: idle until stopped, as a quiet device would.
    std::unique_lock<std::mutex> lk(_mutex);
    _cond.wait(lk, [this] { return !_running; });
}

float record_audio_fake::get_peak_value()
{
    if (!_inited)
        return -1.0f;
    // Without endpoints, the peak is the configured amplitude.
    if (!_endpoints)
        return float(_cfg.amplitude);
    const fake_endpoints::state s = _endpoints->get(_device_id);
    // New levels set on the endpoint send this recorder back to the first one.
    if (s.generation != _peak_generation) {
        _peak_generation = s.generation;
        _peak_cursor = 0;
    }
    if (s.e.peaks.empty())
        return 0.0f;
    // The cursor is clamped to the last level: with peaks {0.2, 0.8}, reads return 0.2, 0.8, 0.8
    // and so on.
    const float peak = s.e.peaks[std::min(_peak_cursor, s.e.peaks.size() - 1)];
    ++_peak_cursor;
    return peak;
}

AVRational record_audio_fake::get_time_base()
{
    return AVRational{1, 1000000};
}

int64_t record_audio_fake::get_start_time()
{
    return _start_time;
}

int record_audio_fake::setVolume(float volume)
{
    // Clamped to 0 to 1, so 1.5 becomes 1.
    _volume = std::min(1.0f, std::max(0.0f, volume));
    return AE_NO;
}

float record_audio_fake::getVolume()
{
    return _volume;
}

int record_audio_fake::setMute(bool mute)
{
    // The local flag silences generated frames; with endpoints and after init, getMute reports the
    // endpoint's state instead.
    _muted = mute;
    return AE_NO;
}

bool record_audio_fake::getMute()
{
    if (_endpoints && _inited)
        return _endpoints->get(_device_id).e.muted;
    return _muted;
}

} // namespace am
