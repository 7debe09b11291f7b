#pragma once

#include "filter_ctx.h"

#include <functional>
#include <initializer_list>
#include <string>

extern "C" {
#include <libavutil/opt.h>
}

namespace am {
namespace filter_detail {

// "time_base=1/1000000:sample_rate=48000:sample_fmt=flt:channel_layout=0x3"
std::string buffer_source_args(const FILTER_CTX &end);
// "mono", "stereo", ...: the default layout of a channel count.
std::string default_layout_name(int channels);
std::string float_text(float v);
std::string graph_dump(AVFilterGraph *graph);

// avfilter_graph_alloc, replaceable so that tests can make it fail. The graph runs on one thread.
using graph_allocator = AVFilterGraph *(*)();
AVFilterGraph *alloc_graph();
graph_allocator set_graph_allocator(graph_allocator allocator);

// Sets a binary option of a filter (and its children) to the bytes of value; the result is ignored.
template <typename T>
void set_bin(AVFilterContext *filter, const char *key, const T &value)
{
    av_opt_set_bin(filter, key, reinterpret_cast<const uint8_t *>(&value), sizeof(value), AV_OPT_SEARCH_CHILDREN);
}

// A buffer source of a graph: its end record and its name in the description.
struct graph_source
{
    FILTER_CTX *end;
    const char *name;
};

// Builds description in graph between the buffer sources (from "abuffer", in the given order) and the
// buffer sink "out": the sink takes the output's sample format and rate, and whatever channel layout
// constrain_layout sets on it. Returns a result code; ret gets the last FFmpeg result. The ends' inout
// descriptors are freed whatever the outcome.
int build_graph(AVFilterGraph *graph, const std::string &description, std::initializer_list<graph_source> sources,
                FILTER_CTX &sink, const std::function<void(AVFilterContext *sink)> &constrain_layout, int &ret);

} // namespace filter_detail
} // namespace am
