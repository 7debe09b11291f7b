#pragma once

#include "filter_ctx.h"

#include <string>

namespace am {
namespace filter_detail {

// "time_base=1/1000000:sample_rate=48000:sample_fmt=flt:channel_layout=0x3"
std::string buffer_source_args(const FILTER_CTX &end);
// "mono", "stereo", ...: the default layout of a channel count.
std::string default_layout_name(int channels);
std::string float_text(float v);
std::string graph_dump(AVFilterGraph *graph);

// avfilter_graph_alloc, replaceable so that tests can make it fail.
using graph_allocator = AVFilterGraph *(*)();
AVFilterGraph *alloc_graph();
graph_allocator set_graph_allocator(graph_allocator allocator);

} // namespace filter_detail
} // namespace am
