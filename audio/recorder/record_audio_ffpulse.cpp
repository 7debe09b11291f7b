/*
 * Captures audio from a PulseAudio source through FFmpeg's "pulse" input device and decodes it
 * into frames on one worker thread. init resolves the endpoint: a source for input, or a sink's
 * monitor source for output. Where the server can be queried, it opens the device at the source's
 * own rate and channel count, then picks the first audio stream, opens its decoder and fills the
 * shared format fields. start runs record_loop, which reads packets, passes each to decode, and
 * reports frames through _on_data and failures through _on_error. stop clears _running and joins,
 * and release then frees the contexts, in the order the destructor uses.
 */
#include "record_audio_ffpulse.h"

#include "am_log.h"
#include "error_code.h"

#include "devices.h"

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/channel_layout.h>
}

namespace am {

record_audio_ffpulse::record_audio_ffpulse()
{
    // Registers the libavdevice formats so that av_find_input_format("pulse") in init can find the
    // pulse input; it runs on every construction.
    avdevice_register_all();
}

record_audio_ffpulse::~record_audio_ffpulse()
{
    // stop joins the reader thread before release frees the format and codec contexts that the
    // thread reads from.
    stop();
    release();
}

int record_audio_ffpulse::init(const std::string &device_name, const std::string &device_id, bool is_input)
{
    // A second init on an initialized object succeeds without reopening anything; release clears
    // _inited, so init can run again after a failure.
    if (_inited)
        return AE_NO;
    _device_name = device_name;
    _device_id = device_id;
    _is_input = is_input;

    int ret = AE_NO;
    int fferr = 0;
    // Each failure sets ret and breaks out of this block to the single cleanup path below, with
    // fferr holding FFmpeg's own code for the log.
    do {
        _input_fmt = av_find_input_format("pulse");
        if (!_input_fmt) {
            ret = AE_FFMPEG_FIND_INPUT_FMT_FAILED;
            break;
        }
        _fmt_ctx = avformat_alloc_context();
        // The pulse device takes the source name as its URL; "default" is the server's default source.
        // The device input opens what it is told at 48 kHz stereo unless asked otherwise; ask for the
        // source's own rate and channel count so frames keep the endpoint's format.
        const bool useDefault = device_id.empty() || device_id == "Default";
        // Input with an empty or "Default" id opens "default" and output opens
        // "@DEFAULT_MONITOR@"; an explicit sink id S opens "S.monitor". The lookup below may
        // replace this string with the resolved source's name.
        std::string device = is_input ? (useDefault ? "default" : device_id)
                                      : (useDefault ? "@DEFAULT_MONITOR@" : device_id + ".monitor");
        AVDictionary *options = nullptr;
        // At 48 kHz stereo s16 a second is 48000 * 2 * 2 = 192000 bytes, so 1920 bytes is one
        // hundredth of that.
        av_dict_set(&options, "fragment_size", "1920", 0); // about 10 ms at 48 kHz stereo s16
        {
            // These objects live only for this lookup. If connecting or the defaults query fails,
            // or the device is not found, the string chosen above is opened with no rate or
            // channel options.
            pulse::Mainloop loop;
            pulse::ServerDefaults defaults;
            pulse::DeviceInfo source;
            pulse::DeviceInfo sink;
            if (loop.connect("varnolt-recorder") && pulse::Devices::defaults(loop, defaults)) {
                bool found;
                // For output, both the sink and its monitor source must be found; the format
                // options come from the monitor source.
                if (is_input)
                    found = pulse::Devices::find(loop, true, useDefault ? defaults.source : device_id, source);
                else
                    found = pulse::Devices::find(loop, false, useDefault ? defaults.sink : device_id, sink)
                            && pulse::Devices::find(loop, true, sink.monitorSource, source);
                if (found) {
                    // The resolved name replaces the aliases, so the rate and channel options
                    // describe exactly the source being opened.
                    device = source.name;
                    av_dict_set_int(&options, "sample_rate", source.spec.rate, 0);
                    av_dict_set_int(&options, "channels", source.spec.channels, 0);
                }
            }
        }
        // On failure avformat_open_input frees the context and nulls _fmt_ctx, so the later
        // release does not close it a second time.
        fferr = avformat_open_input(&_fmt_ctx, device.c_str(), _input_fmt, &options);
        av_dict_free(&options);
        if (fferr != 0) {
            ret = AE_FFMPEG_OPEN_INPUT_FAILED;
            break;
        }
        fferr = avformat_find_stream_info(_fmt_ctx, nullptr);
        if (fferr < 0) {
            ret = AE_FFMPEG_FIND_STREAM_FAILED;
            break;
        }
        // The first audio stream is taken; if there is none, _stream_index keeps the -1 that
        // release set.
        for (unsigned i = 0; i < _fmt_ctx->nb_streams; ++i) {
            if (_fmt_ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                _stream_index = int(i);
                break;
            }
        }
        if (_stream_index < 0) {
            ret = AE_FFMPEG_FIND_STREAM_FAILED;
            break;
        }
        AVStream *stream = _fmt_ctx->streams[_stream_index];
        const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec) {
            ret = AE_FFMPEG_FIND_DECODER_FAILED;
            break;
        }
        _codec_ctx = avcodec_alloc_context3(codec);
        // The stream's parameters tell the decoder the raw PCM layout before it is opened.
        if (!_codec_ctx || (fferr = avcodec_parameters_to_context(_codec_ctx, stream->codecpar)) < 0) {
            ret = AE_FFMPEG_OPEN_CODEC_FAILED;
            break;
        }
        fferr = avcodec_open2(_codec_ctx, codec, nullptr);
        if (fferr < 0) {
            ret = AE_FFMPEG_OPEN_CODEC_FAILED;
            break;
        }
        // Example: 48000 Hz, 2 channels, s16 gives 16 bits per sample and a bit rate of 48000 * 2
        // * 16 = 1536000. The channel mask is derived from the channel count alone.
        _sample_rate = _codec_ctx->sample_rate;
        _channel_num = _codec_ctx->ch_layout.nb_channels;
        _channel_layout = default_channel_mask(_channel_num);
        _sample_fmt = _codec_ctx->sample_fmt;
        _bit_per_sample = av_get_bytes_per_sample(_codec_ctx->sample_fmt) * 8;
        _bit_rate = _sample_rate * _channel_num * _bit_per_sample;
    } while (false);

    // release frees whatever was allocated before the failure, and _inited stays false.
    if (ret != AE_NO) {
        AM_LOG_ERROR("%s,error:%d", error_text(ret), fferr);
        release();
        return ret;
    }
    _inited = true;
    return AE_NO;
}

// Each pointer is freed only when it is set and is then left null, so a second call frees nothing.
void record_audio_ffpulse::release()
{
    if (_codec_ctx)
        avcodec_free_context(&_codec_ctx);
    if (_fmt_ctx)
        avformat_close_input(&_fmt_ctx);
    _fmt_ctx = nullptr;
    _codec_ctx = nullptr;
    _stream_index = -1;
    _inited = false;
}

int record_audio_ffpulse::start()
{
    // Starting an object that is already running is a no-op that returns success.
    if (_running) {
        AM_LOG_WARN("record audio dshow is already running");
        return AE_NO;
    }
    if (!_inited)
        return AE_NEED_INIT;
    // _running is set before the thread exists, so record_loop does not see false and exit at
    // once.
    _running = true;
    _thread = std::thread(&record_audio_ffpulse::record_loop, this);
    return AE_NO;
}

int record_audio_ffpulse::stop()
{
    // The loop checks _running only between reads, so join waits for the current av_read_frame to
    // return.
    _running = false;
    if (_thread.joinable())
        _thread.join();
    return AE_NO;
}

void record_audio_ffpulse::record_loop()
{
    // One packet and one frame are reused for every read, and each is unreferenced after use.
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    while (_running) {
        int ret = av_read_frame(_fmt_ctx, packet);
        // A read failure is reported once and ends capture; it is not retried.
        if (ret < 0) {
            if (_on_error)
                _on_error(AE_FFMPEG_READ_FRAME_FAILED, _callback_index);
            break;
        }
        // Packets of any other stream are unreferenced without being decoded.
        if (packet->stream_index == _stream_index) {
            ret = decode(frame, packet);
            if (ret != AE_NO) {
                if (_on_error)
                    _on_error(AE_FFMPEG_DECODE_FRAME_FAILED, _callback_index);
                AM_LOG_FATAL("decode pcm packet failed:%d", ret);
                av_packet_unref(packet);
                break;
            }
        }
        av_packet_unref(packet);
    }
    // A null packet drains the decoder, so frames it still buffers reach _on_data before the
    // packet and frame are freed.
    decode(frame, nullptr);
    av_packet_free(&packet);
    av_frame_free(&frame);
}

// Sends one packet, then receives frames until the decoder needs more input or is drained. Each
// frame is valid only during the _on_data call, because it is unreferenced right after; a callback
// that keeps a frame must take its own reference.
int record_audio_ffpulse::decode(AVFrame *frame, AVPacket *packet)
{
    int ret = avcodec_send_packet(_codec_ctx, packet);
    if (ret < 0) {
        // Draining twice is harmless; only a refused packet is an error.
        if (!packet && ret == AVERROR_EOF)
            return AE_NO;
        AM_LOG_ERROR("avcodec_send_packet failed:%d", ret);
        return AE_FFMPEG_DECODE_FRAME_FAILED;
    }
    for (;;) {
        ret = avcodec_receive_frame(_codec_ctx, frame);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return AE_NO;
        // Any other receive error is reported with the read-frame failure code.
        if (ret < 0)
            return AE_FFMPEG_READ_FRAME_FAILED;
        if (_on_data)
            _on_data(frame, _callback_index);
        av_frame_unref(frame);
    }
}

// This input has no level meter, so the peak is always 0.
float record_audio_ffpulse::get_peak_value() { return 0.0f; }

// Before init, or without a stream, stamps are taken to be in microseconds.
AVRational record_audio_ffpulse::get_time_base()
{
    if (_inited && _fmt_ctx && _stream_index >= 0)
        return _fmt_ctx->streams[_stream_index]->time_base;
    return AVRational{1, 1000000};
}

// Returns the stream's start_time in get_time_base units. Unlike get_time_base, this does not
// check _inited.
int64_t record_audio_ffpulse::get_start_time()
{
    if (_fmt_ctx && _stream_index >= 0)
        return _fmt_ctx->streams[_stream_index]->start_time;
    return 0;
}

// Volume and mute cannot be reached through this input: the setters report success and change
// nothing, and the getters return 0 and false.
int record_audio_ffpulse::setVolume(float) { return AE_NO; }
float record_audio_ffpulse::getVolume() { return 0.0f; }
int record_audio_ffpulse::setMute(bool) { return AE_NO; }
bool record_audio_ffpulse::getMute() { return false; }

} // namespace am
