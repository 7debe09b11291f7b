/*
 * Keeps the sound server's current sources, sinks and default devices as a shared, immutable
 * snapshot, read through a PulseAudio threaded main loop. snapshot() connects, or reconnects when
 * PULSE_SERVER changes, and waits briefly for the first reading; on the loop thread the context
 * subscribes to sink, source and server events and re-reads everything on each, publishing under
 * m_mutex and waking waiters and listeners. Methods ending in Locked run with the main-loop lock
 * held, taken before m_mutex, which guards what callers read. A failed connection or repeated
 * failed readings take the link down and schedule a reconnect with growing delay.
 */
#include "devicedirectory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <type_traits>

namespace pulse {

namespace {

// Bound on each wait in snapshot() and sync() for the server to answer.
constexpr auto kConnectTimeout = std::chrono::seconds(5);
// How long reads wait for a server that refused the first connection: one that is still starting listens
// within this, while a machine with no server at all pays it only once.
constexpr int kStartingServerGraceMs = 3000;
// Atomic so the setter may run on any thread; it is read each time a connection is started anew.
std::atomic<int> s_startingServerGraceMs{kStartingServerGraceMs};
// Reconnect delay starts at 100 ms and, once backing off, doubles up to 2 s: 100, 200, 400, 800,
// 1600, then 2000 ms each time.
constexpr uint64_t kFirstRetryUs = 100 * 1000;
constexpr uint64_t kLastRetryUs = 2000 * 1000;
// Readings overtaken by another announcement are read again rather than shown, but not forever.
constexpr int kMaxDiscarded = 4;
// Consecutive failed readings tolerated on a connection that stays up before it is dropped and
// made anew.
constexpr int kMaxFailedReads = 3;

std::string serverFromEnvironment()
{
    const char *s = std::getenv("PULSE_SERVER");
    // Unset gives an empty name, which connectLocked passes as null so the library picks its
    // default server.
    return s ? std::string(s) : std::string();
}

DeviceDirectory *self(void *p)
{
    // Every callback is registered with this directory as its user data.
    return static_cast<DeviceDirectory *>(p);
}

} // namespace

void DeviceDirectory::setStartingServerGraceMs(int ms)
{
    // Zero or less restores the default of 3000 ms.
    s_startingServerGraceMs = ms > 0 ? ms : kStartingServerGraceMs;
}

DeviceDirectory &DeviceDirectory::instance()
{
    static DeviceDirectory directory;
    return directory;
}

DeviceDirectory::DeviceDirectory()
    : m_loop(pa_threaded_mainloop_new())
    , m_retryDelayUs(kFirstRetryUs)
{
    // If the loop cannot be made or started, m_started stays false and every snapshot() fails with
    // an error instead of waiting.
    if (m_loop)
        m_started = pa_threaded_mainloop_start(m_loop) >= 0;
}

DeviceDirectory::~DeviceDirectory()
{
    if (!m_loop)
        return;
    if (m_started) {
        // The retry timer and the context are released under the loop lock before the loop stops,
        // so no callback can start on them in between.
        pa_threaded_mainloop_lock(m_loop);
        if (m_retry) {
            pa_threaded_mainloop_get_api(m_loop)->time_free(m_retry);
            m_retry = nullptr;
        }
        dropContextLocked();
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
    }
    pa_threaded_mainloop_free(m_loop);
}

std::shared_ptr<const DeviceSnapshot> DeviceDirectory::snapshot(std::string *error)
{
    // The environment is read on every call, so a changed PULSE_SERVER switches servers on the
    // next read.
    const std::string server = serverFromEnvironment();
    bool restart = false;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // A new server, or nothing tried yet, means a restart; a Ready link returns the cached
        // snapshot at once.
        if (m_server != server || m_link == Link::Idle) {
            restart = true;
        } else if (m_link == Link::Ready) {
            return m_current;
        } else if (m_link == Link::Down && (m_everReady || std::chrono::steady_clock::now() >= m_connectDeadline)) {
            if (error)
                *error = m_error;
            return nullptr;
        }
    }
    if (!m_started) {
        if (error)
            *error = "cannot start the sound server's main loop";
        return nullptr;
    }
    // m_mutex is released first, since the loop lock is always taken before it and restartLocked
    // takes m_mutex itself.
    if (restart) {
        pa_threaded_mainloop_lock(m_loop);
        restartLocked(server);
        pa_threaded_mainloop_unlock(m_loop);
    }
    std::unique_lock<std::mutex> lk(m_mutex);
    // First wait: up to 5 s for the attempt to leave Connecting, or for another caller to switch
    // servers.
    m_cond.wait_for(lk, kConnectTimeout, [&] { return m_link != Link::Connecting || m_server != server; });
    // Refused before the server was ever read: it may still be starting, and the retries go on.
    m_cond.wait_until(lk, m_connectDeadline, [&] {
        return m_link != Link::Down || m_everReady || m_server != server;
    });
    // Example with the 3000 ms grace: a refused first connection turns Down within milliseconds,
    // the second wait lets the 100 ms retries run for up to 3 s, and a server that starts
    // listening meanwhile returns its first snapshot here.
    if (m_link == Link::Ready && m_server == server)
        return m_current;
    if (error)
        *error = m_link == Link::Connecting ? std::string("the sound server does not answer") : m_error;
    return nullptr;
}

// Succeeds only once the published snapshot includes every device change the server announced
// before this call's round trip.
bool DeviceDirectory::sync(std::string *error)
{
    if (!snapshot(error))
        return false;
    // Filled on the loop thread by the server-info callback; it stays on this stack long enough
    // because the loop below waits until the operation has ended.
    struct Barrier
    {
        DeviceDirectory *directory;
        bool answered = false;
        uint64_t required = 0;
    } barrier{this};
    pa_threaded_mainloop_lock(m_loop);
    // Without a ready context there is no round trip, answered stays false and the call fails.
    pa_operation *op = m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY
        ? pa_context_get_server_info(m_context,
                                     [](pa_context *, const pa_server_info *, void *p) {
                                         auto *b = static_cast<Barrier *>(p);
                                         // Every announcement the server made before answering has
                                         // arrived ahead of the answer.
                                         b->required = b->directory->readCoveringLocked();
                                         b->answered = true;
                                     },
                                     &barrier)
        : nullptr;
    if (op) {
        // Signals the loop when the operation finishes or is cancelled, waking the
        // pa_threaded_mainloop_wait below.
        pa_operation_set_state_callback(op, [](pa_operation *, void *loop) {
            pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
        }, m_loop);
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(m_loop);
        pa_operation_set_state_callback(op, nullptr, nullptr);
        pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
    std::unique_lock<std::mutex> lk(m_mutex);
    // Published readings must catch up to barrier.required; the wait also ends if the link leaves
    // Ready meanwhile, which fails the call.
    if (barrier.answered
        && m_cond.wait_for(lk, kConnectTimeout,
                           [&] { return m_link != Link::Ready || m_published >= barrier.required; })
        && m_link == Link::Ready)
        return true;
    if (error)
        *error = m_link == Link::Ready ? std::string("the sound server does not answer") : m_error;
    return false;
}

// Example: with no reading under way and reading 7 published, 7 is enough. With reading 8 under
// way the answer is 8, or 9 when an announcement during it set m_again, since only the reading
// after 8 includes that change.
uint64_t DeviceDirectory::readCoveringLocked() const
{
    // A reading started after the last announcement covers it: the one under way, or the one that is to
    // follow it when the announcement came during it.
    if (!m_refreshing)
        return m_lastPublished;
    return m_again ? m_readsStarted + 1 : m_readsStarted;
}

int DeviceDirectory::addListener(Listener listener)
{
    std::lock_guard<std::mutex> g(m_listenersMutex);
    // Ids start at 1 and are never reused.
    const int id = ++m_nextListener;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void DeviceDirectory::removeListener(int id)
{
    std::lock_guard<std::mutex> g(m_listenersMutex);
    m_listeners.erase(id);
}

void DeviceDirectory::notifyListeners()
{
    // Listeners run with m_listenersMutex held, and here also with the loop lock held, so a
    // listener must not add or remove listeners.
    std::lock_guard<std::mutex> g(m_listenersMutex);
    for (auto &l : m_listeners)
        l.second();
}

// Starts over on server: the snapshot is dropped, the grace period begins anew, a pending retry is
// disarmed and the back-off reset before the old context goes and a new one connects.
void DeviceDirectory::restartLocked(const std::string &server)
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Another reader got here first.
        if (m_server == server && m_link != Link::Idle)
            return;
        m_server = server;
        m_link = Link::Connecting;
        // Cleared so the grace rules of snapshot() and scheduleRetryLocked apply to the new server
        // again.
        m_everReady = false;
        m_connectDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(s_startingServerGraceMs.load());
        m_current.reset();
    }
    if (m_retry)
        pa_threaded_mainloop_get_api(m_loop)->time_restart(m_retry, nullptr);
    m_retryDelayUs = kFirstRetryUs;
    dropContextLocked();
    connectLocked();
}

void DeviceDirectory::connectLocked()
{
    std::string server;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // m_server is read under m_mutex, where callers read and write it.
        server = m_server;
    }
    // Cleared so the first failure of this attempt is reported and retried exactly once.
    m_contextDown = false;
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "varnolt-devices");
    if (!m_context) {
        linkDownLocked("cannot create a sound server context");
        return;
    }
    // Set before connecting so that no state change of this context is missed.
    pa_context_set_state_callback(m_context, &DeviceDirectory::onState, this);
    // The server named explicitly: a retry goes back to the server this connection was made for, whatever
    // the environment says by then.
    if (pa_context_connect(m_context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr)
        < 0)
        linkDownLocked(pa_strerror(pa_context_errno(m_context)));
}

// Forgets any reading under way; late replies of the old context are ignored because every
// callback compares its context with m_context.
void DeviceDirectory::dropContextLocked()
{
    releaseContext(m_context);
    m_refreshing = false;
    m_again = false;
    m_pending.reset();
}

void DeviceDirectory::linkDownLocked(const std::string &reason)
{
    // A failed connect and the state callback may both report the same context; only the first
    // report counts.
    if (m_contextDown)
        return;
    m_contextDown = true;
    m_refreshing = false;
    m_again = false;
    m_pending.reset();
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_link = Link::Down;
        m_error = reason;
        m_current.reset();
    }
    // Waiters in snapshot() and sync() wake to see Down, and listeners learn the snapshot is gone.
    m_cond.notify_all();
    notifyListeners();
    scheduleRetryLocked();
}

void DeviceDirectory::scheduleRetryLocked()
{
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(m_loop);
    struct timeval tv;
    pa_gettimeofday(&tv);
    pa_timeval_add(&tv, m_retryDelayUs);
    // One timer is made on the first failure and re-armed for every later retry.
    if (m_retry)
        api->time_restart(m_retry, &tv);
    else
        m_retry = api->time_new(api, &tv, &DeviceDirectory::onRetry, this);
    // A server not read yet may be starting up: no back-off until it answers once.
    if (m_everReady || std::chrono::steady_clock::now() >= m_connectDeadline)
        m_retryDelayUs = std::min(m_retryDelayUs * 2, kLastRetryUs);
}

void DeviceDirectory::onRetry(pa_mainloop_api *api, pa_time_event *e, const struct timeval *, void *p)
{
    DeviceDirectory *d = self(p);
    // Disarmed at once, so each schedule fires a single time.
    api->time_restart(e, nullptr);
    {
        std::lock_guard<std::mutex> g(d->m_mutex);
        // A restart since scheduling may have left the link Connecting; the retry is then dropped.
        if (d->m_link != Link::Down)
            return;
    }
    d->dropContextLocked();
    d->connectLocked();
}

void DeviceDirectory::onState(pa_context *c, void *p)
{
    DeviceDirectory *d = self(p);
    // State changes of a dropped context are ignored.
    if (c != d->m_context)
        return;
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY: {
        // Each ready connection gets a new session number, stamped on every snapshot it publishes.
        d->m_contextSession = ++d->m_sessions;
        d->m_failedReads = 0;
        d->m_discarded = 0;
        // Subscribed before the first reading, so that no change can fall between the two.
        pa_context_set_subscribe_callback(c, &DeviceDirectory::onEvent, d);
        pa_operation *op = pa_context_subscribe(
            c, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE
                                      | PA_SUBSCRIPTION_MASK_SERVER),
            nullptr, nullptr);
        if (!op) {
            d->linkDownLocked(pa_strerror(pa_context_errno(c)));
            return;
        }
        pa_operation_unref(op);
        d->refreshLocked();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        d->linkDownLocked(pa_strerror(pa_context_errno(c)));
        break;
    default:
        break;
    }
}

void DeviceDirectory::onEvent(pa_context *c, pa_subscription_event_type_t, uint32_t, void *p)
{
    DeviceDirectory *d = self(p);
    // Any sink, source or server event causes a full re-read; the event kind and index are not
    // used.
    if (c == d->m_context)
        d->refreshLocked();
}

void DeviceDirectory::refreshLocked()
{
    // A reading under way is not interrupted: m_again asks for one more when it ends, so many
    // events during one reading cost a single extra read.
    if (m_refreshing) {
        m_again = true;
        return;
    }
    m_refreshing = true;
    m_again = false;
    m_readFailed = false;
    // Numbered so readCoveringLocked can name the reading that covers an announcement and
    // publishLocked can record which one was shown.
    ++m_readsStarted;
    m_pending.reset(new DeviceSnapshot);
    // Three parts, defaults, sources and sinks, each of which calls partDoneLocked once when it
    // ends.
    m_outstanding = 3;
    // The server answers in the order asked: defaults, then sources, then sinks.
    pa_operation *ops[] = {pa_context_get_server_info(m_context, &DeviceDirectory::onServerInfo, this),
                           pa_context_get_source_info_list(m_context, &DeviceDirectory::onDeviceInfo<pa_source_info>, this),
                           pa_context_get_sink_info_list(m_context, &DeviceDirectory::onDeviceInfo<pa_sink_info>, this)};
    for (pa_operation *op : ops) {
        if (op) {
            pa_operation_unref(op);
        } else {
            // A request that could not be sent counts as a finished, failed part, so m_outstanding
            // still reaches zero.
            m_readFailed = true;
            partDoneLocked();
        }
    }
}

void DeviceDirectory::onServerInfo(pa_context *c, const pa_server_info *info, void *p)
{
    DeviceDirectory *d = self(p);
    // Replies for a dropped context or a discarded reading are ignored.
    if (c != d->m_context || !d->m_pending)
        return;
    if (info) {
        d->m_pending->defaults.sink = info->default_sink_name ? info->default_sink_name : "";
        d->m_pending->defaults.source = info->default_source_name ? info->default_source_name : "";
    } else {
        d->m_readFailed = true;
    }
    d->partDoneLocked();
}

template <class Info>
void DeviceDirectory::onDeviceInfo(pa_context *c, const Info *info, int eol, void *p)
{
    DeviceDirectory *d = self(p);
    if (c != d->m_context || !d->m_pending)
        return;
    // The list callback runs once per device with eol 0, then once more with eol above 0 at the
    // end or below 0 on error; only that last call ends the part.
    if (eol == 0 && info) {
        (std::is_same<Info, pa_source_info>::value ? d->m_pending->sources : d->m_pending->sinks)
            .push_back(deviceInfo(*info));
        return;
    }
    d->m_readFailed = d->m_readFailed || eol < 0;
    d->partDoneLocked();
}

void DeviceDirectory::partDoneLocked()
{
    if (--m_outstanding > 0)
        return;
    m_refreshing = false;
    if (m_readFailed) {
        m_pending.reset();
        // A connection that is going down says so through its state; one that stays up but cannot be read
        // is given up and made anew.
        if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return;
        // The first two failed readings in a row are retried at once; the third takes the link
        // down and reconnects.
        if (++m_failedReads < kMaxFailedReads)
            refreshLocked();
        else
            linkDownLocked("cannot read the sound server's devices");
        return;
    }
    m_failedReads = 0;
    // Example with events arriving during every reading: readings 1 to 4 are discarded and read
    // again, the fifth is published anyway, and a sixth follows for the change that overtook it.
    if (m_again && m_discarded < kMaxDiscarded) {
        ++m_discarded;
        refreshLocked();
        return;
    }
    m_discarded = 0;
    publishLocked();
    // Shown anyway after too many overtaken readings: read once more for the change that overtook it.
    if (m_again)
        refreshLocked();
}

void DeviceDirectory::publishLocked()
{
    // Taking m_pending makes a second publish without a new reading do nothing.
    std::unique_ptr<DeviceSnapshot> reading = std::move(m_pending);
    if (!reading)
        return;
    reading->session = m_contextSession;
    // m_lastPublished is the loop-side number readCoveringLocked uses; m_published is the copy
    // under m_mutex that sync() waits on.
    m_lastPublished = m_readsStarted;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_current = std::shared_ptr<const DeviceSnapshot>(std::move(reading));
        m_published = m_lastPublished;
        m_link = Link::Ready;
        m_everReady = true;
        m_error.clear();
    }
    // A successful reading ends the back-off, so the next failure retries after 100 ms again.
    m_retryDelayUs = kFirstRetryUs;
    m_cond.notify_all();
    notifyListeners();
}

} // namespace pulse
