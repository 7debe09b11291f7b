#pragma once

// A recording fake of the messaging SDK's flat interface for unit tests: every call is counted, results
// are scripted, and the test fires the callbacks itself, on its own thread.

#include "timsdk.h"

#include <string>
#include <vector>

struct FakeImSdk
{
    struct Call
    {
        TIMCommCallback cb = nullptr;
        const void *userData = nullptr;
        std::string arg;
    };

    int loginStatus = kTIMLoginStatus_UnLogined;
    int initResult = 0;
    int loginResult = 0;
    int joinResult = 0;
    int quitResult = 0;
    int uninitResult = 0;

    int initCalls = 0;
    int uninitCalls = 0;
    int setConfigCalls = 0;
    std::vector<Call> logins;
    std::vector<Call> joins;
    std::vector<Call> quits;
    std::vector<Call> logouts;
    uint64_t lastAppId = 0;
    std::string lastInitJson;

    TIMRecvNewMsgCallback recv = nullptr;
    const void *recvUser = nullptr;
    TIMNetworkStatusListenerCallback network = nullptr;
    const void *networkUser = nullptr;
    TIMKickedOfflineCallback kicked = nullptr;
    const void *kickedUser = nullptr;
    TIMUserSigExpiredCallback sigExpired = nullptr;
    const void *sigExpiredUser = nullptr;
    TIMLogCallback log = nullptr;
    const void *logUser = nullptr;
    TIMMsgUpdateCallback update = nullptr;
    const void *updateUser = nullptr;

    void reset() { *this = FakeImSdk(); }
    static void finish(const Call &c, int code) { c.cb(code, "", "{}", c.userData); }
};

FakeImSdk &fakeImSdk();
