#pragma once

#include "filter_ctx.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

namespace am {

// Two inputs (0 microphone, 1 computer sound): denoise and gain each, mix, gain, limit, resample and
// convert, on a worker thread of its own. Callbacks run on the
// worker with the filter's mutex held; the frame is the filter's and is reset when the callback returns.
class filter_amix
{
public:
    using on_filter_data = std::function<void(AVFrame *frame, int index)>;
    using on_filter_error = std::function<void(int error, int index)>;

    filter_amix();
    ~filter_amix();
    filter_amix(const filter_amix &) = delete;
    filter_amix &operator=(const filter_amix &) = delete;

    int init(const FILTER_CTX &ctx_in0, const FILTER_CTX &ctx_in1, const FILTER_CTX &ctx_out);
    inline void set_callbacks(on_filter_data cb_on_filter_data, on_filter_error cb_on_filter_error)
    {
        _on_filter_data = std::move(cb_on_filter_data);
        _on_filter_error = std::move(cb_on_filter_error);
    }
    int start();
    int stop();
    // index 0 or 1; a null frame ends that input's stream.
    int add_frame(AVFrame *frame, int index);

    // The graph description built by init (empty before).
    const std::string &description() const { return _description; }

private:
    void cleanup();
    void filter_loop();

    FILTER_CTX _ctx_in_0;
    FILTER_CTX _ctx_in_1;
    FILTER_CTX _ctx_out;
    AVFilterGraph *_filter_graph;
    on_filter_data _on_filter_data;
    on_filter_error _on_filter_error;
    std::atomic_bool _inited;
    std::atomic_bool _running;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _cond_var;
    bool _cond_notify;
    float _volume;
    std::string _description;
};

} // namespace am
