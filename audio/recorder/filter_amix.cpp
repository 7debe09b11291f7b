/*
 * Mixes two audio inputs through one FFmpeg filter graph. init() writes a graph description that
 * gives each input volume and FFT noise reduction, sums them with amix, then applies volume,
 * limiting, resampling and format conversion to the output settings. It builds the graph from that
 * text with two buffer sources and one sink. add_frame() pushes caller frames into a source under
 * _mutex while the filter is initialized and running, and filter_loop() drains the sink under the
 * same mutex until _running is cleared.
 */
#include "filter_amix.h"

#include "am_log.h"
#include "error_code.h"
#include "filter_common.h"

extern "C" {
#include <libavfilter/buffersrc.h>
}

namespace am {

using namespace filter_detail;

namespace {
constexpr float kLimit = 0.95f;
}

filter_amix::filter_amix() = default;

filter_amix::~filter_amix()
{
    stop();
    cleanup();
}

void filter_amix::cleanup()
{
    // Freeing the graph frees every filter context in it, so the stored contexts are reset too
    // rather than left pointing into it.
    avfilter_graph_free(&_filter_graph);
    _ctx_in_0 = FILTER_CTX();
    _ctx_in_1 = FILTER_CTX();
    _ctx_out = FILTER_CTX();
    _inited = false;
}

int filter_amix::init(const FILTER_CTX &ctx_in0, const FILTER_CTX &ctx_in1, const FILTER_CTX &ctx_out)
{
    if (_inited)
        return AE_NO;
    _ctx_in_0 = ctx_in0;
    _ctx_in_1 = ctx_in1;
    _ctx_out = ctx_out;
    // Only the caller's format settings are kept; the filter and in/out pointers start null for
    // this graph.
    for (FILTER_CTX *c : {&_ctx_in_0, &_ctx_in_1, &_ctx_out}) {
        c->ctx = nullptr;
        c->inout = nullptr;
    }

    int error = AE_NO;
    int ret = 0;
    _filter_graph = alloc_graph();
    if (!_filter_graph) {
        error = AE_FILTER_ALLOC_GRAPH_FAILED;
    } else {
        const std::string layout = default_layout_name(_ctx_out.nb_channel);
        const char *outFmt = av_get_sample_fmt_name(AVSampleFormat(_ctx_out.sample_fmt));
        const std::string vol = float_text(_volume);
        // With normalize=0, amix adds the inputs without scaling them down, so the sum can exceed
        // full scale; the alimiter after it caps the level at kLimit.
        _description = std::string("[in0]volume=") + vol + ",afftdn=nf=-25:nr=16:nt=w[in0proc];" + "[in1]volume="
                       + vol + ",afftdn=nf=-25:nr=16:nt=w[in1proc];"
                       + "[in0proc][in1proc]amix=inputs=2:duration=longest:dropout_transition=0:normalize=0,"
                       + "volume=" + vol + "," + "alimiter=limit=" + float_text(kLimit) + "," + "aresample="
                       + std::to_string(_ctx_out.sample_rate) + "," + "aformat=sample_fmts="
                       + (outFmt ? outFmt : "none") + ":channel_layouts=" + layout
                       + ":sample_rates=" + std::to_string(_ctx_out.sample_rate) + "[out]";
        error = build_graph(
            _filter_graph, _description, {{&_ctx_in_0, "in0"}, {&_ctx_in_1, "in1"}}, _ctx_out,
            [&](AVFilterContext *sink) { av_opt_set(sink, "ch_layouts", layout.c_str(), AV_OPT_SEARCH_CHILDREN); },
            ret);
    }

    if (error != AE_NO) {
        AM_LOG_ERROR("filter init failed:%s %d", error_text(error), ret);
        cleanup();
        return error;
    }
    AM_LOG_INFO("dump graph, filter_desrcss: %s, graphMsg: %s", _description.c_str(),
                graph_dump(_filter_graph).c_str());
    _inited = true;
    return AE_NO;
}

int filter_amix::add_frame(AVFrame *frame, int index)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Frames arriving before init() or outside a run are dropped and reported as success.
    if (!_inited || !_running)
        return AE_NO;
    int error = AE_NO;
    int ret = 0;
    AVFilterContext *src = index == 0 ? _ctx_in_0.ctx : index == 1 ? _ctx_in_1.ctx : nullptr;
    if (!src) {
        error = AE_FILTER_INVALID_CTX_INDEX;
    } else {
        // AV_BUFFERSRC_FLAG_KEEP_REF makes the source take its own reference, so the caller still
        // owns frame and frees it.
        ret = av_buffersrc_add_frame_flags(src, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
        if (ret < 0)
            error = AE_FILTER_ADD_FRAME_FAILED;
    }
    if (error != AE_NO)
        AM_LOG_ERROR("add frame failed:%s ,%d", error_text(error), ret);
    frames_added(lock);
    return error;
}

void filter_amix::filter_loop()
{
    AVFrame *frame = av_frame_alloc();
    while (_running) {
        std::unique_lock<std::mutex> lock(_mutex);
        const int ret = drain(lock, _ctx_out.ctx, frame, -1);
        if (ret < 0) {
            AM_LOG_FATAL("avfilter get frame error:%d", ret);
            if (_on_filter_error)
                _on_filter_error(ret, -1);
        }
        _cond_notify = false;
    }
    av_frame_free(&frame);
}

} // namespace am
