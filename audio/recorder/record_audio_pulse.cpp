/*
 * Captures a PulseAudio source directly through libpulse, stamps each chunk in microseconds and
 * delivers it as an AVFrame. The source is a microphone for input, or a sink's monitor for output.
 * init resolves the endpoint, fixes the format from the source's spec and connects a corked record
 * stream; for output it also connects a corked silent playback stream on the sink. start uncorks
 * these streams and runs record_loop, processing_loop and, for output, render_loop. libpulse's
 * loop thread raises events under _event_mutex. record_loop reads chunks with the loop locked,
 * stamps them in stamp_packet and queues copies in pre_process_data, and processing_loop hands
 * them to _on_data outside that lock. Subscription and moved events keep the names and indexes
 * under _name_mutex current, follow changes of the default device and mark the endpoint lost.
 */
#include "record_audio_pulse.h"

#include "am_log.h"
#include "devices.h"
#include "error_code.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/time.h>
}

namespace am {

namespace {

// A packet that takes longer than this to copy, queue or release is worth a line in the log.
constexpr int64_t kSlowUs = 2000;
// Time stamps follow the sample count, slewed towards the server's clock by at most kSlewUs a packet;
// when the two part by more than kResyncUs (a dropout), they restart from the clock.
constexpr int64_t kResyncUs = 200000;
// Example: a clock error of 64000 us gives error / 32 = 2000, which is clamped to 500, so a 64 ms
// drift takes many packets to absorb while a 250 ms jump resyncs at once.
constexpr int64_t kSlewUs = 500;
// Consecutive stamps more than this far apart are logged as a gap; nothing else changes.
constexpr int64_t kGapWarnUs = 200000;

// Builds an FFmpeg channel mask from the server's channel map. It falls back to the default mask
// for the channel count when a position has no FFmpeg bit, when a bit repeats, or when the bit
// count differs from the channel count. Example: FRONT_LEFT, FRONT_RIGHT gives AV_CH_FRONT_LEFT |
// AV_CH_FRONT_RIGHT. The mask drops the map's order; map_from_mask later asks the server for the
// mask's own order.
uint64_t mask_from_map(const pa_channel_map &map, int channels)
{
    uint64_t mask = 0;
    for (int i = 0; i < map.channels; ++i) {
        uint64_t bit = 0;
        switch (map.map[i]) {
        case PA_CHANNEL_POSITION_MONO: bit = AV_CH_FRONT_CENTER; break;
        case PA_CHANNEL_POSITION_FRONT_LEFT: bit = AV_CH_FRONT_LEFT; break;
        case PA_CHANNEL_POSITION_FRONT_RIGHT: bit = AV_CH_FRONT_RIGHT; break;
        case PA_CHANNEL_POSITION_FRONT_CENTER: bit = AV_CH_FRONT_CENTER; break;
        case PA_CHANNEL_POSITION_LFE: bit = AV_CH_LOW_FREQUENCY; break;
        case PA_CHANNEL_POSITION_REAR_LEFT: bit = AV_CH_BACK_LEFT; break;
        case PA_CHANNEL_POSITION_REAR_RIGHT: bit = AV_CH_BACK_RIGHT; break;
        case PA_CHANNEL_POSITION_REAR_CENTER: bit = AV_CH_BACK_CENTER; break;
        case PA_CHANNEL_POSITION_SIDE_LEFT: bit = AV_CH_SIDE_LEFT; break;
        case PA_CHANNEL_POSITION_SIDE_RIGHT: bit = AV_CH_SIDE_RIGHT; break;
        case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER: bit = AV_CH_FRONT_LEFT_OF_CENTER; break;
        case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER: bit = AV_CH_FRONT_RIGHT_OF_CENTER; break;
        default: break;
        }
        // A repeat arises, for example, when MONO and FRONT_CENTER both map to AV_CH_FRONT_CENTER.
        if (!bit || (mask & bit))
            return default_channel_mask(channels); // a position FFmpeg cannot name: count only
        mask |= bit;
    }
    // Only an ordered native layout matches the interleaved data; otherwise describe by count.
    if (mask == 0 || av_popcount64(mask) != channels)
        return default_channel_mask(channels);
    return mask;
}

// The stream's channel order must be FFmpeg's native order of the mask, so the server remaps for us.
pa_channel_map map_from_mask(uint64_t mask, int channels)
{
    // The entries are in ascending AV_CH_ bit order, which is FFmpeg's native interleaving order,
    // so walking them orders the map as FFmpeg expects the samples.
    static const std::pair<uint64_t, pa_channel_position_t> kPositions[] = {
        {AV_CH_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_LEFT},
        {AV_CH_FRONT_RIGHT, PA_CHANNEL_POSITION_FRONT_RIGHT},
        {AV_CH_FRONT_CENTER, PA_CHANNEL_POSITION_FRONT_CENTER},
        {AV_CH_LOW_FREQUENCY, PA_CHANNEL_POSITION_LFE},
        {AV_CH_BACK_LEFT, PA_CHANNEL_POSITION_REAR_LEFT},
        {AV_CH_BACK_RIGHT, PA_CHANNEL_POSITION_REAR_RIGHT},
        {AV_CH_FRONT_LEFT_OF_CENTER, PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER},
        {AV_CH_FRONT_RIGHT_OF_CENTER, PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER},
        {AV_CH_BACK_CENTER, PA_CHANNEL_POSITION_REAR_CENTER},
        {AV_CH_SIDE_LEFT, PA_CHANNEL_POSITION_SIDE_LEFT},
        {AV_CH_SIDE_RIGHT, PA_CHANNEL_POSITION_SIDE_RIGHT},
    };
    pa_channel_map map;
    pa_channel_map_init(&map);
    // One channel always uses the server's mono position, whatever the mask says.
    if (channels == 1) {
        pa_channel_map_init_mono(&map);
        return map;
    }
    for (const auto &p : kPositions) {
        // Mask bits that are not in the table are skipped, and the map never grows beyond
        // PA_CHANNELS_MAX.
        if ((mask & p.first) && map.channels < PA_CHANNELS_MAX)
            map.map[map.channels++] = p.second;
    }
    // When the mask does not name every channel, the server's default map for that channel count
    // is used instead.
    if (map.channels != channels)
        pa_channel_map_init_extend(&map, unsigned(channels), PA_CHANNEL_MAP_DEFAULT);
    return map;
}

// Moves a record stream to another source; the outcome arrives as the stream's moved or state event.
void pulse_move_quietly(pa_context *c, uint32_t streamIndex, const char *sourceName)
{
    // Nothing waits for the operation and no callback is given: the reference is dropped at once,
    // and the outcome shows up only through stream events.
    pa_operation *op = pa_context_move_source_output_by_name(c, streamIndex, sourceName, nullptr, nullptr);
    if (op)
        pa_operation_unref(op);
}

// Used only in log lines; it returns "unknown" instead of a null pointer for a negative or unnamed
// format.
const char *fmt_name(int fmt)
{
    const char *n = av_get_sample_fmt_name(AVSampleFormat(fmt));
    return n ? n : "unknown";
}

} // namespace

// Each object makes its own connection, once. If it fails, every init on this object returns
// AE_CO_INITED_FAILED.
record_audio_pulse::record_audio_pulse()
{
    std::string err;
    _co_inited = _loop.connect("varnolt-recorder", &err);
    if (!_co_inited)
        AM_LOG_ERROR("obj=%p, connect to sound server failed, %s, error:%s", (void *)this,
                     error_text(AE_CO_INITED_FAILED), err.c_str());
}

record_audio_pulse::~record_audio_pulse()
{
    AM_LOG_INFO("obj=%p, ~record_audio_pulse start...", (void *)this);
    // stop joins every thread before release_resources disconnects the streams those threads use.
    stop();
    release_resources();
    AM_LOG_INFO("obj=%p, ~record_audio_pulse end.", (void *)this);
}

int record_audio_pulse::init(const std::string &device_name, const std::string &device_id, bool is_input)
{
    AM_LOG_INFO("obj=%p, pulse start to initialize in %s mode with: %s", (void *)this,
                is_input ? "input" : "output", device_name.c_str());
    // The connection is checked before the _inited shortcut, so an object whose connection was
    // given up never reports success.
    if (!_co_inited)
        return AE_CO_INITED_FAILED;
    if (_inited)
        return AE_NO;

    _device_name = device_name;
    _device_id = device_id;
    _is_input = is_input;
    // Only the exact id "Default" counts as default; an empty id is looked up as a name. This flag
    // decides whether the streams may be moved by the server and whether default changes are
    // followed.
    _use_default_device = device_id == "Default";

    int ret = AE_NO;
    std::string reason;
    do {
        // The loop lock is held for the whole setup, so no stream or subscription callback runs
        // until this block ends, apart from the waits below.
        pulse::Locker lock(_loop);
        pulse::ServerDefaults defaults;
        if (!pulse::Devices::defaultsLocked(_loop, defaults)) {
            ret = AE_CO_CREATE_FAILED;
            break;
        }
        pulse::DeviceInfo source;
        pulse::DeviceInfo sink;
        if (is_input) {
            // A capture endpoint is a source that is not a monitor: a sink's monitor is the computer's
            // sound, which "microphone" must never record (nor "both" mix in twice).
            const bool found = _use_default_device
                                   ? pulse::Devices::defaultCaptureLocked(_loop, defaults.source, source)
                                   : pulse::Devices::findLocked(_loop, true, device_id, source) && !source.isMonitor;
            if (!found) {
                ret = AE_CO_GETENDPOINT_FAILED;
                break;
            }
        } else {
            // For output the capture reads the sink's monitor, while the sink itself is kept for
            // volume, mute and the keep-alive stream.
            const std::string name = _use_default_device ? defaults.sink : device_id;
            if (!pulse::Devices::findLocked(_loop, false, name, sink)
                || !pulse::Devices::findLocked(_loop, true, sink.monitorSource, source)) {
                ret = AE_CO_GETENDPOINT_FAILED;
                break;
            }
        }
        // _microphone records the capture source that return_to_microphone prefers after a move.
        if (is_input)
            _microphone = source.name;
        {
            // These fields are read and changed by loop-thread callbacks, hence the mutex. For
            // input the sink fields stay those of an empty DeviceInfo.
            std::lock_guard<std::mutex> g(_name_mutex);
            _source_name = source.name;
            _source_index = source.index;
            _sink_name = sink.name;
            _sink_index = sink.index;
        }

        // init_format rejects source formats that have no FFmpeg sample format.
        if (!init_format(source.spec, source.map)) {
            ret = AE_CO_GET_FORMAT_FAILED;
            break;
        }

        // The stream asks for the little-endian variant chosen in init_format and for channels in
        // FFmpeg order; the server converts a source that differs.
        pa_sample_spec spec;
        spec.format = _pa_format;
        spec.rate = uint32_t(_sample_rate);
        spec.channels = uint8_t(_channel_num);
        pa_channel_map map = map_from_mask(_channel_layout, _channel_num);
        // The keep-alive playback stream reuses this map in init_render.
        _pa_map = map;
        // The stream says what it is for: speech capture (our category 9) or the computer's sound.
        pa_proplist *props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, is_input ? "varnolt capture" : "varnolt loopback");
        // pa_proplist_sets returns 0 on success and a negative value otherwise. Output sets no
        // category, so categorySet stays 0 and nothing is logged for it.
        const int categorySet = is_input ? pa_proplist_sets(props, "varnolt.audio.category", "9") : 0;
        _stream = pa_stream_new_with_proplist(_loop.context(), is_input ? "varnolt capture" : "varnolt loopback",
                                              &spec, &map, props);
        pa_proplist_free(props);
        if (!_stream) {
            reason = _loop.lastError();
            ret = AE_CO_ACTIVE_DEVICE_FAILED;
            break;
        }
        if (is_input) {
            if (categorySet == 0)
                AM_LOG_INFO("obj=%p, SetClientProperties success, category=%d", (void *)this, kSpeechCategory);
            else
                AM_LOG_ERROR("obj=%p, SetClientProperties failed: %d", (void *)this, categorySet);
        }
        // The shared state callback both wakes the connect waits here and marks the endpoint lost
        // once init has finished.
        pa_stream_set_state_callback(_stream, &record_audio_pulse::on_stream_state, this);
        pa_stream_set_read_callback(_stream, &record_audio_pulse::on_stream_read, this);
        pa_stream_set_moved_callback(_stream, &record_audio_pulse::on_stream_moved, this);

        // A 10 s buffer so a stalled consumer never overruns the server side; 10 ms fragments.
        const size_t frameBytes = pa_frame_size(&spec);
        pa_buffer_attr attr;
        // Example at 48 kHz stereo float (8-byte frames): maxlength is 3840000 bytes and fragsize
        // is 3840 bytes.
        attr.maxlength = uint32_t(pa_usec_to_bytes(10 * PA_USEC_PER_SEC, &spec));
        attr.fragsize = uint32_t(pa_usec_to_bytes(10 * PA_USEC_PER_MSEC, &spec));
        // The value -1 leaves these playback-side fields to the server.
        attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
        // START_CORKED keeps data from flowing until start uncorks the stream. AUTO_TIMING_UPDATE
        // keeps the timing info that stamp_packet reads for source_usec current.
        int flags = PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING
                    | PA_STREAM_AUTO_TIMING_UPDATE;
        // A chosen device stays chosen: its removal is reported instead of silently moving elsewhere.
        if (!_use_default_device)
            flags |= PA_STREAM_DONT_MOVE;
        if (pa_stream_connect_record(_stream, source.name.c_str(), &attr, pa_stream_flags_t(flags)) < 0) {
            reason = _loop.lastError();
            AM_LOG_ERROR("obj=%p, initialize audio client failed: %s", (void *)this, reason.c_str());
            ret = AE_CO_AUDIOCLIENT_INIT_FAILED;
            break;
        }
        pa_stream_state_t st;
        // The loop lock is held here, and the state callback signals the loop on every change,
        // which wakes this wait.
        while ((st = pa_stream_get_state(_stream)) == PA_STREAM_CREATING)
            _loop.wait();
        if (st != PA_STREAM_READY) {
            reason = _loop.lastError();
            AM_LOG_ERROR("obj=%p, initialize audio client failed: %s", (void *)this, reason.c_str());
            ret = AE_CO_AUDIOCLIENT_INIT_FAILED;
            break;
        }
        // The granted maxlength in frames; in the example above, 3840000 / 8 = 480000. If the
        // server returns no attributes, the previous value stays.
        if (const pa_buffer_attr *got = pa_stream_get_buffer_attr(_stream))
            _capture_sample_count = uint32_t(got->maxlength / frameBytes);
        AM_LOG_INFO("obj=%p, _capture_sample_count=%d", (void *)this, int(_capture_sample_count));

        // Only output needs a playback stream; its failure fails the whole init.
        if (!is_input) {
            ret = init_render();
            if (ret != AE_NO)
                break;
        }

        // Removal of our endpoint and changes of the default arrive here.
        _loop.subscribe(pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                               | PA_SUBSCRIPTION_MASK_SERVER),
                        [this](pa_subscription_event_type_t t, uint32_t idx) { on_subscription(t, idx); });
    } while (false);

    // _inited is set before init_volume_control; on failure, release_resources clears it again.
    if (ret == AE_NO) {
        _inited = true;
        ret = init_volume_control();
    }
    if (ret != AE_NO) {
        AM_LOG_ERROR("obj=%p, pulse initialize failed,%s,error:%s", (void *)this, error_text(ret),
                     reason.empty() ? _loop.lastError().c_str() : reason.c_str());
        release_resources();
        // Like the connection made at construction, which the failed attempt gives up: a later init
        // on this object returns 7 and the owner builds a new recorder.
        _co_inited = false;
        return ret;
    }

    // A failed read here leaves false and 0.0. A volume at or below 0.05 makes pre_process_data
    // write silence until record_loop's once-a-second check reads the endpoint.
    _is_muted = getMute();
    _volume = getVolume();
    AM_LOG_INFO("obj=%p, pulse initialize in %s mode with: %s success, _is_muted=%d, _volume=%.3f, error:%d",
                (void *)this, is_input ? "input" : "output", device_name.c_str(), int(_is_muted.load()),
                double(_volume.load()), 0);
    return AE_NO;
}

// Maps the server's sample format to a packed FFmpeg format and to the little-endian format the
// stream will ask for. Example: S24_32BE becomes AV_SAMPLE_FMT_S32 with 24 valid bits, requested
// as S32LE. For 48 kHz stereo that gives a bit rate of 48000 * 2 * 32 = 3072000. Formats without a
// match keep fmt = -1 and fail.
bool record_audio_pulse::init_format(const pa_sample_spec &spec, const pa_channel_map &map)
{
    int fmt = -1;
    int bits = 0;
    int validBits = 0;
    pa_sample_format_t want = PA_SAMPLE_INVALID;
    switch (spec.format) {
    case PA_SAMPLE_U8:
        fmt = AV_SAMPLE_FMT_U8; bits = validBits = 8; want = PA_SAMPLE_U8;
        break;
    case PA_SAMPLE_S16LE:
    case PA_SAMPLE_S16BE:
        fmt = AV_SAMPLE_FMT_S16; bits = validBits = 16; want = PA_SAMPLE_S16LE;
        break;
    case PA_SAMPLE_S32LE:
    case PA_SAMPLE_S32BE:
        fmt = AV_SAMPLE_FMT_S32; bits = validBits = 32; want = PA_SAMPLE_S32LE;
        break;
    case PA_SAMPLE_S24_32LE:
    case PA_SAMPLE_S24_32BE:
        // 24 valid bits in a 32-bit container: taken as 32-bit samples (the server aligns them high).
        fmt = AV_SAMPLE_FMT_S32; bits = 32; validBits = 24; want = PA_SAMPLE_S32LE;
        break;
    case PA_SAMPLE_FLOAT32LE:
    case PA_SAMPLE_FLOAT32BE:
        fmt = AV_SAMPLE_FMT_FLT; bits = validBits = 32; want = PA_SAMPLE_FLOAT32LE;
        break;
    default: // packed 24-bit, A-law, mu-law
        bits = int(pa_sample_size_of_format(spec.format) * 8);
        validBits = bits;
        break;
    }
    _channel_num = spec.channels;
    _channel_layout = mask_from_map(map, spec.channels);
    _sample_rate = int(spec.rate);
    _bit_per_sample = bits;
    _bit_rate = int(spec.rate) * spec.channels * bits;
    _sample_fmt = fmt;
    _pa_format = want;
    // The fields are filled even on failure, so the error log can show them.
    if (fmt < 0) {
        AM_LOG_ERROR("obj=%p, unsupported pulse sample format: layout=0x%llx, channels=%d, sample_rate=%d, "
                     "bits_per_sample=%d, valid_bits=%d, pa_format=%s",
                     (void *)this, (unsigned long long)_channel_layout, _channel_num, _sample_rate, bits,
                     validBits, pa_sample_format_to_string(spec.format));
        return false;
    }
    AM_LOG_INFO("obj=%p, pulse got format: layout=0x%llx, channels=%d, sample_rate=%d, bit_per_sample=%d, "
                "valid_bits=%d, bit_rate=%d, pa_format=%s, sample_fmt=%s",
                (void *)this, (unsigned long long)_channel_layout, _channel_num, _sample_rate, bits, validBits,
                _bit_rate, pa_sample_format_to_string(spec.format), fmt_name(fmt));
    return true;
}

int record_audio_pulse::init_render()
{
    // Called with the loop locked. The silent stream keeps the sink running (an idle sink suspends and
    // its monitor goes quiet).
    int ret = AE_NO;
    std::string sinkName;
    {
        std::lock_guard<std::mutex> g(_name_mutex);
        // The name is copied under the mutex and then used without it.
        sinkName = _sink_name;
    }
    pa_sample_spec spec;
    spec.format = _pa_format;
    spec.rate = uint32_t(_sample_rate);
    spec.channels = uint8_t(_channel_num);
    do {
        // Same spec and map as the capture stream, so the silence needs no conversion.
        _render_stream = pa_stream_new(_loop.context(), "varnolt loopback keep-alive", &spec, &_pa_map);
        if (!_render_stream) {
            ret = AE_CO_ACTIVE_DEVICE_FAILED;
            break;
        }
        pa_stream_set_state_callback(_render_stream, &record_audio_pulse::on_stream_state, this);
        pa_stream_set_write_callback(_render_stream, &record_audio_pulse::on_render_write, this);
        // A short buffer: the server sizes the sink's latency (and the monitor's block size) from the
        // streams on it, and a long one would make the captured sound arrive in seconds-long blocks.
        pa_buffer_attr attr;
        attr.maxlength = uint32_t(-1);
        // 100 ms of audio; at 48 kHz stereo float that is 38400 bytes.
        attr.tlength = uint32_t(pa_usec_to_bytes(100 * PA_USEC_PER_MSEC, &spec));
        attr.prebuf = uint32_t(-1);
        attr.minreq = uint32_t(-1);
        attr.fragsize = uint32_t(-1);
        int flags = PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY;
        if (!_use_default_device)
            flags |= PA_STREAM_DONT_MOVE;
        if (pa_stream_connect_playback(_render_stream, sinkName.c_str(), &attr, pa_stream_flags_t(flags), nullptr,
                                       nullptr) < 0) {
            AM_LOG_ERROR("obj=%p, init_render initialize audio client failed: %s", (void *)this,
                         _loop.lastError().c_str());
            ret = AE_CO_AUDIOCLIENT_INIT_FAILED;
            break;
        }
        pa_stream_state_t st;
        while ((st = pa_stream_get_state(_render_stream)) == PA_STREAM_CREATING)
            _loop.wait();
        if (st != PA_STREAM_READY) {
            AM_LOG_ERROR("obj=%p, init_render initialize audio client failed: %s", (void *)this,
                         _loop.lastError().c_str());
            ret = AE_CO_AUDIOCLIENT_INIT_FAILED;
            break;
        }
        const pa_buffer_attr *got = pa_stream_get_buffer_attr(_render_stream);
        if (!got) {
            ret = AE_CO_GET_VALUE_FAILED;
            break;
        }
        // The granted tlength in frames; it is used only in log lines.
        _render_sample_count = uint32_t(got->tlength / pa_frame_size(&spec));
        // Prime with silence.
        size_t writable = pa_stream_writable_size(_render_stream);
        if (writable == size_t(-1)) {
            ret = AE_CO_GET_VALUE_FAILED;
            break;
        }
        if (writable > 0) {
            // Silence is 0x80 for unsigned 8-bit samples and all-zero bytes for signed and float
            // formats.
            std::vector<uint8_t> zeros(writable, _pa_format == PA_SAMPLE_U8 ? 0x80 : 0);
            if (pa_stream_write(_render_stream, zeros.data(), zeros.size(), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                ret = AE_CO_RELEASE_BUFFER_FAILED;
                break;
            }
        }
    } while (false);
    // Failure is logged and returned; any stream already created stays in _render_stream until
    // release_resources frees it.
    if (ret != AE_NO)
        AM_LOG_ERROR("obj=%p, init render failed, %s, error:%s", (void *)this, error_text(ret),
                     _loop.lastError().c_str());
    AM_LOG_INFO("obj=%p, init render sample count: %d", (void *)this, int(_render_sample_count));
    return ret;
}

// Succeeds only when the endpoint's name is known; volume and mute are later reached by that name
// through pulse::Devices.
int record_audio_pulse::init_volume_control()
{
    std::lock_guard<std::mutex> g(_name_mutex);
    AM_LOG_INFO("obj=%p, init volume control, device=%s", (void *)this,
                (_is_input ? _source_name : _sink_name).c_str());
    if ((_is_input ? _source_name : _sink_name).empty())
        return AE_CO_GETENDPOINT_FAILED;
    return AE_NO;
}

// Returns -1 on error, 0 when the last level is stale, and otherwise a level in 0..1. The meter
// stream is opened on the first call.
float record_audio_pulse::get_peak_value()
{
    if (!_inited) {
        AM_LOG_ERROR("obj=%p, Cannot get peak meter: not initialized, _is_input=%d, _device_name=%s", (void *)this,
                     int(_is_input), _device_name.c_str());
        return -1.0f;
    }
    // The endpoint's own level, as the server measures it on a peak-detecting stream of its source (the
    // sink's monitor for a render endpoint): it works whether or not capture runs, and every call reads
    // the level of the moment rather than what was loudest since the last call.
    {
        pulse::Locker lock(_loop);
        // If opening fails after the stream was created, _meter stays set and the state check
        // below reports it on this and later calls.
        if (!_meter && open_meter_locked() != AE_NO) {
            AM_LOG_ERROR("obj=%p, Cannot get IAudioMeterInformation: %s", (void *)this, _loop.lastError().c_str());
            return -1.0f;
        }
        if (pa_stream_get_state(_meter) != PA_STREAM_READY) {
            AM_LOG_ERROR("obj=%p, GetPeakValue failed: %s, _is_input=%d, _device_name=%s", (void *)this,
                         _loop.lastError().c_str(), int(_is_input), _device_name.c_str());
            return -1.0f;
        }
    }
    // A level older than a few meter periods is gone: the endpoint is silent or suspended.
    if (av_gettime_relative() - _meter_at.load() > kMeterStaleUs)
        return 0.0f;
    return _meter_peak.load();
}

// The caller holds the loop lock. A mono float stream with PEAK_DETECT at kMeterRate delivers one
// peak value per period.
int record_audio_pulse::open_meter_locked()
{
    const std::string sourceName = [this] {
        std::lock_guard<std::mutex> g(_name_mutex);
        return _source_name;
    }();
    if (sourceName.empty() || !_loop.isConnected())
        return AE_CO_GETENDPOINT_FAILED;
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_FLOAT32NE;
    spec.rate = kMeterRate;
    spec.channels = 1;
    _meter = pa_stream_new(_loop.context(), "varnolt peak meter", &spec, nullptr);
    if (!_meter)
        return AE_CO_ACTIVE_DEVICE_FAILED;
    pa_stream_set_state_callback(_meter, &record_audio_pulse::on_meter_state, this);
    pa_stream_set_read_callback(_meter, &record_audio_pulse::on_meter_read, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    attr.fragsize = sizeof(float); // one peak per meter period
    // The meter must not keep an idle device awake; a "Default" recorder's meter moves with its capture.
    int flags = PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND;
    if (!_use_default_device)
        flags |= PA_STREAM_DONT_MOVE;
    if (pa_stream_connect_record(_meter, sourceName.c_str(), &attr, pa_stream_flags_t(flags)) < 0)
        return AE_CO_AUDIOCLIENT_INIT_FAILED;
    pa_stream_state_t st;
    while ((st = pa_stream_get_state(_meter)) == PA_STREAM_CREATING)
        _loop.wait();
    return st == PA_STREAM_READY ? AE_NO : AE_CO_AUDIOCLIENT_INIT_FAILED;
}

// Only wakes the connect wait in open_meter_locked; a failed meter never marks the endpoint lost.
void record_audio_pulse::on_meter_state(pa_stream *, void *self)
{
    static_cast<record_audio_pulse *>(self)->_loop.signal();
}

// Drains every readable chunk on the loop thread, keeping the last whole float of each chunk as
// the level, clamped to 0..1 and timestamped. A hole (null data) is dropped without updating the
// level.
void record_audio_pulse::on_meter_read(pa_stream *s, size_t, void *self)
{
    auto *me = static_cast<record_audio_pulse *>(self);
    const void *data = nullptr;
    size_t nbytes = 0;
    while (pa_stream_readable_size(s) > 0) {
        if (pa_stream_peek(s, &data, &nbytes) < 0)
            return;
        if (nbytes == 0)
            return;
        if (data && nbytes >= sizeof(float)) {
            float v;
            // Example: with nbytes = 12 the offset is (12 / 4 - 1) * 4 = 8, the last whole float.
            std::memcpy(&v, static_cast<const uint8_t *>(data) + (nbytes / sizeof(float) - 1) * sizeof(float),
                        sizeof(float));
            me->_meter_peak = std::min(1.0f, std::max(0.0f, std::fabs(v)));
            me->_meter_at = av_gettime_relative();
        }
        pa_stream_drop(s);
    }
}

int record_audio_pulse::setVolume(float volume)
{
    std::string name = current_device();
    if (!_inited || name.empty())
        return AE_NEED_INIT;
    volume = std::min(1.0f, std::max(0.0f, volume));
    if (!pulse::Devices::setVolume(_loop, _is_input, name, volume)) {
        AM_LOG_ERROR("obj=%p, Failed to set volume: %s", (void *)this, _loop.lastError().c_str());
        return AE_SET_VOLUME_REFUSED;
    }
    _volume = volume;
    AM_LOG_INFO("obj=%p, set volume:%f, _is_input=%d", (void *)this, double(volume), int(_is_input));
    return AE_NO;
}

// Negative counts become 0, and 0 makes do_record return at the first empty read.
void record_audio_pulse::set_drain_polls(int polls)
{
    _drain_polls = std::max(0, polls);
}

// While set, query_endpoint fails, which drives record_loop's keep-the-last-state path.
void record_audio_pulse::set_endpoint_queries_failing(bool failing)
{
    _endpoint_queries_failing = failing;
}

// Looks the current endpoint up by name and reports its volume and mute; either out pointer may be
// null.
bool record_audio_pulse::query_endpoint(float *volume, bool *mute)
{
    if (_endpoint_queries_failing)
        return false;
    std::string name = current_device();
    if (name.empty())
        return false;
    pulse::DeviceInfo d;
    if (!pulse::Devices::find(_loop, _is_input, name, d))
        return false;
    if (volume)
        *volume = float(d.volume);
    if (mute)
        *mute = d.mute;
    return true;
}

// Returns 0.0 on any failure, logging only when an endpoint name exists.
float record_audio_pulse::getVolume()
{
    float volume = 0.0f;
    if (!query_endpoint(&volume, nullptr)) {
        if (!current_device().empty())
            AM_LOG_ERROR("obj=%p, Failed to get volume: %s", (void *)this, _loop.lastError().c_str());
        return 0.0f;
    }
    return volume;
}

// Leaves the endpoint alone: pre_process_data writes silence while this is set, and getMute still
// reports the endpoint's own state.
int record_audio_pulse::setMute(bool mute)
{
    // Kept apart from the endpoint's state, so the periodic check cannot undo what the owner asked for.
    _muted_by_owner = mute;
    AM_LOG_INFO("obj=%p, set mute:%d, _is_input=%d", (void *)this, int(mute), int(_is_input));
    return AE_NO;
}

// Called from record_loop and from loop-thread info callbacks. The exchanges let both store the
// new state and log only real changes.
void record_audio_pulse::endpoint_state_seen(bool muted, float volume)
{
    const bool wasMuted = _is_muted.exchange(muted);
    if (muted != wasMuted)
        AM_LOG_WARN("obj=%p, getMute status changed, _is_input=%d, old_is_muted=%d, new_is_muted=%d", (void *)this,
                    int(_is_input), int(wasMuted), int(muted));
    const float oldVolume = _volume.exchange(volume);
    if (volume != oldVolume)
        AM_LOG_WARN("obj=%p, getVolume value changed, _is_input=%d, old_volume=%.3f, new_volume=%.3f", (void *)this,
                    int(_is_input), double(oldVolume), double(volume));
}

// The endpoint's mute as last seen, not the owner's setMute.
bool record_audio_pulse::followed_mute()
{
    return _is_muted;
}

// Reads the endpoint now rather than the cached _is_muted, and returns false on failure.
bool record_audio_pulse::getMute()
{
    bool mute = false;
    if (!query_endpoint(nullptr, &mute)) {
        if (!current_device().empty())
            AM_LOG_ERROR("obj=%p, Failed to get mute state: %s", (void *)this, _loop.lastError().c_str());
        return false;
    }
    return mute;
}

// The source name for input and the sink name for output, copied under the mutex.
std::string record_audio_pulse::current_device() const
{
    std::lock_guard<std::mutex> g(_name_mutex);
    return _is_input ? _source_name : _sink_name;
}

// The highest queue length seen so far.
int record_audio_pulse::queue_peak() const
{
    std::lock_guard<std::mutex> g(_queue_mutex);
    return int(_queue_peak);
}

// Stamps are microseconds on av_gettime_relative's clock, so every frame uses the same base.
AVRational record_audio_pulse::get_time_base()
{
    return AVRational{1, 1000000};
}

// av_gettime_relative at the last successful start.
int64_t record_audio_pulse::get_start_time()
{
    return _start_time;
}

// Uncorks the streams and starts the threads. If uncorking fails, it returns before _running is
// set or any thread starts.
int record_audio_pulse::start()
{
    if (_running) {
        AM_LOG_WARN("obj=%p, audio record is already running", (void *)this);
        return AE_NO;
    }
    if (!_inited)
        return AE_NEED_INIT;
    // A stopped recorder may run again: clear what stop raised, so the threads do not end at once.
    {
        std::lock_guard<std::mutex> g(_event_mutex);
        _stop_event = false;
        _ready_event = false;
        _render_event = false;
    }
    _processing_stop = false;
    {
        pulse::Locker lock(_loop);
        auto uncork = [this](pa_stream *s) {
            // Waits for the cork operation to finish; a stream that is not READY fails the start.
            return s && pa_stream_get_state(s) == PA_STREAM_READY && _loop.waitOperation(pa_stream_cork(s, 0, nullptr, nullptr));
        };
        if (!_is_input && !uncork(_render_stream)) {
            AM_LOG_ERROR("obj=%p, %s, error:%s", (void *)this, error_text(AE_CO_START_FAILED), _loop.lastError().c_str());
            return AE_CO_START_FAILED;
        }
        if (!uncork(_stream)) {
            AM_LOG_ERROR("obj=%p, %s, error:%s", (void *)this, error_text(AE_CO_START_FAILED), _loop.lastError().c_str());
            return AE_CO_START_FAILED;
        }
    }
    // A zero _base_ts makes the next stamp_packet start from the clock, while _last_device_ts
    // keeps later stamps after those of an earlier run.
    _start_time = av_gettime_relative();
    _base_ts = 0; // stamps start afresh from the server's clock
    _samples_since_base = 0;
    // Set before the threads start, so their loops do not exit on their first check.
    _running = true;
    if (!_is_input)
        _render_thread = std::thread(&record_audio_pulse::render_loop, this);
    _processing_thread = std::thread(&record_audio_pulse::processing_loop, this);
    _thread = std::thread(&record_audio_pulse::record_loop, this);
    return AE_NO;
}

// Wakes on stream events, reads the endpoint's mute and volume at most once a second, and drains
// the stream through do_record until an error or stop. Leaving through the stop event reports
// nothing.
void record_audio_pulse::record_loop()
{
    // Microphones wake on data; loopback also wakes every 10 ms.
    const auto waitTime = _is_input ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(10);
    auto lastCheck = std::chrono::steady_clock::now();
    int ret = AE_NO;
    while (_running) {
        {
            std::unique_lock<std::mutex> lk(_event_mutex);
            // The ready flag is consumed here, so the next wake needs a new event; _device_lost is
            // never consumed, so do_record then returns AE_CO_DEVICE_INVALIDATED.
            _event_cond.wait_for(lk, waitTime, [this] { return _stop_event || _ready_event || _device_lost; });
            if (_stop_event)
                break;
            _ready_event = false;
        }
        auto now = std::chrono::steady_clock::now();
        // Measured on the steady clock, so the check runs on timeouts as well as on data.
        if (now - lastCheck >= std::chrono::seconds(1)) {
            lastCheck = now;
            // A failed query keeps the last state: a server hiccup must not silence (or unmute) capture.
            float volume = 0.0f;
            bool muted = false;
            if (query_endpoint(&volume, &muted)) {
                endpoint_state_seen(muted, volume);
            } else {
                AM_LOG_WARN("obj=%p, endpoint state not read, keeping _is_muted=%d, _volume=%.3f", (void *)this,
                            int(_is_muted.load()), double(_volume.load()));
            }
        }
        // The first error ends the loop and is reported once through _on_error below.
        ret = do_record();
        if (ret != AE_NO)
            break;
    }
    if (ret != AE_NO && _on_error)
        _on_error(ret, _callback_index);
}

// Example: base 1000000 with 4800 samples since base at 48 kHz predicts 1100000. A clock reading
// of 1100640 gives an error of 640 and a step of 20, so the stamp is 1100020 and the base moves to
// 1000020. Every stamp is at least 1 us after the previous one.
int64_t record_audio_pulse::stamp_packet(uint32_t sample_count)
{
    // Called with the loop locked, before the chunk is dropped. Its first sample reached us as long ago as
    // the audio that waits unread takes to play, and left the device the source's own latency before that.
    // (The stream's interpolated latency is not used: for monitor and remapped sources it is far off.)
    const int64_t now = av_gettime_relative();
    int64_t age = 0;
    // Example: 3840 unread bytes at 48 kHz stereo float make the chunk 10 ms older; source_usec is
    // added only when timing info exists.
    const size_t readable = pa_stream_readable_size(_stream);
    if (readable != size_t(-1))
        age += int64_t(pa_bytes_to_usec(readable, pa_stream_get_sample_spec(_stream)));
    if (const pa_timing_info *ti = pa_stream_get_timing_info(_stream))
        age += int64_t(ti->source_usec);
    const int64_t clockTs = now - age;

    int64_t ts;
    if (_base_ts == 0) {
        // Started (again): from the clock, but never before the last packet of an earlier run, whose stamp
        // may have leant a little ahead of the clock.
        ts = _last_device_ts != 0 ? std::max(clockTs, _last_device_ts + 1) : clockTs;
        _base_ts = ts;
        _samples_since_base = 0;
    } else {
        // Integer division truncates, so the prediction may trail the true time by under 1 us.
        const int64_t predicted = _base_ts + _samples_since_base * 1000000 / _sample_rate;
        const int64_t error = clockTs - predicted;
        if (error > kResyncUs || error < -kResyncUs) {
            // A real discontinuity (lost audio, a stalled server): start again from the clock, never
            // stepping back over the previous packet.
            ts = std::max(clockTs, _last_device_ts + 1);
            _base_ts = ts;
            _samples_since_base = 0;
        } else {
            // The clock reading is noisy (scheduling, interpolated timing); the sample count is not. Lean
            // towards the clock by a little each packet, so drift is followed without jitter.
            const int64_t step = std::max<int64_t>(-kSlewUs, std::min<int64_t>(kSlewUs, error / 32));
            _base_ts += step;
            ts = std::max(predicted + step, _last_device_ts + 1);
        }
    }
    // Counted after stamping, so the next prediction starts where this chunk ends.
    _samples_since_base += sample_count;

    // The first stamp after construction has nothing to compare with.
    if (_last_device_ts != 0) {
        if (ts < _last_device_ts)
            AM_LOG_ERROR("obj=%p, device timestamp moved backwards: cur=%lld us, last=%lld us", (void *)this,
                         (long long)ts, (long long)_last_device_ts);
        else if (ts - _last_device_ts > kGapWarnUs)
            AM_LOG_WARN("obj=%p, large device timestamp gap: delta=%lld us (>200ms), sample_count=%u", (void *)this,
                        (long long)(ts - _last_device_ts), sample_count);
    }
    _last_device_ts = ts;
    return ts;
}

// Called by record_loop with no locks held. It takes the loop lock and peeks, stamps, copies and
// drops chunks until the stream is empty, polling up to _drain_polls times with 1 ms sleeps.
int record_audio_pulse::do_record()
{
    if (!_running)
        return AE_NO;
    if (_device_lost) {
        AM_LOG_ERROR("obj=%p, capture stream lost: %s, exit", (void *)this, error_text(AE_CO_DEVICE_INVALIDATED));
        return AE_CO_DEVICE_INVALIDATED;
    }
    pulse::Locker lock(_loop);
    if (!_stream || pa_stream_get_state(_stream) != PA_STREAM_READY || !_loop.isConnected()) {
        AM_LOG_ERROR("obj=%p, capture stream failed: %s, INVALIDATED, errMsg=%s, exit", (void *)this,
                     error_text(AE_CO_DEVICE_INVALIDATED), _loop.lastError().c_str());
        return AE_CO_DEVICE_INVALIDATED;
    }
    // Bytes per frame; for example, stereo S32 gives 8.
    const size_t frameBytes = size_t(_channel_num) * size_t(av_get_bytes_per_sample(AVSampleFormat(_sample_fmt)));
    int emptyPolls = 0;
    for (;;) {
        if (!_running)
            return AE_NO;
        const int64_t t0 = av_gettime_relative();
        const size_t readable = pa_stream_readable_size(_stream);
        const int64_t t1 = av_gettime_relative();
        if (t1 - t0 > kSlowUs)
            AM_LOG_WARN("obj=%p, GetNextPacketSize slow: %lld us", (void *)this, (long long)(t1 - t0));
        if (readable == size_t(-1)) {
            AM_LOG_ERROR("obj=%p, GetNextPacketSize failed: %s, exit", (void *)this, _loop.lastError().c_str());
            return AE_CO_GET_PACKET_FAILED;
        }
        if (readable == 0) {
            // Drained. The server wakes this thread for every fragment it sends, so by default the thread goes
            // back to waiting at once; polling on (as capture loops on other sound systems do) is kept to measure.
            ++_empty_polls;
            // emptyPolls counts polls in this call only, while _empty_polls keeps a running total
            // across calls.
            if (emptyPolls >= _drain_polls)
                return AE_NO;
            ++emptyPolls;
            // The loop thread takes in what the server sends only while it can have the lock.
            _loop.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            _loop.lock();
            if (!_stream || pa_stream_get_state(_stream) != PA_STREAM_READY)
                return AE_CO_DEVICE_INVALIDATED;
            continue;
        }
        const void *data = nullptr;
        size_t nbytes = 0;
        if (pa_stream_peek(_stream, &data, &nbytes) < 0) {
            AM_LOG_ERROR("obj=%p, GetBuffer failed: %s", (void *)this, _loop.lastError().c_str());
            return AE_CO_GET_BUFFER_FAILED;
        }
        // An empty peek means there is no fragment, and pa_stream_drop must not be called for it.
        if (nbytes == 0)
            return AE_NO;
        // Trailing bytes that do not fill a whole frame are not counted.
        const uint32_t samples = uint32_t(nbytes / frameBytes);
        // A hole still occupies its length, so counting its samples moves the next prediction past
        // the gap; it must still be dropped.
        if (!data) {
            // A hole: the server lost data (overrun); the next stamp jumps over it.
            AM_LOG_WARN("obj=%p, hole in capture stream, sample_count=%u", (void *)this, samples);
            _samples_since_base += samples;
        } else if (samples > 0) {
            const int64_t ts = stamp_packet(samples);
            const int64_t p0 = av_gettime_relative();
            pre_process_data(static_cast<const uint8_t *>(data), samples, ts);
            const int64_t p1 = av_gettime_relative();
            if (p1 - p0 > kSlowUs)
                AM_LOG_WARN("obj=%p, pre_process_data slow: %lld us, sample_count=%u", (void *)this,
                            (long long)(p1 - p0), samples);
        }
        const int64_t r0 = av_gettime_relative();
        // The peeked data is the server's buffer and stays valid only until this drop, which is
        // why pre_process_data copies it first.
        if (pa_stream_drop(_stream) < 0) {
            AM_LOG_ERROR("obj=%p, ReleaseBuffer failed: %s", (void *)this, _loop.lastError().c_str());
            return AE_CO_RELEASE_BUFFER_FAILED;
        }
        const int64_t r1 = av_gettime_relative();
        if (r1 - r0 > kSlowUs)
            AM_LOG_WARN("obj=%p, ReleaseBuffer slow: %lld us, sample_count=%u", (void *)this, (long long)(r1 - r0),
                        samples);
    }
}

// Copies one chunk into a new AVFrame stamped with ts and queues it; the queue then owns the frame
// until processing_loop frees it after _on_data. The frame's layout is the default for the channel
// count, not _channel_layout.
void record_audio_pulse::pre_process_data(const uint8_t *data, uint32_t sample_count, int64_t ts)
{
    AVFrame *frame = av_frame_alloc();
    if (!frame) {
        AM_LOG_ERROR("obj=%p, Failed to allocate AVFrame", (void *)this);
        return;
    }
    frame->format = _sample_fmt;
    frame->sample_rate = _sample_rate;
    frame->nb_samples = int(sample_count);
    av_channel_layout_default(&frame->ch_layout, _channel_num);
    frame->pts = ts;
    frame->pkt_dts = ts;
    if (av_frame_get_buffer(frame, 0) < 0) {
        AM_LOG_ERROR("obj=%p, av_frame_get_buffer failed", (void *)this);
        av_frame_free(&frame);
        return;
    }
    const int size = av_samples_get_buffer_size(nullptr, _channel_num, int(sample_count), AVSampleFormat(_sample_fmt), 1);
    if (size <= 0) {
        AM_LOG_ERROR("obj=%p, av_samples_get_buffer_size failed, fmt=%s, channels=%d, sample_count=%u", (void *)this,
                     fmt_name(_sample_fmt), _channel_num, sample_count);
        av_frame_free(&frame);
        return;
    }
    // Packed formats keep every channel in plane 0, so this copies the smaller of the computed
    // size and the plane's line size. Example: 480 stereo float frames make 3840 bytes.
    const int bytes = (frame->linesize[0] > 0 && frame->linesize[0] < size) ? frame->linesize[0] : size;

    // A muted or near-silent frame is still queued with its stamp, so timing continues through the
    // silence.
    if (_volume <= 0.05f || _is_muted || _muted_by_owner)
        std::memset(frame->data[0], _sample_fmt == AV_SAMPLE_FMT_U8 ? 0x80 : 0, size_t(bytes));
    else
        std::memcpy(frame->data[0], data, size_t(bytes));
#if LIBAVUTIL_VERSION_MAJOR < 59
    frame->pkt_size = size;
#endif

    const int64_t t0 = av_gettime_relative();
    int queued;
    {
        std::lock_guard<std::mutex> g(_queue_mutex);
        // When the queue is full, the oldest frame is freed and counted in _dropped.
        if (int(_frame_queue.size()) >= _max_queue_size) {
            AVFrame *old = _frame_queue.front();
            _frame_queue.pop_front();
            av_frame_free(&old);
            ++_dropped;
            AM_LOG_WARN("obj=%p, audio queue full, drop oldest frame, queue_size(after_drop)=%d", (void *)this,
                        int(_frame_queue.size()));
        }
        _frame_queue.push_back(frame);
        queued = int(_frame_queue.size());
        // High-water mark, logged only when it grows.
        if (queued > _queue_peak) {
            AM_LOG_WARN("obj=%p, Audio buffer queue size increased: %d -> %d", (void *)this, int(_queue_peak), queued);
            _queue_peak = queued;
        }
    }
    // Notified after the mutex is released, so the woken thread can take it at once.
    _queue_cond.notify_one();
    const int64_t t1 = av_gettime_relative();
    if (t1 - t0 > kSlowUs)
        AM_LOG_WARN("obj=%p, pre_process_data copy+push took %lld us, sample_count=%u, queue=%d", (void *)this,
                    (long long)(t1 - t0), sample_count, queued);
}

// Runs _on_data outside the queue mutex, one frame at a time. The 10 ms timed wait rechecks
// _processing_stop, and stop frees any frames left in the queue.
void record_audio_pulse::processing_loop()
{
    while (!_processing_stop) {
        AVFrame *frame = nullptr;
        {
            std::unique_lock<std::mutex> lk(_queue_mutex);
            if (_frame_queue.empty()) {
                if (_processing_stop)
                    return;
                _queue_cond.wait_for(lk, std::chrono::milliseconds(10),
                                     [this] { return !_frame_queue.empty() || _processing_stop; });
            }
            if (!_frame_queue.empty()) {
                frame = _frame_queue.front();
                _frame_queue.pop_front();
            }
        }
        if (frame) {
            if (_on_data)
                _on_data(frame, _callback_index);
            av_frame_free(&frame);
        }
    }
}

// Writes silence each time the server asks for data through the write callback. It returns quietly
// when the stream is gone, and reports an error after three consecutive wakes that find no room.
void record_audio_pulse::render_loop()
{
    std::vector<uint8_t> zeros;
    int fullCount = 0;
    while (_running) {
        {
            std::unique_lock<std::mutex> lk(_event_mutex);
            // There is no timeout: only a write request or stop wakes this thread.
            _event_cond.wait(lk, [this] { return _stop_event || _render_event; });
            if (_stop_event)
                return;
            _render_event = false;
        }
        int err = AE_NO;
        {
            pulse::Locker lock(_loop);
            if (!_render_stream || pa_stream_get_state(_render_stream) != PA_STREAM_READY)
                return; // the sink went away; the capture thread reports it
            const size_t writable = pa_stream_writable_size(_render_stream);
            if (writable == size_t(-1))
                return;
            if (writable == 0) {
                // Any write resets the count, so only three full wakes in a row fail.
                ++fullCount;
                AM_LOG_WARN("obj=%p, render buffer full: sample_count=%u (count=%d)", (void *)this,
                            _render_sample_count, fullCount);
                if (fullCount >= 3) {
                    err = AE_CO_PADDING_UNEXPECTED;
                    AM_LOG_ERROR("obj=%p, render buffer unexpectedly full for %d consecutive loops, breaking",
                                 (void *)this, fullCount);
                }
            } else {
                fullCount = 0;
                zeros.assign(writable, _pa_format == PA_SAMPLE_U8 ? 0x80 : 0);
                if (pa_stream_write(_render_stream, zeros.data(), zeros.size(), nullptr, 0, PA_SEEK_RELATIVE) < 0)
                    err = AE_CO_RELEASE_BUFFER_FAILED;
            }
        }
        if (err != AE_NO) {
            if (_on_error)
                _on_error(err, _callback_index);
            return;
        }
        // After a full buffer the thread sleeps 50 ms before waiting again.
        if (fullCount > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int record_audio_pulse::stop()
{
    if (!_running) {
        AM_LOG_WARN("obj=%p, record_audio_pulse stop but not running", (void *)this);
        return AE_NO;
    }
    AM_LOG_INFO("obj=%p, record_audio_pulse stop starting...", (void *)this);
    // Both flags are set before the event, so every thread sees them when it wakes.
    _running = false;
    _processing_stop = true;
    {
        std::lock_guard<std::mutex> g(_event_mutex);
        _stop_event = true;
    }
    _event_cond.notify_all();
    {
        // Taking and releasing the queue mutex means the processing thread is either already
        // waiting or has not yet checked the flag, so the notify below reaches it.
        std::lock_guard<std::mutex> g(_queue_mutex);
    }
    _queue_cond.notify_all();

    // The threads are joined one at a time; none of them waits on another.
    if (_render_thread.joinable())
        _render_thread.join();
    AM_LOG_INFO("obj=%p, record_audio_pulse _render_thread join completed.", (void *)this);
    if (_thread.joinable())
        _thread.join();
    AM_LOG_INFO("obj=%p, record_audio_pulse _thread join completed.", (void *)this);
    if (_processing_thread.joinable())
        _processing_thread.join();
    {
        // Frames that were never delivered are freed here.
        std::lock_guard<std::mutex> g(_queue_mutex);
        for (AVFrame *f : _frame_queue)
            av_frame_free(&f);
        _frame_queue.clear();
    }
    AM_LOG_INFO("obj=%p, record_audio_pulse _processing_thread join completed.", (void *)this);

    // Corking and flushing keep the streams connected, so a later start only uncorks them.
    pulse::Locker lock(_loop);
    if (_stream && pa_stream_get_state(_stream) == PA_STREAM_READY) {
        _loop.waitOperation(pa_stream_cork(_stream, 1, nullptr, nullptr));
        // Audio left unread would come first after a restart, stamped as if it were new.
        _loop.waitOperation(pa_stream_flush(_stream, nullptr, nullptr));
    }
    AM_LOG_INFO("obj=%p, record_audio_pulse _capture_client Stop completed.", (void *)this);
    if (_render_stream && pa_stream_get_state(_render_stream) == PA_STREAM_READY)
        _loop.waitOperation(pa_stream_cork(_render_stream, 1, nullptr, nullptr));
    AM_LOG_INFO("obj=%p, record_audio_pulse _render_client Stop completed.", (void *)this);
    return AE_NO;
}

// Callbacks are cleared before the streams are disconnected and unreferenced, so libpulse stops
// calling into this object. Only READY streams are disconnected, but every stream is unreferenced
// and nulled, and _inited is cleared.
void record_audio_pulse::release_resources()
{
    pulse::Locker lock(_loop);
    for (pa_stream **s : {&_stream, &_render_stream, &_meter}) {
        if (!*s)
            continue;
        pa_stream_set_state_callback(*s, nullptr, nullptr);
        pa_stream_set_read_callback(*s, nullptr, nullptr);
        pa_stream_set_write_callback(*s, nullptr, nullptr);
        pa_stream_set_moved_callback(*s, nullptr, nullptr);
        if (pa_stream_get_state(*s) == PA_STREAM_READY)
            pa_stream_disconnect(*s);
        pa_stream_unref(*s);
        *s = nullptr;
    }
    if (_loop.context())
        pa_context_set_subscribe_callback(_loop.context(), nullptr, nullptr);
    _inited = false;
}

// ---- events from libpulse's loop thread (lock held) ----

void record_audio_pulse::raise_ready()
{
    {
        // Set under the mutex that the waiters check, so a wake cannot slip in between a waiter's
        // check and its wait.
        std::lock_guard<std::mutex> g(_event_mutex);
        _ready_event = true;
    }
    _event_cond.notify_all();
}

void record_audio_pulse::raise_render()
{
    {
        std::lock_guard<std::mutex> g(_event_mutex);
        _render_event = true;
    }
    _event_cond.notify_all();
}

void record_audio_pulse::mark_lost(const char *why)
{
    // Only the first call logs and wakes the capture thread. start does not clear the flag, so a
    // lost recorder stays lost across stop and start.
    if (_device_lost.exchange(true))
        return;
    AM_LOG_WARN("obj=%p, endpoint lost: %s, _is_input=%d, _device_name=%s", (void *)this, why, int(_is_input),
                _device_name.c_str());
    raise_ready();
}

void record_audio_pulse::on_stream_state(pa_stream *s, void *self)
{
    auto *me = static_cast<record_audio_pulse *>(self);
    const pa_stream_state_t st = pa_stream_get_state(s);
    // Only after init, so a failure during init's connect wait is reported by init itself.
    if ((st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) && me->_inited)
        me->mark_lost(st == PA_STREAM_FAILED ? "stream failed" : "stream terminated");
    // Wakes the connect waits in init and init_render.
    me->_loop.signal();
}

void record_audio_pulse::on_stream_read(pa_stream *, size_t, void *self)
{
    static_cast<record_audio_pulse *>(self)->raise_ready();
}

void record_audio_pulse::on_render_write(pa_stream *, size_t, void *self)
{
    static_cast<record_audio_pulse *>(self)->raise_render();
}

// Only the capture stream is followed. It records the new source, moves the meter to it, reads the
// new source's mute and volume, and for input sends a stream that landed on a monitor back to a
// microphone.
void record_audio_pulse::on_stream_moved(pa_stream *s, void *self)
{
    auto *me = static_cast<record_audio_pulse *>(self);
    if (s != me->_stream)
        return;
    const char *name = pa_stream_get_device_name(s);
    {
        std::lock_guard<std::mutex> g(me->_name_mutex);
        me->_source_index = pa_stream_get_device_index(s);
        if (name)
            me->_source_name = name;
    }
    // The meter follows the capture, so the peak stays that of the recorded source.
    if (me->_meter && name)
        pulse_move_quietly(me->_loop.context(), pa_stream_get_index(me->_meter), name);
    // Another microphone: its own mute from now on.
    if (me->_is_input)
        me->follow_endpoint_state(false, pa_stream_get_device_index(s));
    // The server moves a "Default" microphone's stream when its device goes or when another source becomes
    // the default. Moved onto a sink's monitor it would record the computer's sound: it goes back to a
    // microphone, and is lost when none is left.
    if (me->_is_input) {
        // A lambda with no captures converts to the C callback type, and the object travels as the
        // userdata.
        pa_operation *op = pa_context_get_source_info_by_index(me->_loop.context(), pa_stream_get_device_index(s),
            [](pa_context *, const pa_source_info *i, int eol, void *self) {
                auto *me = static_cast<record_audio_pulse *>(self);
                if (eol || !i)
                    return;
                // A source with a monitor_of_sink index is a monitor; any other source is
                // remembered as the current microphone.
                if (i->monitor_of_sink != PA_INVALID_INDEX)
                    me->return_to_microphone();
                else if (i->name)
                    me->_microphone = i->name;
            }, me);
        if (op)
            pa_operation_unref(op);
    }
}

// Pick outlives this call. It is freed in the final callback, or right here if the operation could
// not be started.
void record_audio_pulse::return_to_microphone()
{
    // The microphone it was on when that one is still there, else the first there is.
    struct Pick
    {
        record_audio_pulse *me;
        std::string previous;
        std::string first;
        bool previousThere = false;
    };
    // Takes a copy of the microphone name at the time of the call.
    auto *pick = new Pick{this, _microphone, std::string(), false};
    pa_operation *op = pa_context_get_source_info_list(_loop.context(),
        [](pa_context *c, const pa_source_info *i, int eol, void *userdata) {
            auto *p = static_cast<Pick *>(userdata);
            // eol is 0 for each listed source; any other value, including an error, ends the list
            // and makes the choice.
            if (eol == 0) {
                if (i && i->name && i->monitor_of_sink == PA_INVALID_INDEX) {
                    if (p->first.empty())
                        p->first = i->name;
                    // Once the previous microphone has been seen, the flag stays set.
                    p->previousThere = p->previousThere || p->previous == i->name;
                }
                return;
            }
            record_audio_pulse *me = p->me;
            const std::string target = p->previousThere ? p->previous : p->first;
            delete p;
            // With no microphone left, or no capture stream, the endpoint is marked lost instead
            // of moved.
            if (target.empty() || !me->_stream) {
                me->mark_lost("moved onto a monitor, no microphone left");
                return;
            }
            AM_LOG_INFO("obj=%p, capture moved onto a monitor, back to the microphone: %s", (void *)me, target.c_str());
            pulse_move_quietly(c, pa_stream_get_index(me->_stream), target.c_str());
        }, pick);
    if (op)
        pa_operation_unref(op);
    else
        delete pick;
}

// A removal counts when it is our source, or our sink for output. A change counts only for the
// endpoint's own facility, the source for input or the sink for output. Server events matter only
// to default-following recorders that are still alive.
void record_audio_pulse::on_subscription(pa_subscription_event_type_t type, uint32_t index)
{
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (kind == PA_SUBSCRIPTION_EVENT_REMOVE) {
        bool ours;
        {
            std::lock_guard<std::mutex> g(_name_mutex);
            ours = (facility == PA_SUBSCRIPTION_EVENT_SOURCE && index == _source_index)
                   || (facility == PA_SUBSCRIPTION_EVENT_SINK && !_is_input && index == _sink_index);
        }
        if (ours && _inited)
            mark_lost("device removed");
    } else if (kind == PA_SUBSCRIPTION_EVENT_CHANGE && _inited
               && (facility == PA_SUBSCRIPTION_EVENT_SOURCE || facility == PA_SUBSCRIPTION_EVENT_SINK)) {
        // The endpoint's mute and volume: a render endpoint's are the sink's, a capture endpoint's the source's.
        const bool sink = facility == PA_SUBSCRIPTION_EVENT_SINK;
        bool ours;
        {
            std::lock_guard<std::mutex> g(_name_mutex);
            // Example: an input recorder gets a sink change, so sink is true and !_is_input is
            // false, and the event is not ours.
            ours = sink == !_is_input && index == (sink ? _sink_index : _source_index);
        }
        if (ours)
            follow_endpoint_state(sink, index);
    } else if (facility == PA_SUBSCRIPTION_EVENT_SERVER && _use_default_device && _inited && !_device_lost) {
        on_server_changed();
    }
}

namespace {

// The answer to a sink or source query of follow_endpoint_state.
template <typename Info>
void on_endpoint_info(pa_context *, const Info *i, int eol, void *self)
{
    // Only the record itself is used; the end-of-list call and errors carry no state.
    if (eol || !i)
        return;
    const pulse::DeviceInfo d = pulse::deviceInfo(*i);
    static_cast<record_audio_pulse *>(self)->endpoint_state_seen(d.mute, float(d.volume));
}

} // namespace

// Asynchronous: the answer arrives on the loop thread through on_endpoint_info and
// endpoint_state_seen.
void record_audio_pulse::follow_endpoint_state(bool sink, uint32_t index)
{
    pa_operation *op = sink ? pa_context_get_sink_info_by_index(_loop.context(), index, &on_endpoint_info<pa_sink_info>, this)
                            : pa_context_get_source_info_by_index(_loop.context(), index,
                                                                  &on_endpoint_info<pa_source_info>, this);
    if (op)
        pa_operation_unref(op);
}

// Reads the server's current default source or sink and follows it.
void record_audio_pulse::on_server_changed()
{
    pa_operation *op = pa_context_get_server_info(_loop.context(),
        [](pa_context *, const pa_server_info *i, void *self) {
            auto *me = static_cast<record_audio_pulse *>(self);
            if (!i)
                return;
            const char *name = me->_is_input ? i->default_source_name : i->default_sink_name;
            if (name)
                me->follow_default(name);
        }, this);
    if (op)
        pa_operation_unref(op);
}

// No move happens when the default is already the current device or there is no capture stream;
// the chosen device is then looked up by name.
void record_audio_pulse::follow_default(const std::string &name)
{
    if (name == current_device() || !_stream)
        return;
    if (_is_input) {
        // Only to another microphone: a monitor made the default is the computer's sound.
        pa_operation *op = pa_context_get_source_info_by_name(_loop.context(), name.c_str(),
            [](pa_context *, const pa_source_info *i, int eol, void *self) {
                if (!eol && i)
                    static_cast<record_audio_pulse *>(self)->follow_default_source(i);
            }, this);
        if (op)
            pa_operation_unref(op);
        return;
    }
    pa_operation *op = pa_context_get_sink_info_by_name(_loop.context(), name.c_str(),
        [](pa_context *, const pa_sink_info *i, int eol, void *self) {
            if (!eol && i)
                static_cast<record_audio_pulse *>(self)->follow_default_sink(i);
        }, this);
    if (op)
        pa_operation_unref(op);
}

// The name is checked again because the endpoint may have changed while the query ran. Moving the
// stream fires on_stream_moved, which updates _source_name.
void record_audio_pulse::follow_default_source(const pa_source_info *info)
{
    if (!info->name || !_stream || info->name == current_device())
        return;
    if (info->monitor_of_sink != PA_INVALID_INDEX) {
        AM_LOG_INFO("obj=%p, default device changed to a monitor, not followed: %s", (void *)this, info->name);
        return;
    }
    AM_LOG_INFO("obj=%p, default device changed, following: %s -> %s", (void *)this, current_device().c_str(),
                info->name);
    _microphone = info->name;
    pulse_move_quietly(_loop.context(), pa_stream_get_index(_stream), info->name);
}

// The sink name, index and state are updated at once from the answer. The capture moves to the new
// sink's monitor, with its name set later in on_stream_moved, and the keep-alive stream moves to
// the new sink.
void record_audio_pulse::follow_default_sink(const pa_sink_info *info)
{
    if (!info->name || !info->monitor_source_name || !_stream)
        return;
    AM_LOG_INFO("obj=%p, default device changed, following: %s -> %s", (void *)this, current_device().c_str(),
                info->name);
    {
        std::lock_guard<std::mutex> g(_name_mutex);
        _sink_name = info->name;
        _sink_index = info->index;
    }
    endpoint_state_seen(info->mute != 0, float(pulse::deviceInfo(*info).volume));
    pa_operation *op = pa_context_move_source_output_by_name(_loop.context(), pa_stream_get_index(_stream),
                                                             info->monitor_source_name, nullptr, nullptr);
    if (op)
        pa_operation_unref(op);
    if (_render_stream) {
        op = pa_context_move_sink_input_by_name(_loop.context(), pa_stream_get_index(_render_stream), info->name,
                                                nullptr, nullptr);
        if (op)
            pa_operation_unref(op);
    }
}

} // namespace am
