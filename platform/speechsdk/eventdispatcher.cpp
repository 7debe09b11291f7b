#include "eventdispatcher.h"

#include <QLoggingCategory>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcSpeechSdk)

namespace speechsdk {
namespace detail {

EventDispatcher::EventDispatcher()
    : m_state(std::make_shared<State>())
{
    std::shared_ptr<State> state = m_state;
    m_thread = std::thread([state] {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->cond.wait(lock, [&] { return state->stop || !state->queue.empty(); });
                if (state->stop)
                    return;
                fn = std::move(state->queue.front());
                state->queue.pop_front();
            }
            // A handler's exception must not end the program from this thread: it is the handler's failure,
            // logged, and the next event is delivered as usual.
            try {
                fn();
            } catch (const std::exception &e) {
                qCWarning(lcSpeechSdk) << "an event handler failed:" << e.what();
            } catch (...) {
                qCWarning(lcSpeechSdk) << "an event handler failed";
            }
        }
    });
    m_threadId = m_thread.get_id();
}

EventDispatcher::~EventDispatcher()
{
    shutdown();
}

void EventDispatcher::post(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->stop)
        return;
    m_state->queue.push_back(std::move(fn));
    m_state->cond.notify_one();
}

void EventDispatcher::shutdown()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
        dropped.swap(m_state->queue);
        m_state->cond.notify_all();
    }
    dropped.clear(); // outside the lock: dropped items may release promises
    if (!m_thread.joinable())
        return;
    if (std::this_thread::get_id() == m_threadId)
        m_thread.detach(); // the thread only touches the shared state from now on
    else
        m_thread.join();
}

bool EventDispatcher::isDispatcherThread() const
{
    return std::this_thread::get_id() == m_threadId;
}

} // namespace detail
} // namespace speechsdk
