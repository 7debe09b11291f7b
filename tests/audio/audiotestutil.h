/*
 * Makes test audio as FFmpeg AVFrames holding an interleaved sine tone and measures the
 * root-mean-square level of s16 sample vectors.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace audiotest {

// One frame of a sine tone (or silence with amplitude 0), interleaved, in the given format.
inline AVFrame *makeTone(int sampleRate, int channels, AVSampleFormat fmt, int samples, int64_t firstSample,
                         double freq = 440.0, double amplitude = 0.5)
{
    // The caller owns the returned frame and must free it with av_frame_free.
    AVFrame *f = av_frame_alloc();
    f->format = fmt;
    f->sample_rate = sampleRate;
    f->nb_samples = samples;
    av_channel_layout_default(&f->ch_layout, channels);
    // Counts microseconds from sample 0, e.g. firstSample 48000 at 48 kHz gives pts 1000000.
    f->pts = firstSample * 1000000 / sampleRate;
    // Format, sample count and layout must be set first, because av_frame_get_buffer sizes the
    // buffer from them.
    av_frame_get_buffer(f, 0);
    for (int i = 0; i < samples; ++i) {
        // Phase uses the absolute sample index, so consecutive frames continue the sine without a
        // jump.
        const double v = amplitude * std::sin(2.0 * M_PI * freq * double(firstSample + i) / sampleRate);
        for (int c = 0; c < channels; ++c) {
            const int k = i * channels + c;
            if (fmt == AV_SAMPLE_FMT_FLT)
                reinterpret_cast<float *>(f->data[0])[k] = float(v);
            else if (fmt == AV_SAMPLE_FMT_S16)
                reinterpret_cast<int16_t *>(f->data[0])[k] = int16_t(v * 32767.0);
        }
    }
    return f;
}

inline double rmsS16(const std::vector<int16_t> &s, size_t from = 0)
{
    // An offset at or past the end returns 0 instead of dividing by zero.
    if (s.size() <= from)
        return 0.0;
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    // E.g. samples {3, 4} from 0 give sqrt(25 / 2) ≈ 3.54.
    return std::sqrt(sum / double(s.size() - from));
}

} // namespace audiotest
