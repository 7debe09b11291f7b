#pragma once

#include "devices.h"
#include "mainloop.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pulse {

// The server's endpoints at one moment: its defaults, its sources (monitors included) and its sinks, each
// list in the server's own order.
struct DeviceSnapshot
{
    ServerDefaults defaults;
    std::vector<DeviceInfo> sources;
    std::vector<DeviceInfo> sinks;
    uint64_t session = 0; // the connection that read it; a new one each time the server is reached anew
};

// The process's one connection for the endpoint directory. It reads the server's defaults and endpoints
// when it connects and again after every change the server announces, so a reader gets the latest reading
// without a round trip to the server: the device lists are read on the GUI thread every few seconds, and
// waiting on the sound server there costs frames. Thread-safe.
//
// Readings follow the server within the time of one announcement and one query. When the server goes
// away, reads fail at once and the connection is retried in the background (100 ms, doubling up to 2 s).
// A read blocks only to connect: on first use, and when PULSE_SERVER names another server than the one
// connected to (as tests do); it waits up to 5 s for a server that does not answer. A server that refuses
// that first connection may still be starting: it is retried every 100 ms, and reads wait for it until
// 3 s after the first one began.
class DeviceDirectory
{
public:
    static DeviceDirectory &instance();
    // Tests: how long reads wait for a server that refused the first connection (0 restores 3 s). Taken at
    // the next change of server.
    static void setStartingServerGraceMs(int ms);
    ~DeviceDirectory();
    DeviceDirectory(const DeviceDirectory &) = delete;
    DeviceDirectory &operator=(const DeviceDirectory &) = delete;

    // The latest reading; null with a reason when the server cannot be reached.
    std::shared_ptr<const DeviceSnapshot> snapshot(std::string *error = nullptr);

    // Waits until the reading holds every change the server made before the call: one round trip, and the
    // reading under way if the server announced a change before answering. For callers that act on a
    // change they have just made or been told of. False when the server cannot be reached or does not
    // answer within the time-out. Never on a listener.
    bool sync(std::string *error = nullptr);

    // A listener runs on the directory's own thread after each new reading and when the server is lost;
    // it must return quickly and must not call into the directory. After removeListener returns, the
    // listener is not running and never runs again.
    using Listener = std::function<void()>;
    int addListener(Listener listener);
    void removeListener(int id);

private:
    enum class Link { Idle, Connecting, Ready, Down };

    DeviceDirectory();

    // With the loop's lock held:
    void restartLocked(const std::string &server);
    void connectLocked();
    void dropContextLocked();
    void linkDownLocked(const std::string &reason);
    void scheduleRetryLocked();
    void refreshLocked();
    void partDoneLocked();
    void publishLocked();
    void notifyListeners();
    uint64_t readCoveringLocked() const;

    static void onState(pa_context *c, void *self);
    static void onEvent(pa_context *c, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void onRetry(pa_mainloop_api *api, pa_time_event *e, const struct timeval *tv, void *self);
    static void onServerInfo(pa_context *c, const pa_server_info *info, void *self);
    template <class Info>
    static void onDeviceInfo(pa_context *c, const Info *info, int eol, void *self);

    pa_threaded_mainloop *m_loop = nullptr;
    bool m_started = false;

    // Owned by the loop's lock.
    pa_context *m_context = nullptr;
    bool m_contextDown = false;
    pa_time_event *m_retry = nullptr;
    uint64_t m_retryDelayUs = 0;
    uint64_t m_sessions = 0;
    uint64_t m_contextSession = 0;
    bool m_refreshing = false;
    bool m_again = false;       // the server announced a change while a reading was under way
    bool m_readFailed = false;
    int m_outstanding = 0;
    uint64_t m_readsStarted = 0;
    uint64_t m_lastPublished = 0; // the number of the reading shown, counted by m_readsStarted
    int m_discarded = 0;
    int m_failedReads = 0;
    std::unique_ptr<DeviceSnapshot> m_pending;

    // Owned by m_mutex; taken after the loop's lock, never before it.
    std::mutex m_mutex;
    std::condition_variable m_cond;
    Link m_link = Link::Idle;
    std::string m_server; // PULSE_SERVER of the connection, empty for the user's default server
    std::string m_error;
    bool m_everReady = false; // the server of m_server was read at least once since the restart
    std::chrono::steady_clock::time_point m_connectDeadline;
    std::shared_ptr<const DeviceSnapshot> m_current;
    uint64_t m_published = 0; // m_lastPublished, for readers

    std::mutex m_listenersMutex;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 0;
};

} // namespace pulse
