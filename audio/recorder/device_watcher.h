#pragma once

#include "device_audios.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace am {

// Reports endpoints that appear or go away and changes of the default endpoints, from the readings of the
// process's endpoint directory (pulse::DeviceDirectory), which follows the server's announcements. While
// the server is away nothing is reported; when it is back, whatever changed meanwhile is. Callbacks run on
// the watcher's own thread; stop() (and the destructor) joins it, so no callback runs after it returns.
class device_watcher
{
public:
    enum EVENT { DEVICE_ADDED = 0, DEVICE_REMOVED = 1, DEFAULT_CHANGED = 2 };
    using on_event = std::function<void(int event, bool is_input, const std::string &id)>;

    device_watcher();
    ~device_watcher();
    device_watcher(const device_watcher &) = delete;
    device_watcher &operator=(const device_watcher &) = delete;

    // 0, or 7 when the server cannot be reached.
    int start(on_event callback);
    void stop();

private:
    struct Snapshot
    {
        std::string defaultSource, defaultSink;
        std::vector<std::string> sources, sinks;
        bool valid = false;
    };
    static Snapshot take();
    void loop();

    on_event _callback;
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _cond;
    bool _dirty = false;
    bool _stop = false;
    int _listener = 0;
    Snapshot _last;
};

} // namespace am
