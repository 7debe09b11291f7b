/*
 * Turns the endpoint directory's change notices into added, removed and default-changed events.
 * start() registers a listener that only sets _dirty and wakes the condition variable, takes a
 * first reading into _last and runs loop() on its own thread. loop() reads the directory again
 * each time it wakes, compares sorted name lists and defaults against _last, and calls the
 * callback for each difference before replacing _last. _mutex guards _dirty and _stop, and stop()
 * removes the listener, sets _stop and joins the thread.
 */
#include "device_watcher.h"

#include "am_log.h"
#include "devicedirectory.h"
#include "error_code.h"

#include <algorithm>

namespace am {

device_watcher::device_watcher() = default;

device_watcher::~device_watcher()
{
    stop();
}

int device_watcher::start(on_event callback)
{
    // A running watcher keeps its first callback; a second start() returns 0 and changes nothing.
    if (_thread.joinable())
        return AE_NO;
    pulse::DeviceDirectory &directory = pulse::DeviceDirectory::instance();
    {
        std::lock_guard<std::mutex> g(_mutex);
        _stop = false;
        _dirty = false;
    }
    // Listening before the first reading: a change in between is read again, never lost. The listener
    // only marks the reading stale; the watcher's thread compares.
    _listener = directory.addListener([this] {
        {
            std::lock_guard<std::mutex> g(_mutex);
            _dirty = true;
        }
        _cond.notify_all();
    });
    std::string err;
    if (!directory.snapshot(&err)) {
        AM_LOG_ERROR("device watcher cannot reach the sound server: %s", err.c_str());
        directory.removeListener(_listener);
        _listener = 0;
        return AE_CO_INITED_FAILED;
    }
    // The callback and first reading are stored before the thread starts, since loop() reads both
    // without taking _mutex.
    _callback = std::move(callback);
    _last = take();
    _thread = std::thread(&device_watcher::loop, this);
    return AE_NO;
}

void device_watcher::stop()
{
    // Removing the listener first stops new wake-ups; a second call, as from the destructor after
    // stop(), finds nothing to remove and no thread to join.
    if (_listener) {
        pulse::DeviceDirectory::instance().removeListener(_listener);
        _listener = 0;
    }
    {
        std::lock_guard<std::mutex> g(_mutex);
        _stop = true;
    }
    _cond.notify_all();
    if (_thread.joinable())
        _thread.join();
}

device_watcher::Snapshot device_watcher::take()
{
    Snapshot s;
    const std::shared_ptr<const pulse::DeviceSnapshot> now = pulse::DeviceDirectory::instance().snapshot();
    if (!now)
        return s;
    s.defaultSource = now->defaults.source;
    s.defaultSink = now->defaults.sink;
    // Monitor sources are left out, as in the capture list of device_audios.
    for (const auto &d : now->sources)
        if (!d.isMonitor)
            s.sources.push_back(d.name);
    for (const auto &d : now->sinks)
        s.sinks.push_back(d.name);
    // Sorted because loop's diff looks names up with binary_search.
    std::sort(s.sources.begin(), s.sources.end());
    std::sort(s.sinks.begin(), s.sinks.end());
    s.valid = true;
    return s;
}

void device_watcher::loop()
{
    bool lost = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(_mutex);
            _cond.wait(lk, [this] { return _stop || _dirty; });
            if (_stop)
                return;
            // Cleared before reading, so a change announced during take() sets it again and causes
            // one more pass.
            _dirty = false;
        }
        Snapshot now = take();
        if (!now.valid) {
            if (!lost)
                AM_LOG_ERROR("device watcher lost the sound server");
            // _last is kept while the server is away, so the first good reading afterwards is
            // compared with the last one before it.
            lost = true;
            continue;
        }
        if (lost)
            AM_LOG_INFO("device watcher reached the sound server again");
        lost = false;
        auto diff = [this](const std::vector<std::string> &before, const std::vector<std::string> &after,
                           bool input) {
            // With before {a, b} and after {b, c}, a is reported removed and c added, while b
            // gives no event.
            for (const auto &id : before)
                if (!std::binary_search(after.begin(), after.end(), id)) {
                    AM_LOG_INFO("audio device removed, is_input=%d, id=%s", int(input), id.c_str());
                    if (_callback)
                        _callback(DEVICE_REMOVED, input, id);
                }
            for (const auto &id : after)
                if (!std::binary_search(before.begin(), before.end(), id)) {
                    AM_LOG_INFO("audio device added, is_input=%d, id=%s", int(input), id.c_str());
                    if (_callback)
                        _callback(DEVICE_ADDED, input, id);
                }
        };
        diff(_last.sources, now.sources, true);
        diff(_last.sinks, now.sinks, false);
        // An empty default counts as a value, so a default that appears or vanishes is reported
        // too, with an empty id when it vanishes.
        if (now.defaultSource != _last.defaultSource) {
            AM_LOG_INFO("default capture device changed: %s -> %s", _last.defaultSource.c_str(),
                        now.defaultSource.c_str());
            if (_callback)
                _callback(DEFAULT_CHANGED, true, now.defaultSource);
        }
        if (now.defaultSink != _last.defaultSink) {
            AM_LOG_INFO("default render device changed: %s -> %s", _last.defaultSink.c_str(), now.defaultSink.c_str());
            if (_callback)
                _callback(DEFAULT_CHANGED, false, now.defaultSink);
        }
        _last = std::move(now);
    }
}

} // namespace am
