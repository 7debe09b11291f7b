#pragma once

#include <pulse/pulseaudio.h>

#include <functional>
#include <mutex>
#include <string>

namespace pulse {

// One connection to the sound server, driven by libpulse's threaded main loop. Every call into libpulse
// made with a Mainloop's context must hold its lock (Locker); libpulse callbacks run on the loop's
// own thread with the lock already held.
class Mainloop
{
public:
    Mainloop();
    ~Mainloop();
    Mainloop(const Mainloop &) = delete;
    Mainloop &operator=(const Mainloop &) = delete;

    // Starts the loop thread and connects (PULSE_SERVER or the user's server; never autospawns).
    // Returns false with a reason when the server cannot be reached. A server that refuses while the
    // endpoint directory reaches it is busy or still starting: it is tried again for up to 3 s.
    bool connect(const std::string &clientName, std::string *error = nullptr);
    bool isConnected() const;

    void lock();
    void unlock();
    // Waits for signal(); callers hold the lock (released while waiting).
    void wait();
    // Wakes every wait(); called from libpulse callbacks.
    void signal();

    pa_context *context() const { return m_context; }
    pa_threaded_mainloop *loop() const { return m_loop; }

    // Runs an asynchronous operation to its end; the caller holds the lock. False when op is null,
    // the operation was cancelled or the connection broke.
    bool waitOperation(pa_operation *op);

    // Subscribes to server events. The callback runs on the loop thread with the lock held and must not
    // wait for operations; it may start asynchronous ones.
    using SubscribeCallback = std::function<void(pa_subscription_event_type_t type, uint32_t index)>;
    bool subscribe(pa_subscription_mask_t mask, SubscribeCallback callback);

    std::string lastError() const;

private:
    // One attempt; reason is libpulse's error code when it fails.
    bool connectOnce(const std::string &clientName, std::string *error, int *reason);
    static void onContextState(pa_context *c, void *self);
    static void onSubscribe(pa_context *c, pa_subscription_event_type_t t, uint32_t idx, void *self);

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    bool m_started = false;
    SubscribeCallback m_subscribeCallback;
};

// Disconnects and releases a context with its callbacks cleared, so none runs after; nulls the pointer.
// The caller holds the loop's lock.
void releaseContext(pa_context *&context);

class Locker
{
public:
    explicit Locker(Mainloop &m) : m_loop(m) { m_loop.lock(); }
    ~Locker() { m_loop.unlock(); }
    Locker(const Locker &) = delete;
    Locker &operator=(const Locker &) = delete;

private:
    Mainloop &m_loop;
};

} // namespace pulse
