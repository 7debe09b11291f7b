/*
 * Builds and runs a one-input audio graph. init turns the output format into a filter description
 * (denoise, a fixed gain from _volume, resampling to the output rate, and conversion to the output
 * sample format and the default layout of its channel count) and builds it between the buffer
 * source "in" and the sink "out". add_frame pushes frames into the source under the mutex and
 * wakes the worker. filter_loop, on the worker started by start, drains the sink into the data
 * callback. init must succeed before start, and add_frame drops frames until both have run.
 */
#include "filter_aresample.h"

#include "am_log.h"
#include "error_code.h"
#include "filter_common.h"

extern "C" {
#include <libavfilter/buffersrc.h>
}

namespace am {

using namespace filter_detail;

filter_aresample::filter_aresample()
    : _index(-1)
{
}

filter_aresample::~filter_aresample()
{
    // Joining the worker first means no thread still reads the graph that cleanup frees.
    stop();
    cleanup();
}

void filter_aresample::cleanup()
{
    avfilter_graph_free(&_filter_graph);
    _ctx_in = FILTER_CTX();
    _ctx_out = FILTER_CTX();
    _inited = false;
}

int filter_aresample::init(const FILTER_CTX &ctx_in, const FILTER_CTX &ctx_out, int index)
{
    // A second init keeps the first graph and still reports success.
    if (_inited)
        return AE_NO;
    _index = index;
    _ctx_in = ctx_in;
    _ctx_out = ctx_out;
    // Only the format fields are taken from the caller; build_graph fills ctx and inout for these
    // copies.
    _ctx_in.ctx = _ctx_out.ctx = nullptr;
    _ctx_in.inout = _ctx_out.inout = nullptr;

    int error = AE_NO;
    int ret = 0;
    _filter_graph = alloc_graph();
    if (!_filter_graph) {
        error = AE_FILTER_ALLOC_GRAPH_FAILED;
    } else {
        // For example, 2 channels and FLT give "stereo" and "flt", so the description ends
        // "volume=2.5,aresample=48000,aformat=sample_fmts=flt:channel_layouts=stereo".
        const std::string layout = default_layout_name(_ctx_out.nb_channel);
        const char *outFmt = av_get_sample_fmt_name(AVSampleFormat(_ctx_out.sample_fmt));
        _description = std::string("afftdn=nf=-25:nr=16:nt=w,") + "volume=" + float_text(_volume) + ","
                       + "aresample=" + std::to_string(_ctx_out.sample_rate) + ",aformat=sample_fmts="
                       + (outFmt ? outFmt : "none") + ":channel_layouts=" + layout;
        // The sink's channel_layouts option gets the raw bytes of the 64-bit mask in
        // _ctx_out.channel_layout.
        error = build_graph(
            _filter_graph, _description, {{&_ctx_in, "in"}}, _ctx_out,
            [&](AVFilterContext *sink) { set_bin(sink, "channel_layouts", _ctx_out.channel_layout); }, ret);
    }

    if (error != AE_NO) {
        AM_LOG_ERROR("filter init failed, filter_desrc=%s, error=%s, ret=%d", _description.c_str(),
                     error_text(error), ret);
        // Frees any partly built graph and leaves _inited false, so init can be called again.
        cleanup();
        return error;
    }
    AM_LOG_INFO("dump graph, filter_desrcss: %s, graphMsg: %s", _description.c_str(),
                graph_dump(_filter_graph).c_str());
    _inited = true;
    return AE_NO;
}

int filter_aresample::add_frame(AVFrame *frame)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // Before init or while stopped, the frame is dropped and AE_NO returned.
    if (!_inited || !_running)
        return AE_NO;
    int error = AE_NO;
    // With KEEP_REF the source takes its own reference, so the caller keeps ownership of frame and
    // frees it.
    int ret = av_buffersrc_add_frame_flags(_ctx_in.ctx, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    if (ret < 0) {
        error = AE_FILTER_ADD_FRAME_FAILED;
        AM_LOG_ERROR("add frame failed:%s ,%d", error_text(error), 0);
    }
    // Releases the lock and wakes the worker, even after a failed add.
    frames_added(lock);
    return error;
}

void filter_aresample::filter_loop()
{
    // One frame serves every pass; drain unreferences it after each callback.
    AVFrame *frame = av_frame_alloc();
    while (_running) {
        std::unique_lock<std::mutex> lock(_mutex);
        const int ret = drain(lock, _ctx_out.ctx, frame, _index);
        if (ret < 0) {
            AM_LOG_FATAL("avfilter get frame error:%d", ret);
            // The error goes to the callback with this filter's index, and the loop keeps running.
            if (_on_filter_error)
                _on_filter_error(ret, _index);
        }
        // The lock has been held since drain began, so no add_frame ran meanwhile, and the next
        // pass waits for new frames.
        _cond_notify = false;
    }
    // Reached only after stop cleared _running.
    av_frame_free(&frame);
}

} // namespace am
