#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace speechsdk {

// A list of callbacks for one event. Events are raised on the layer's own dispatch thread, one at a time
// per recogniser; a callback may connect or disconnect others. Once the owning recogniser is released, no
// callback runs any more (the release waits for a callback in progress).
template <typename T>
class EventSignal
{
public:
    using Callback = std::function<void(const T &)>;

    void connect(Callback callback)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callbacks.push_back(std::make_shared<Callback>(std::move(callback)));
    }
    void disconnectAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callbacks.clear();
    }
    bool isConnected() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_callbacks.empty();
    }
    // Layer-internal.
    void raise(const T &args) const
    {
        std::vector<std::shared_ptr<Callback>> copy;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            copy = m_callbacks;
        }
        for (const auto &cb : copy)
            (*cb)(args);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Callback>> m_callbacks;
};

} // namespace speechsdk
