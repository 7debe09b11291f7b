#pragma once

#include "error_code.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavutil/frame.h>
}

namespace am {

// What both filter graphs have alike: the graph, the callbacks and one worker thread that wakes when
// frames were added and drains the graph's sink under _mutex. Filter (filter_amix, filter_aresample)
// builds the graph, feeds it and runs filter_loop, which logs in its own name and so stays there.
// Nothing here is virtual; Filter stops the worker in its own destructor.
template <class Filter>
class filter_worker
{
public:
    using on_filter_data = std::function<void(AVFrame *frame, int index)>;
    using on_filter_error = std::function<void(int error, int index)>;

    filter_worker(const filter_worker &) = delete;
    filter_worker &operator=(const filter_worker &) = delete;

    inline void set_callbacks(on_filter_data cb_on_filter_data, on_filter_error cb_on_filter_error)
    {
        _on_filter_data = std::move(cb_on_filter_data);
        _on_filter_error = std::move(cb_on_filter_error);
    }

    int start()
    {
        if (!_inited)
            return AE_NEED_INIT;
        if (!_running) {
            _running = true;
            _thread = std::thread(&Filter::filter_loop, static_cast<Filter *>(this));
        }
        return AE_NO;
    }

    // The graph stays; start may run the loop again.
    int stop()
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

    // The graph description built by init (empty before).
    const std::string &description() const { return _description; }

protected:
    filter_worker() = default;
    ~filter_worker() = default;

    // After add_frame fed the graph under lock: marks the frames for the worker and wakes it. The wake
    // comes after the unlock, so that the worker does not wake only to block on the mutex we still hold,
    // and only when the worker has not been woken for earlier frames it has not looked at yet.
    void frames_added(std::unique_lock<std::mutex> &lock)
    {
        const bool wake = !_cond_notify;
        _cond_notify = true;
        lock.unlock();
        if (wake)
            _cond_var.notify_one(); // only the worker waits on it
    }

    // One pass of filter_loop with _mutex held by lock: waits until frames were added (re-checking every
    // 300 ms), then hands each frame the sink has to _on_filter_data and resets it. Returns the sink's
    // error that cut the pass short, else 0 (no frame yet, end of stream, or stopped).
    int drain(std::unique_lock<std::mutex> &lock, AVFilterContext *sink, AVFrame *frame, int index)
    {
        while (!_cond_notify && _running)
            _cond_var.wait_until(lock, std::chrono::system_clock::now() + std::chrono::milliseconds(300));
        while (_running && _cond_notify) {
            const int ret = av_buffersink_get_frame(sink, frame);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                break;
            if (ret < 0)
                return ret;
            if (_on_filter_data)
                _on_filter_data(frame, index);
            av_frame_unref(frame);
        }
        return 0;
    }

    AVFilterGraph *_filter_graph = nullptr;
    on_filter_data _on_filter_data;
    on_filter_error _on_filter_error;
    std::atomic_bool _inited{false};
    std::atomic_bool _running{false};
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _cond_var;
    bool _cond_notify = false; // frames were added since the worker last looked
    float _volume = 2.5f;      // no operation changes it
    std::string _description;
};

} // namespace am
