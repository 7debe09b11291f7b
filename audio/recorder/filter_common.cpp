#include "filter_common.h"

#include "record_audio.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
}

namespace am {
namespace filter_detail {

std::string buffer_source_args(const FILTER_CTX &end)
{
    char args[512];
    const char *fmt = av_get_sample_fmt_name(AVSampleFormat(end.sample_fmt));
    std::snprintf(args, sizeof(args), "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=0x%" PRIx64,
                  end.time_base.num, end.time_base.den, end.sample_rate, fmt ? fmt : "none",
                  default_channel_mask(end.nb_channel));
    return args;
}

std::string default_layout_name(int channels)
{
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels > 0 ? channels : 1);
    char text[256] = {0};
    av_channel_layout_describe(&layout, text, sizeof(text));
    av_channel_layout_uninit(&layout);
    return text;
}

std::string float_text(float v)
{
    std::ostringstream os;
    os << v;
    return os.str();
}

namespace {
graph_allocator g_allocator = &avfilter_graph_alloc;
}

AVFilterGraph *alloc_graph()
{
    return g_allocator();
}

graph_allocator set_graph_allocator(graph_allocator allocator)
{
    graph_allocator old = g_allocator;
    g_allocator = allocator ? allocator : &avfilter_graph_alloc;
    return old;
}

std::string graph_dump(AVFilterGraph *graph)
{
    char *dump = avfilter_graph_dump(graph, nullptr);
    std::string text = dump ? dump : "";
    av_free(dump);
    return text;
}

} // namespace filter_detail
} // namespace am
