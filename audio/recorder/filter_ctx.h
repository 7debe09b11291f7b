#pragma once

#include <cstdint>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/rational.h>
}

namespace am {

// One end of a filter graph. The caller fills time_base to channel_layout; init fills ctx and inout.
struct FILTER_CTX
{
    AVFilterContext *ctx = nullptr;  // buffer source or sink, owned by the graph
    AVFilterInOut *inout = nullptr;  // the open end handed to the graph parser
    AVRational time_base{0, 0};
    int sample_rate = 0;
    int sample_fmt = 0;              // AVSampleFormat
    int nb_channel = 0;
    uint64_t channel_layout = 0;     // FFmpeg channel mask
};

} // namespace am
