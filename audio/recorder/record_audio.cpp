/*
 * The shared base of recorders: the default channel mask, constructor defaults (48 kHz stereo
 * float), storing the callbacks, and record_audio_new, which asks a factory that tests can set,
 * under a mutex, before falling back to the built-in recorder types.
 */
#include "record_audio.h"

#include "error_code.h"
#include "record_audio_ffpulse.h"
#include "record_audio_pulse.h"

#include <mutex>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace am {

uint64_t default_channel_mask(int channels)
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels > 0 ? channels : 1);
    // Only a native-order layout has a mask; any other order gives 0.
    uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

record_audio::record_audio()
    : _running(false)
    , _inited(false)
    , _sample_rate(48000)
    , _bit_rate(3072000)
    , _channel_num(2)
    , _channel_layout(default_channel_mask(2))
    , _bit_per_sample(3072000 / 48000 / 2)
    , _sample_fmt(AV_SAMPLE_FMT_FLT)
    , _is_input(false)
{
}

record_audio::~record_audio() = default;

void record_audio::set_callbacks(cb_audio_data on_data, cb_audio_error on_error, int index)
{
    _on_data = std::move(on_data);
    _on_error = std::move(on_error);
    _callback_index = index;
}

namespace {
record_audio_factory g_factory;
std::mutex g_factory_mutex;
} // namespace

record_audio_factory set_record_audio_factory(record_audio_factory factory)
{
    std::lock_guard<std::mutex> g(g_factory_mutex);
    record_audio_factory old = std::move(g_factory);
    g_factory = std::move(factory);
    return old;
}

int record_audio_new(int type, record_audio **out)
{
    if (!out)
        return AE_INVALID_CONTEXT;
    {
        std::lock_guard<std::mutex> g(g_factory_mutex);
        // The factory is called under the lock, so a concurrent set_record_audio_factory cannot
        // swap it mid-call; a null result falls through to the switch.
        if (g_factory) {
            if (record_audio *r = g_factory(type)) {
                *out = r;
                return AE_NO;
            }
        }
    }
    switch (type) {
    case 2:
        *out = new record_audio_pulse();
        return AE_NO;
    case 3:
        *out = new record_audio_ffpulse();
        return AE_NO;
    default:
        // *out is left unchanged.
        return AE_UNSUPPORT;
    }
}

} // namespace am
