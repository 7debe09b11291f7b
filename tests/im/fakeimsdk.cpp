/*
 * Implements the SDK's C entry points over one process-wide FakeImSdk record. Each call bumps a
 * counter or appends a Call holding its callback, user data and joined text arguments, then
 * returns the result the test set in that record. The setters only store a callback and its user
 * data, and no callback runs here. The test therefore fires them itself, for example through
 * FakeImSdk::finish, and decides the order of events.
 */
#include "fakeimsdk.h"

FakeImSdk &fakeImSdk()
{
    // A function-local static, built on first use and shared by every call in the process; tests
    // clear it between cases with reset().
    static FakeImSdk f;
    return f;
}

extern "C" {

const char *TIMGetSDKVersion(void)
{
    return "fake";
}

int TIMSetConfig(const char *, TIMCommCallback, const void *)
{
    ++fakeImSdk().setConfigCalls;
    return 0;
}

int TIMInit(uint64_t sdk_app_id, const char *json)
{
    auto &f = fakeImSdk();
    ++f.initCalls;
    f.lastAppId = sdk_app_id;
    // A null config is kept as an empty string so lastInitJson always holds a valid std::string.
    f.lastInitJson = json ? json : "";
    return f.initResult;
}

int TIMUninit(void)
{
    ++fakeImSdk().uninitCalls;
    return fakeImSdk().uninitResult;
}

int TIMLogin(const char *user_id, const char *user_sig, TIMCommCallback cb, const void *user_data)
{
    auto &f = fakeImSdk();
    // The two arguments are joined with '|', so user "u1" with signature "s9" is recorded as
    // "u1|s9".
    f.logins.push_back({cb, user_data, std::string(user_id) + "|" + user_sig});
    return f.loginResult;
}

int TIMLogout(TIMCommCallback cb, const void *user_data)
{
    // Logout takes no text argument, so its Call carries an empty arg.
    fakeImSdk().logouts.push_back({cb, user_data, ""});
    return 0;
}

int TIMGetLoginStatus(void)
{
    return fakeImSdk().loginStatus;
}

int TIMGroupJoin(const char *group_id, const char *hello, TIMCommCallback cb, const void *user_data)
{
    auto &f = fakeImSdk();
    f.joins.push_back({cb, user_data, std::string(group_id) + "|" + hello});
    return f.joinResult;
}

int TIMGroupQuit(const char *group_id, TIMCommCallback cb, const void *user_data)
{
    auto &f = fakeImSdk();
    f.quits.push_back({cb, user_data, group_id});
    return f.quitResult;
}

void TIMAddRecvNewMsgCallback(TIMRecvNewMsgCallback cb, const void *user_data)
{
    fakeImSdk().recv = cb;
    fakeImSdk().recvUser = user_data;
}

void TIMRemoveRecvNewMsgCallback(TIMRecvNewMsgCallback)
{
    // The callback passed in is ignored: any removal clears the one stored receiver and leaves
    // recvUser as it was.
    fakeImSdk().recv = nullptr;
}

void TIMSetMsgUpdateCallback(TIMMsgUpdateCallback cb, const void *user_data)
{
    fakeImSdk().update = cb;
    fakeImSdk().updateUser = user_data;
}

void TIMSetNetworkStatusListenerCallback(TIMNetworkStatusListenerCallback cb, const void *user_data)
{
    fakeImSdk().network = cb;
    fakeImSdk().networkUser = user_data;
}

void TIMSetKickedOfflineCallback(TIMKickedOfflineCallback cb, const void *user_data)
{
    fakeImSdk().kicked = cb;
    fakeImSdk().kickedUser = user_data;
}

void TIMSetUserSigExpiredCallback(TIMUserSigExpiredCallback cb, const void *user_data)
{
    fakeImSdk().sigExpired = cb;
    fakeImSdk().sigExpiredUser = user_data;
}

void TIMSetLogCallback(TIMLogCallback cb, const void *user_data)
{
    fakeImSdk().log = cb;
    fakeImSdk().logUser = user_data;
}

} // extern "C"
