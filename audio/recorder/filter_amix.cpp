#include "filter_amix.h"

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

namespace {
constexpr float kLimit = 0.95f;
}

filter_amix::filter_amix()
    : _filter_graph(nullptr)
    , _inited(false)
    , _running(false)
    , _cond_notify(false)
    , _volume(2.5f)
{
}

filter_amix::~filter_amix()
{
    stop();
    cleanup();
}

void filter_amix::cleanup()
{
    if (_filter_graph)
        avfilter_graph_free(&_filter_graph);
    _filter_graph = nullptr;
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
    for (FILTER_CTX *c : {&_ctx_in_0, &_ctx_in_1, &_ctx_out}) {
        c->ctx = nullptr;
        c->inout = nullptr;
    }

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
        const std::string vol = float_text(_volume);
        _description = std::string("[in0]volume=") + vol + ",afftdn=nf=-25:nr=16:nt=w[in0proc];" + "[in1]volume="
                       + vol + ",afftdn=nf=-25:nr=16:nt=w[in1proc];"
                       + "[in0proc][in1proc]amix=inputs=2:duration=longest:dropout_transition=0:normalize=0,"
                       + "volume=" + vol + "," + "alimiter=limit=" + float_text(kLimit) + "," + "aresample="
                       + std::to_string(_ctx_out.sample_rate) + "," + "aformat=sample_fmts="
                       + (outFmt ? outFmt : "none") + ":channel_layouts=" + layout
                       + ":sample_rates=" + std::to_string(_ctx_out.sample_rate) + "[out]";

        _ctx_in_0.inout = avfilter_inout_alloc();
        _ctx_in_1.inout = avfilter_inout_alloc();
        _ctx_out.inout = avfilter_inout_alloc();
        const std::string args0 = buffer_source_args(_ctx_in_0);
        const std::string args1 = buffer_source_args(_ctx_in_1);
        ret = avfilter_graph_create_filter(&_ctx_in_0.ctx, avfilter_get_by_name("abuffer"), "in0", args0.c_str(),
                                           nullptr, _filter_graph);
        if (ret >= 0)
            ret = avfilter_graph_create_filter(&_ctx_in_1.ctx, avfilter_get_by_name("abuffer"), "in1",
                                               args1.c_str(), nullptr, _filter_graph);
        if (ret >= 0)
            ret = avfilter_graph_create_filter(&_ctx_out.ctx, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                               nullptr, _filter_graph);
        if (ret < 0 || !_ctx_in_0.inout || !_ctx_in_1.inout || !_ctx_out.inout) {
            error = AE_FILTER_CREATE_FILTER_FAILED;
            break;
        }
        av_opt_set_bin(_ctx_out.ctx, "sample_fmts", reinterpret_cast<const uint8_t *>(&_ctx_out.sample_fmt),
                       sizeof(_ctx_out.sample_fmt), AV_OPT_SEARCH_CHILDREN);
        av_opt_set(_ctx_out.ctx, "ch_layouts", layout.c_str(), AV_OPT_SEARCH_CHILDREN);
        av_opt_set_bin(_ctx_out.ctx, "sample_rates", reinterpret_cast<const uint8_t *>(&_ctx_out.sample_rate),
                       sizeof(_ctx_out.sample_rate), AV_OPT_SEARCH_CHILDREN);

        _ctx_in_0.inout->name = av_strdup("in0");
        _ctx_in_0.inout->filter_ctx = _ctx_in_0.ctx;
        _ctx_in_0.inout->pad_idx = 0;
        _ctx_in_0.inout->next = _ctx_in_1.inout;
        _ctx_in_1.inout->name = av_strdup("in1");
        _ctx_in_1.inout->filter_ctx = _ctx_in_1.ctx;
        _ctx_in_1.inout->pad_idx = 0;
        _ctx_in_1.inout->next = nullptr;
        _ctx_out.inout->name = av_strdup("out");
        _ctx_out.inout->filter_ctx = _ctx_out.ctx;
        _ctx_out.inout->pad_idx = 0;
        _ctx_out.inout->next = nullptr;

        AVFilterInOut *outputs = _ctx_in_0.inout;
        _ctx_in_0.inout = _ctx_in_1.inout = nullptr; // now one list, freed below
        ret = avfilter_graph_parse_ptr(_filter_graph, _description.c_str(), &_ctx_out.inout, &outputs, nullptr);
        avfilter_inout_free(&_ctx_out.inout);
        avfilter_inout_free(&outputs);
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
        AM_LOG_ERROR("filter init failed:%s %d", error_text(error), ret);
        for (FILTER_CTX *c : {&_ctx_in_0, &_ctx_in_1, &_ctx_out})
            avfilter_inout_free(&c->inout);
        cleanup();
        return error;
    }
    AM_LOG_INFO("dump graph, filter_desrcss: %s, graphMsg: %s", _description.c_str(),
                graph_dump(_filter_graph).c_str());
    _inited = true;
    return AE_NO;
}

int filter_amix::start()
{
    if (!_inited)
        return AE_NEED_INIT;
    if (!_running) {
        _running = true;
        _thread = std::thread(&filter_amix::filter_loop, this);
    }
    return AE_NO;
}

int filter_amix::stop()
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

int filter_amix::add_frame(AVFrame *frame, int index)
{
    std::unique_lock<std::mutex> lock(_mutex);
    if (!_inited || !_running)
        return AE_NO;
    int error = AE_NO;
    int ret = 0;
    AVFilterContext *src = index == 0 ? _ctx_in_0.ctx : index == 1 ? _ctx_in_1.ctx : nullptr;
    if (!src) {
        error = AE_FILTER_INVALID_CTX_INDEX;
    } else {
        ret = av_buffersrc_add_frame_flags(src, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
        if (ret < 0)
            error = AE_FILTER_ADD_FRAME_FAILED;
    }
    if (error != AE_NO)
        AM_LOG_ERROR("add frame failed:%s ,%d", error_text(error), ret);
    _cond_notify = true;
    _cond_var.notify_all();
    return error;
}

void filter_amix::filter_loop()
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
                    _on_filter_error(ret, -1);
                break;
            }
            if (_on_filter_data)
                _on_filter_data(frame, -1);
            av_frame_unref(frame);
        }
        _cond_notify = false;
    }
    av_frame_free(&frame);
}

} // namespace am
