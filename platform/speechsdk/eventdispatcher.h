#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace speechsdk {
namespace detail {

// The thread on which a recogniser raises its events, one at a time and in the order the service sent
// them. Kept apart from the network thread so that a handler may block (or wait for a stop) without
// stalling the connection.
class EventDispatcher
{
public:
    EventDispatcher();
    ~EventDispatcher();

    void post(std::function<void()> fn);
    // Drops what is queued and waits for the running item; from the dispatcher's own thread (a handler
    // releasing the last reference to its recogniser) it only stops the thread after that item.
    void shutdown();
    bool isDispatcherThread() const;

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable cond;
        std::deque<std::function<void()>> queue;
        bool stop = false;
    };
    std::shared_ptr<State> m_state;
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace detail
} // namespace speechsdk
