#pragma once

#include "record_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace am {

// Factory type 3: a PulseAudio source read through FFmpeg's "pulse" input device (libavdevice) and
// decoded into frames on one thread. Volume, mute and peak are not available through it.
// The device is the endpoint id (a source name; "Default" or empty for the server's default source).
class record_audio_ffpulse : public record_audio
{
public:
    record_audio_ffpulse();
    ~record_audio_ffpulse() override;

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

private:
    void record_loop();
    int decode(AVFrame *frame, AVPacket *packet);
    void release();

    AVFormatContext *_fmt_ctx = nullptr;
    const AVInputFormat *_input_fmt = nullptr;
    AVCodecContext *_codec_ctx = nullptr;
    int _stream_index = -1;
};

} // namespace am
