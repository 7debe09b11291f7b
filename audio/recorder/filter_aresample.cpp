#include "filter_aresample.h"

#include "am_log.h"
#include "error_code.h"
#include "filter_common.h"

#include <chrono>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

namespace am {

using namespace filter_detail;

filter_aresample::filter_aresample()
    : _index(-1)
    , _filter_graph(nullptr)
    , _inited(false)
    , _running(false)
    , _cond_notify(false)
    , _volume(2.5f)
{
}

filter_aresample::~filter_aresample()
{
    stop();
    cleanup();
}

void filter_aresample::cleanup()
{
    if (_filter_graph)
        avfilter_graph_free(&_filter_graph);
    _filter_graph = nullptr;
    _ctx_in = FILTER_CTX();
    _ctx_out = FILTER_CTX();
    _inited = false;
}

int filter_aresample::init(const FILTER_CTX &ctx_in, const FILTER_CTX &ctx_out, int index)
{
    if (_inited)
        return AE_NO;
    _index = index;
    _ctx_in = ctx_in;
    _ctx_out = ctx_out;
    _ctx_in.ctx = _ctx_out.ctx = nullptr;
    _ctx_in.inout = _ctx_out.inout = nullptr;

    int error = AE_NO;
    int ret = 0;
    do {
        _filter_graph = alloc_graph();
        if (!_filter_graph) {
            error = AE_FILTER_ALLOC_GRAPH_FAILED;
            break;
        }
        // One thread: the graph runs on our worker, and a pool of slice threads woken for every 10 ms
        // frame of a mono or stereo stream costs more than it saves.
        _filter_graph->nb_threads = 1;
        const std::string layout = default_layout_name(_ctx_out.nb_channel);
        const char *outFmt = av_get_sample_fmt_name(AVSampleFormat(_ctx_out.sample_fmt));
        _description = std::string("afftdn=nf=-25:nr=16:nt=w,") + "volume=" + float_text(_volume) + ","
                       + "aresample=" + std::to_string(_ctx_out.sample_rate) + ",aformat=sample_fmts="
                       + (outFmt ? outFmt : "none") + ":channel_layouts=" + layout;

        _ctx_in.inout = avfilter_inout_alloc();
        _ctx_out.inout = avfilter_inout_alloc();
        const std::string args = buffer_source_args(_ctx_in);
        ret = avfilter_graph_create_filter(&_ctx_in.ctx, avfilter_get_by_name("abuffer"), "in", args.c_str(),
                                           nullptr, _filter_graph);
        if (ret < 0) {
            error = AE_FILTER_CREATE_FILTER_FAILED;
            break;
        }
        ret = avfilter_graph_create_filter(&_ctx_out.ctx, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                           nullptr, _filter_graph);
        if (ret < 0) {
            error = AE_FILTER_CREATE_FILTER_FAILED;
            break;
        }
        if (!_ctx_in.inout || !_ctx_out.inout) {
            error = AE_FILTER_CREATE_FILTER_FAILED;
            break;
        }
        av_opt_set_bin(_ctx_out.ctx, "sample_fmts", reinterpret_cast<const uint8_t *>(&_ctx_out.sample_fmt),
                       sizeof(_ctx_out.sample_fmt), AV_OPT_SEARCH_CHILDREN);
        av_opt_set_bin(_ctx_out.ctx, "channel_layouts", reinterpret_cast<const uint8_t *>(&_ctx_out.channel_layout),
                       sizeof(_ctx_out.channel_layout), AV_OPT_SEARCH_CHILDREN);
        av_opt_set_bin(_ctx_out.ctx, "sample_rates", reinterpret_cast<const uint8_t *>(&_ctx_out.sample_rate),
                       sizeof(_ctx_out.sample_rate), AV_OPT_SEARCH_CHILDREN);

        _ctx_in.inout->name = av_strdup("in");
        _ctx_in.inout->filter_ctx = _ctx_in.ctx;
        _ctx_in.inout->pad_idx = 0;
        _ctx_in.inout->next = nullptr;
        _ctx_out.inout->name = av_strdup("out");
        _ctx_out.inout->filter_ctx = _ctx_out.ctx;
        _ctx_out.inout->pad_idx = 0;
        _ctx_out.inout->next = nullptr;

        // The parser consumes both lists (and frees them), success or not.
        ret = avfilter_graph_parse_ptr(_filter_graph, _description.c_str(), &_ctx_out.inout, &_ctx_in.inout, nullptr);
        avfilter_inout_free(&_ctx_out.inout);
        avfilter_inout_free(&_ctx_in.inout);
        if (ret < 0) {
            error = AE_FILTER_PARSE_PTR_FAILED;
            break;
        }
        ret = avfilter_graph_config(_filter_graph, nullptr);
        if (ret < 0) {
            error = AE_FILTER_CONFIG_FAILED;
            break;
        }
    } while (false);

    if (error != AE_NO) {
        AM_LOG_ERROR("filter init failed, filter_desrc=%s, error=%s, ret=%d", _description.c_str(),
                     error_text(error), ret);
        avfilter_inout_free(&_ctx_out.inout);
        avfilter_inout_free(&_ctx_in.inout);
        cleanup();
        return error;
    }
    AM_LOG_INFO("dump graph, filter_desrcss: %s, graphMsg: %s", _description.c_str(),
                graph_dump(_filter_graph).c_str());
    _inited = true;
    return AE_NO;
}

int filter_aresample::start()
{
    if (!_inited)
        return AE_NEED_INIT;
    if (!_running) {
        _running = true;
        _thread = std::thread(&filter_aresample::filter_loop, this);
    }
    return AE_NO;
}

int filter_aresample::stop()
{
    if (_inited && _running) {
        _running = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _cond_notify = true;
        }
        _cond_var.notify_all();
        if (_thread.joinable())
            _thread.join();
    }
    return AE_NO;
}

int filter_aresample::add_frame(AVFrame *frame)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_inited || !_running)
        return AE_NO;
    int error = AE_NO;
    int ret = av_buffersrc_add_frame_flags(_ctx_in.ctx, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    if (ret < 0) {
        error = AE_FILTER_ADD_FRAME_FAILED;
        AM_LOG_ERROR("add frame failed:%s ,%d", error_text(error), 0);
    }
    _cond_notify = true;
    _cond_var.notify_all();
    return error;
}

void filter_aresample::filter_loop()
{
    AVFrame *frame = av_frame_alloc();
    while (_running) {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_cond_notify && _running)
            _cond_var.wait_until(lock, std::chrono::system_clock::now() + std::chrono::milliseconds(300));
        while (_running && _cond_notify) {
            int ret = av_buffersink_get_frame(_ctx_out.ctx, frame);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                break;
            if (ret < 0) {
                AM_LOG_FATAL("avfilter get frame error:%d", ret);
                if (_on_filter_error)
                    _on_filter_error(ret, _index);
                break;
            }
            if (_on_filter_data)
                _on_filter_data(frame, _index);
            av_frame_unref(frame);
        }
        _cond_notify = false;
    }
    av_frame_free(&frame);
}

} // namespace am
