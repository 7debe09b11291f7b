/*
 * Owns one libpulse threaded main loop and one context on it, and turns libpulse's asynchronous
 * calls into blocking ones. connect makes connectOnce attempts, asking RefusedRetry after each
 * failure whether to try again. The loop thread starts after the first pa_context_connect that
 * succeeds and then stays up. libpulse callbacks here only signal the loop; callers hold the lock,
 * wait, and re-check the context or operation state on each wake. waitOperation relies on that to
 * block until an operation ends or the connection drops.
 */
#include "mainloop.h"

#include "refusedretry.h"

namespace pulse {

Mainloop::Mainloop()
{
    m_loop = pa_threaded_mainloop_new();
}

Mainloop::~Mainloop()
{
    // The context is released under the lock so the loop thread cannot run its callbacks
    // meanwhile; lock and stop only apply once the thread was started.
    if (m_loop && m_started)
        pa_threaded_mainloop_lock(m_loop);
    releaseContext(m_context);
    if (m_loop && m_started) {
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
    }
    if (m_loop)
        pa_threaded_mainloop_free(m_loop);
}

void releaseContext(pa_context *&context)
{
    if (!context)
        return;
    // Callbacks are cleared before disconnecting, because the disconnect's state change would
    // otherwise call back into an owner that may be gone.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

bool Mainloop::connect(const std::string &clientName, std::string *error)
{
    if (!m_loop) {
        if (error)
            *error = "cannot create main loop";
        return false;
    }
    // An existing context is kept; its current readiness is returned, so a context that has failed
    // keeps connect returning false.
    if (m_context)
        return isConnected();
    RefusedRetry retry;
    for (;;) {
        int reason = PA_OK;
        if (connectOnce(clientName, error, &reason))
            return true;
        // RefusedRetry judges from libpulse's error code whether another attempt is worth making.
        if (!retry.again(reason))
            return false;
        lock();
        // The failed context is released so the next connectOnce does not overwrite and leak it.
        releaseContext(m_context);
        unlock();
    }
}

bool Mainloop::connectOnce(const std::string &clientName, std::string *error, int *reason)
{
    pa_threaded_mainloop_lock(m_loop);
    // The context is created under the lock, since a running loop thread may already be
    // dispatching.
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), clientName.c_str());
    if (!m_context) {
        pa_threaded_mainloop_unlock(m_loop);
        if (error)
            *error = "cannot create context";
        return false;
    }
    pa_context_set_state_callback(m_context, &Mainloop::onContextState, this);
    // A null server lets libpulse choose, from PULSE_SERVER or the user's configuration; a
    // negative return means the attempt failed at once.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        *reason = pa_context_errno(m_context);
        if (error)
            *error = pa_strerror(*reason);
        pa_threaded_mainloop_unlock(m_loop);
        return false;
    }
    // The thread is started only once; later attempts reuse it.
    if (!m_started) {
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            pa_threaded_mainloop_unlock(m_loop);
            if (error)
                *error = "cannot start main loop";
            return false;
        }
        m_started = true;
    }
    bool ok = false;
    // wait releases the lock until onContextState signals; the loop ends on READY or on a state
    // PA_CONTEXT_IS_GOOD rejects, meaning failed or terminated.
    for (;;) {
        pa_context_state_t st = pa_context_get_state(m_context);
        if (st == PA_CONTEXT_READY) {
            ok = true;
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(st))
            break;
        pa_threaded_mainloop_wait(m_loop);
    }
    if (!ok) {
        *reason = pa_context_errno(m_context);
        if (error)
            *error = pa_strerror(*reason);
    }
    // A failed context is left in m_context for the caller to release.
    pa_threaded_mainloop_unlock(m_loop);
    return ok;
}

bool Mainloop::isConnected() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void Mainloop::lock()
{
    // Before the thread starts, no other thread touches the loop, so lock and unlock do nothing.
    if (m_started)
        pa_threaded_mainloop_lock(m_loop);
}

void Mainloop::unlock()
{
    if (m_started)
        pa_threaded_mainloop_unlock(m_loop);
}

void Mainloop::wait()
{
    pa_threaded_mainloop_wait(m_loop);
}

void Mainloop::signal()
{
    pa_threaded_mainloop_signal(m_loop, 0);
}

bool Mainloop::waitOperation(pa_operation *op)
{
    if (!op)
        return false;
    // Wake on every state change, so callers need not signal from their own callbacks.
    pa_operation_set_state_callback(op, [](pa_operation *, void *self) {
        static_cast<Mainloop *>(self)->signal();
    }, this);
    pa_operation_state_t st;
    while ((st = pa_operation_get_state(op)) == PA_OPERATION_RUNNING) {
        // A broken connection would leave the operation running forever, so it is cancelled and
        // the call reports failure.
        if (!isConnected()) {
            pa_operation_cancel(op);
            break;
        }
        pa_threaded_mainloop_wait(m_loop);
    }
    st = pa_operation_get_state(op);
    // The state callback is cleared before the last reference goes, so it cannot signal for a
    // released operation.
    pa_operation_set_state_callback(op, nullptr, nullptr);
    pa_operation_unref(op);
    return st == PA_OPERATION_DONE;
}

bool Mainloop::subscribe(pa_subscription_mask_t mask, SubscribeCallback callback)
{
    if (!isConnected())
        return false;
    // The callback is stored before subscribing, so events that arrive right after the
    // subscription reach it.
    m_subscribeCallback = std::move(callback);
    pa_context_set_subscribe_callback(m_context, &Mainloop::onSubscribe, this);
    return waitOperation(pa_context_subscribe(m_context, mask, [](pa_context *, int, void *self) {
        static_cast<Mainloop *>(self)->signal();
    }, this));
}

std::string Mainloop::lastError() const
{
    return m_context ? pa_strerror(pa_context_errno(m_context)) : "no context";
}

void Mainloop::onContextState(pa_context *, void *self)
{
    static_cast<Mainloop *>(self)->signal();
}

void Mainloop::onSubscribe(pa_context *, pa_subscription_event_type_t t, uint32_t idx, void *self)
{
    auto *me = static_cast<Mainloop *>(self);
    // Runs on the loop thread with the lock held; events are dropped while no callback is set.
    if (me->m_subscribeCallback)
        me->m_subscribeCallback(t, idx);
}

} // namespace pulse
