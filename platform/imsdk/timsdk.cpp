// The flat functions of the messaging SDK stand-in. They check their arguments on the caller's thread,
// then post the work to the engine on the SDK thread; only TIMUninit waits for that thread.

#include "timsdk.h"

#include "imsdkengine.h"
#include "imsdkstate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace imsdk {
namespace {

// A TIMSetConfig result waiting for TIMInit; its code and description are settled when
// TIMSetConfig runs, and only the call is deferred.
struct PendingConfigResult
{
    TIMCommCallback cb;
    const void *userData;
    int code;
    QString desc;
};

// The mutex guards every field except loginStatus and live, which are atomics so that the status
// getters and live() can read them without taking the lock.
struct State
{
    std::mutex mutex;
    bool initialized = false;
    // thread and engine are set together by TIMInit and cleared together by TIMUninit; the
    // engine's queued calls all run on that thread.
    QThread *thread = nullptr;
    ImSdkEngine *engine = nullptr;
    // A thread whose TIMUninit ran inside one of its own callbacks: joined at the next TIMInit or at exit.
    QThread *zombieThread = nullptr;
    ImSdkEngine *zombieEngine = nullptr;

    // New-message receivers may be many; each other kind of callback holds a single registration
    // that its setter replaces.
    std::vector<std::pair<TIMRecvNewMsgCallback, const void *>> recv;
    std::pair<TIMMsgUpdateCallback, const void *> update{nullptr, nullptr};
    std::pair<TIMNetworkStatusListenerCallback, const void *> network{nullptr, nullptr};
    std::pair<TIMKickedOfflineCallback, const void *> kicked{nullptr, nullptr};
    std::pair<TIMUserSigExpiredCallback, const void *> sigExpired{nullptr, nullptr};
    std::pair<TIMLogCallback, const void *> log{nullptr, nullptr};
    std::vector<PendingConfigResult> configResults; // set before TIMInit, reported once it runs

    std::atomic<int> loginStatus{kTIMLoginStatus_UnLogined};
    // Turned false at the very start of TIMUninit, before the engine stops, so the emit functions
    // stop calling back at once.
    std::atomic<bool> live{false};

    ~State();
};

State &state()
{
    // A function-local static: built on first use and destroyed at process exit, which is when the
    // destructor below runs.
    static State s;
    return s;
}

void joinZombie(State &s)
{
    // Called with the lock held; the zombie's loop has already been told to quit.
    if (s.zombieThread) {
        // The lock stays held through the wait; only after the zombie's loop has returned are its
        // engine and thread deleted.
        s.zombieThread->wait();
        delete s.zombieEngine;
        delete s.zombieThread;
        s.zombieThread = nullptr;
        s.zombieEngine = nullptr;
    }
}

State::~State()
{
    // A program that never called TIMUninit: stop the thread so it does not outlive the statics.
    if (thread) {
        // Cleared first so that emits from callbacks still under way stop calling the application.
        live = false;
        ImSdkEngine *e = engine;
        QMetaObject::invokeMethod(e, [e] {
            e->shutdown();
            QThread::currentThread()->quit();
        }, Qt::QueuedConnection);
        // Both waits are bounded at two seconds so that process exit cannot hang on a thread that
        // does not stop.
        thread->wait(2000);
    }
    if (zombieThread)
        zombieThread->wait(2000);
}

// Reads a positive whole number of milliseconds from the environment, or gives fallback. Example:
// "250" gives 250; "250ms" stops parsing at 'm' and "0" fails the range check, so both give
// fallback; the upper bound is 3599999, just under one hour.
int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char *end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (end && *end == '\0' && n > 0 && n < 3600000) ? static_cast<int>(n) : fallback;
}

// Posts fn to the engine; false when the SDK is not initialised. Runs under the lock so that TIMUninit
// cannot delete the engine in between.
template <typename Fn>
bool post(Fn fn)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.initialized || !s.engine)
        return false;
    ImSdkEngine *e = s.engine;
    // fn is captured by value into the queued lambda, so its strings outlive the caller's; it runs
    // later on the SDK thread.
    QMetaObject::invokeMethod(e, [e, fn] { fn(e); }, Qt::QueuedConnection);
    return true;
}

// A single registration, read under the lock; none once TIMUninit has begun. The callback is then called
// outside the lock, so that it may call back into the SDK.
template <typename Callback>
std::pair<Callback, const void *> liveRegistration(std::pair<Callback, const void *> State::*registration)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.live)
        return {nullptr, nullptr};
    // A copy of the pair, so a setter that runs afterwards does not change the callback about to
    // be called.
    return s.*registration;
}

QString text(const char *s)
{
    // Null becomes an empty string, which TIMLogin and the group functions reject where the
    // argument is required.
    return s ? QString::fromUtf8(s) : QString();
}

} // namespace

int loginStatus()
{
    return state().loginStatus.load();
}

void setLoginStatus(int status)
{
    state().loginStatus.store(status);
}

bool live()
{
    return state().live.load();
}

void emitNewMessages(const QByteArray &jsonArray)
{
    // One registration at a time, re-checked each round, so TIMUninit from a callback stops the rest.
    State &s = state();
    for (size_t i = 0;; ++i) {
        std::pair<TIMRecvNewMsgCallback, const void *> r;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Both checks run under the lock every round, so a TIMUninit or a removal made during
            // an earlier callback is seen before the next call.
            if (!s.live || i >= s.recv.size())
                return;
            r = s.recv[i];
        }
        // The array text is a pointer into jsonArray and stays valid only for the duration of the
        // call.
        r.first(jsonArray.constData(), r.second);
    }
}

void emitMessagesUpdated(const QByteArray &jsonArray)
{
    const auto r = liveRegistration(&State::update);
    if (r.first)
        r.first(jsonArray.constData(), r.second);
}

void emitNetworkStatus(TIMNetworkStatus status, int code, const QString &desc)
{
    const auto r = liveRegistration(&State::network);
    // The UTF-8 copy of desc is a temporary that lives until the callback returns.
    if (r.first)
        r.first(status, code, desc.toUtf8().constData(), r.second);
}

void emitKickedOffline()
{
    const auto r = liveRegistration(&State::kicked);
    if (r.first)
        r.first(r.second);
}

void emitUserSigExpired()
{
    const auto r = liveRegistration(&State::sigExpired);
    if (r.first)
        r.first(r.second);
}

void emitLog(TIMLogLevel level, const QString &line)
{
    const auto r = liveRegistration(&State::log);
    if (r.first)
        r.first(level, line.toUtf8().constData(), r.second);
}

} // namespace imsdk

using namespace imsdk;

extern "C" {

const char *TIMGetSDKVersion(void)
{
    return "1.0.0-varnolt";
}

int TIMSetConfig(const char *json_config, TIMCommCallback cb, const void *user_data)
{
    // A null json_config parses as an empty document, which is not an object and so yields
    // TIM_ERR_INVALID_PARAMS.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json_config ? json_config : ""));
    const int code = doc.isObject() ? TIM_SUCC : TIM_ERR_INVALID_PARAMS;
    const QString desc = code == TIM_SUCC ? QString() : QStringLiteral("configuration is not a JSON object");
    // Without a callback the return value is the only report of the result.
    if (!cb)
        return code;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Before TIMInit the result is queued; TIMInit delivers it after starting the engine, and
    // TIMUninit drops any still waiting.
    if (!s.initialized) {
        s.configResults.push_back({cb, user_data, code, desc});
        return code;
    }
    ImSdkEngine *e = s.engine;
    QMetaObject::invokeMethod(e, [e, cb, user_data, code, desc] { e->deliverResult(cb, user_data, code, desc, "{}"); },
                              Qt::QueuedConnection);
    return code;
}

int TIMInit(uint64_t sdk_app_id, const char *json_sdk_config)
{
    if (sdk_app_id == 0)
        return TIM_ERR_INVALID_PARAMS;
    // A missing or malformed configuration gives an empty object, so the log folder is empty and
    // no log file is kept.
    const QJsonObject config = QJsonDocument::fromJson(QByteArray(json_sdk_config ? json_sdk_config : "")).object();

    EngineSettings settings;
    const char *endpoint = std::getenv("IMSDK_ENDPOINT");
    settings.endpoint = QUrl(endpoint && *endpoint ? QString::fromUtf8(endpoint)
                                                   : QStringLiteral("ws://127.0.0.1:18081/v1/im"));
    // An IMSDK_ENDPOINT that QUrl cannot parse fails the init before any thread starts.
    if (!settings.endpoint.isValid())
        return TIM_ERR_INVALID_PARAMS;
    settings.sdkAppId = sdk_app_id;
    settings.logFolder = config.value("sdk_config_log_file_path").toString();
    settings.reconnectMs = envInt("IMSDK_RECONNECT_MS", 1000);
    settings.pingMs = envInt("IMSDK_PING_MS", 5000);
    settings.timeoutMs = envInt("IMSDK_TIMEOUT_MS", 10000);

    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The settings built above are then unused, so a changed environment takes effect only after a
    // TIMUninit.
    if (s.initialized)
        return TIM_SUCC; // a second init keeps the running SDK
    // A thread left behind by a TIMUninit from inside a callback is joined before its successor is
    // created.
    joinZombie(s);
    s.thread = new QThread;
    s.thread->setObjectName("imsdk");
    s.engine = new ImSdkEngine(settings);
    // The engine is moved before the thread starts, so every queued call to it runs on the SDK
    // thread.
    s.engine->moveToThread(s.thread);
    s.thread->start();
    s.initialized = true;
    s.live = true;
    s.loginStatus = kTIMLoginStatus_UnLogined;
    ImSdkEngine *e = s.engine;
    std::vector<PendingConfigResult> results;
    // The waiting results are taken under the lock and delivered in the same queued call, after
    // start() has run.
    results.swap(s.configResults);
    QMetaObject::invokeMethod(e, [e, results] {
        e->start();
        for (const auto &r : results)
            e->deliverResult(r.cb, r.userData, r.code, r.desc, "{}");
    }, Qt::QueuedConnection);
    return TIM_SUCC;
}

int TIMUninit(void)
{
    State &s = state();
    QThread *thread = nullptr;
    ImSdkEngine *engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.initialized)
            return TIM_ERR_NOT_INITIALIZED;
        s.initialized = false;
        s.live = false;
        s.recv.clear();
        s.update = {nullptr, nullptr};
        s.network = {nullptr, nullptr};
        s.kicked = {nullptr, nullptr};
        s.sigExpired = {nullptr, nullptr};
        s.log = {nullptr, nullptr};
        s.configResults.clear();
        s.loginStatus = kTIMLoginStatus_UnLogined;
        thread = s.thread;
        engine = s.engine;
        s.thread = nullptr;
        s.engine = nullptr;
    }
    if (QThread::currentThread() == thread) {
        // Called from one of our own callbacks: we cannot wait for ourselves. Stop the engine now (no result
        // is called any more) and let the loop end when this callback returns.
        engine->shutdown();
        thread->quit();
        std::lock_guard<std::mutex> lock(s.mutex);
        joinZombie(s);
        // The thread is parked rather than deleted, since its loop is still running this very
        // callback; the next TIMInit or process exit joins it.
        s.zombieThread = thread;
        s.zombieEngine = engine;
        return TIM_SUCC;
    }
    // From any other thread the shutdown runs on the engine's own thread, its loop then quits, and
    // this call blocks until the thread has finished.
    QMetaObject::invokeMethod(engine, [engine] {
        engine->shutdown();
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    thread->wait();
    delete engine; // its thread has finished
    delete thread;
    return TIM_SUCC;
}

int TIMLogin(const char *user_id, const char *user_sig, TIMCommCallback cb, const void *user_data)
{
    const QString userId = text(user_id);
    const QString userSig = text(user_sig);
    if (userId.isEmpty() || userSig.isEmpty())
        return TIM_ERR_INVALID_PARAMS;
    State &s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.initialized)
            return TIM_ERR_NOT_INITIALIZED;
        // Read and updated under the lock so two concurrent log-ins cannot both pass the Logining
        // check; from Logined the status stays as it is and the request is still posted.
        const int status = s.loginStatus.load();
        if (status == kTIMLoginStatus_Logining)
            return TIM_ERR_BUSY;
        // After a log-out that is still on its way the log-in simply follows it.
        if (status == kTIMLoginStatus_UnLogined || status == kTIMLoginStatus_Logouting)
            s.loginStatus = kTIMLoginStatus_Logining;
    }
    post([userId, userSig, cb, user_data](ImSdkEngine *e) { e->login(userId, userSig, cb, user_data); });
    return TIM_SUCC;
}

int TIMLogout(TIMCommCallback cb, const void *user_data)
{
    State &s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.initialized)
            return TIM_ERR_NOT_INITIALIZED;
        const int status = s.loginStatus.load();
        // A log-out is refused while either transition is under way; from UnLogined the status
        // stays and the request is still posted.
        if (status == kTIMLoginStatus_Logining || status == kTIMLoginStatus_Logouting)
            return TIM_ERR_BUSY;
        if (status == kTIMLoginStatus_Logined)
            s.loginStatus = kTIMLoginStatus_Logouting;
    }
    post([cb, user_data](ImSdkEngine *e) { e->logout(cb, user_data); });
    return TIM_SUCC;
}

int TIMGetLoginStatus(void)
{
    return state().loginStatus.load();
}

int TIMGroupJoin(const char *group_id, const char *hello_msg, TIMCommCallback cb, const void *user_data)
{
    const QString groupId = text(group_id);
    const QString hello = text(hello_msg);
    if (groupId.isEmpty())
        return TIM_ERR_INVALID_PARAMS;
    // Only initialisation is checked here; post reports a missing engine, which becomes
    // TIM_ERR_NOT_INITIALIZED.
    if (!post([groupId, hello, cb, user_data](ImSdkEngine *e) { e->join(groupId, hello, cb, user_data); }))
        return TIM_ERR_NOT_INITIALIZED;
    return TIM_SUCC;
}

int TIMGroupQuit(const char *group_id, TIMCommCallback cb, const void *user_data)
{
    const QString groupId = text(group_id);
    if (groupId.isEmpty())
        return TIM_ERR_INVALID_PARAMS;
    if (!post([groupId, cb, user_data](ImSdkEngine *e) { e->quit(groupId, cb, user_data); }))
        return TIM_ERR_NOT_INITIALIZED;
    return TIM_SUCC;
}

void TIMAddRecvNewMsgCallback(TIMRecvNewMsgCallback cb, const void *user_data)
{
    if (!cb)
        return;
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Duplicates are matched on the pair, so the same callback with other user data becomes a
    // second registration.
    for (const auto &r : s.recv)
        if (r.first == cb && r.second == user_data)
            return;
    s.recv.emplace_back(cb, user_data);
}

void TIMRemoveRecvNewMsgCallback(TIMRecvNewMsgCallback cb)
{
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Every registration with this callback is removed, whatever user data it was added with.
    for (auto it = s.recv.begin(); it != s.recv.end();)
        it = it->first == cb ? s.recv.erase(it) : it + 1;
}

void TIMSetMsgUpdateCallback(TIMMsgUpdateCallback cb, const void *user_data)
{
    // The setters work before TIMInit as well; TIMUninit clears whatever they set.
    std::lock_guard<std::mutex> lock(state().mutex);
    state().update = {cb, user_data};
}

void TIMSetNetworkStatusListenerCallback(TIMNetworkStatusListenerCallback cb, const void *user_data)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().network = {cb, user_data};
}

void TIMSetKickedOfflineCallback(TIMKickedOfflineCallback cb, const void *user_data)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().kicked = {cb, user_data};
}

void TIMSetUserSigExpiredCallback(TIMUserSigExpiredCallback cb, const void *user_data)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sigExpired = {cb, user_data};
}

void TIMSetLogCallback(TIMLogCallback cb, const void *user_data)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().log = {cb, user_data};
}

} // extern "C"
