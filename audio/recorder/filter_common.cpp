/*
 * Helpers that the filter classes share to build an FFmpeg audio graph. Text helpers produce
 * abuffer arguments, layout names and numbers. alloc_graph makes a single-threaded graph through
 * an allocator that tests can replace. build_graph allocates the inout descriptors, creates the
 * buffer sources and the sink, chains the sources' descriptors into the graph's open outputs,
 * parses the description, configures the graph and then frees every descriptor.
 */
#include "filter_common.h"

#include "error_code.h"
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
    // The layout mask is derived from nb_channel, not from the end's channel_layout field; an
    // unknown sample format is written as "none".
    std::snprintf(args, sizeof(args), "time_base=%d/%d:sample_rate=%d:sample_fmt=%s:channel_layout=0x%" PRIx64,
                  end.time_base.num, end.time_base.den, end.sample_rate, fmt ? fmt : "none",
                  default_channel_mask(end.nb_channel));
    return args;
}

std::string default_layout_name(int channels)
{
    AVChannelLayout layout;
    // A channel count of zero or less falls back to one channel, so it is described as "mono".
    av_channel_layout_default(&layout, channels > 0 ? channels : 1);
    char text[256] = {0};
    // The description is cut to fit the 256-byte buffer.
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
    AVFilterGraph *graph = g_allocator();
    // One thread: the graph runs on our worker, and a pool of slice threads woken for every 10 ms
    // frame of a mono or stereo stream costs more than it saves.
    if (graph)
        graph->nb_threads = 1;
    return graph;
}

graph_allocator set_graph_allocator(graph_allocator allocator)
{
    graph_allocator old = g_allocator;
    // A null allocator restores avfilter_graph_alloc; the returned previous allocator lets a test
    // put it back.
    g_allocator = allocator ? allocator : &avfilter_graph_alloc;
    return old;
}

std::string graph_dump(AVFilterGraph *graph)
{
    char *dump = avfilter_graph_dump(graph, nullptr);
    // A failed dump yields an empty string; av_free accepts null.
    std::string text = dump ? dump : "";
    av_free(dump);
    return text;
}

namespace {

void open_end(FILTER_CTX &end, const char *name)
{
    // The name is an av_strdup copy, freed together with the descriptor.
    end.inout->name = av_strdup(name);
    end.inout->filter_ctx = end.ctx;
    end.inout->pad_idx = 0;
    end.inout->next = nullptr;
}

int create_and_parse(AVFilterGraph *graph, const std::string &description, std::initializer_list<graph_source> sources,
                     FILTER_CTX &sink, const std::function<void(AVFilterContext *)> &constrain_layout, int &ret)
{
    // Tracks whether every avfilter_inout_alloc in build_graph succeeded; it is only checked after
    // the sink is created, so ret still holds the filter-creation result.
    bool allocated = sink.inout != nullptr;
    for (const graph_source &s : sources) {
        const std::string args = buffer_source_args(*s.end);
        ret = avfilter_graph_create_filter(&s.end->ctx, avfilter_get_by_name("abuffer"), s.name, args.c_str(),
                                           nullptr, graph);
        if (ret < 0)
            return AE_FILTER_CREATE_FILTER_FAILED;
        allocated = allocated && s.end->inout;
    }
    ret = avfilter_graph_create_filter(&sink.ctx, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                       graph);
    if (ret < 0 || !allocated)
        return AE_FILTER_CREATE_FILTER_FAILED;
    // Binary options take the raw bytes of the int, so the sink accepts only the output's sample
    // format and rate.
    set_bin(sink.ctx, "sample_fmts", sink.sample_fmt);
    constrain_layout(sink.ctx);
    set_bin(sink.ctx, "sample_rates", sink.sample_rate);

    // The sources' descriptors become one list, in order: the graph's open outputs.
    AVFilterInOut *outputs = nullptr;
    AVFilterInOut **tail = &outputs;
    for (const graph_source &s : sources) {
        // Each source descriptor moves into the list and is cleared in its end record, so
        // build_graph does not free it a second time; the list itself is freed below.
        open_end(*s.end, s.name);
        *tail = s.end->inout;
        tail = &s.end->inout->next;
        s.end->inout = nullptr;
    }
    open_end(sink, "out");
    // The parser links the description's open ends to these lists and may update both; what
    // remains afterwards is freed here and in build_graph.
    ret = avfilter_graph_parse_ptr(graph, description.c_str(), &sink.inout, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    if (ret < 0)
        return AE_FILTER_PARSE_PTR_FAILED;
    // Format negotiation happens here, so sink constraints that the chain cannot meet fail with
    // AE_FILTER_CONFIG_FAILED.
    ret = avfilter_graph_config(graph, nullptr);
    return ret < 0 ? AE_FILTER_CONFIG_FAILED : AE_NO;
}

} // namespace

int build_graph(AVFilterGraph *graph, const std::string &description, std::initializer_list<graph_source> sources,
                FILTER_CTX &sink, const std::function<void(AVFilterContext *sink)> &constrain_layout, int &ret)
{
    // An allocation that fails leaves a null, which create_and_parse reports as
    // AE_FILTER_CREATE_FILTER_FAILED.
    for (const graph_source &s : sources)
        s.end->inout = avfilter_inout_alloc();
    sink.inout = avfilter_inout_alloc();
    const int error = create_and_parse(graph, description, sources, sink, constrain_layout, ret);
    // Runs on success and failure alike; a descriptor already moved into the outputs list is null
    // here and freeing it does nothing.
    for (const graph_source &s : sources)
        avfilter_inout_free(&s.end->inout);
    avfilter_inout_free(&sink.inout);
    return error;
}

} // namespace filter_detail
} // namespace am
