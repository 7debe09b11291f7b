#pragma once

// Flat C interface of the messaging SDK, as the client calls it. Every string is zero-terminated UTF-8;
// structured values (configuration, results, received messages) travel as JSON text.
//
// Threads: every callback runs on the SDK's own thread, never on the caller's. A callback may call any
// function of this interface again (log-in's result may join a group); only TIMUninit called from inside
// a callback defers its wait. Once TIMUninit returns, no callback is running and none will run: every
// registration and every pending result is forgotten.
//
// The endpoint is read from the environment variable IMSDK_ENDPOINT at TIMInit (default
// "ws://127.0.0.1:18081/v1/im"). IMSDK_RECONNECT_MS, IMSDK_PING_MS and IMSDK_TIMEOUT_MS tune the
// reconnect delay, the keep-alive interval and the request time-out (tests shorten them).

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Result codes of requests and of the result callbacks. 0 is success everywhere.
enum TIMResult {
    TIM_SUCC = 0,
    TIM_ERR_INVALID_PARAMS = 6001,   // empty or malformed argument
    TIM_ERR_NOT_INITIALIZED = 6002,  // TIMInit has not run (or TIMUninit has)
    TIM_ERR_NOT_LOGGED_IN = 6003,    // the request needs a log-in
    TIM_ERR_TIMEOUT = 6004,          // no answer from the service in time
    TIM_ERR_NETWORK = 6005,          // the service cannot be reached
    TIM_ERR_BUSY = 6006,             // a log-in or log-out is already under way
    TIM_ERR_KICKED = 6007,           // the account signed in elsewhere
    TIM_ERR_SERVER = 6008,           // the service answered with something unreadable
    TIM_ERR_USER_SIG_EXPIRED = 7001, // the user signature is no longer accepted
    TIM_ERR_USER_SIG_INVALID = 7002, // the user signature was never issued to this user
    TIM_ERR_NOT_GROUP_MEMBER = 10007,
    TIM_ERR_GROUP_NOT_FOUND = 10010,
    TIM_ERR_ALREADY_GROUP_MEMBER = 10013,
};

enum TIMNetworkStatus {
    kTIMConnected = 0,
    kTIMDisconnected = 1,
    kTIMConnecting = 2,
    kTIMConnectFailed = 3,
};

enum TIMLoginStatus {
    kTIMLoginStatus_Logined = 1,
    kTIMLoginStatus_Logining = 2,
    kTIMLoginStatus_UnLogined = 3,
    kTIMLoginStatus_Logouting = 4,
};

enum TIMLogLevel {
    kTIMLog_Off = 0,
    kTIMLog_Test = 1,
    kTIMLog_Verbose = 2,
    kTIMLog_Debug = 3,
    kTIMLog_Info = 4,
    kTIMLog_Warn = 5,
    kTIMLog_Error = 6,
    kTIMLog_Assert = 7,
};

// Element kinds inside "message_elem_array".
enum TIMElemType {
    kTIMElem_Invalid = -1,
    kTIMElem_Text = 0,
    kTIMElem_Image = 1,
    kTIMElem_Sound = 2,
    kTIMElem_Custom = 3,
    kTIMElem_File = 4,
    kTIMElem_GroupTips = 5,
    kTIMElem_Face = 6,
    kTIMElem_Location = 7,
    kTIMElem_GroupReport = 8,
    kTIMElem_Video = 9,
    kTIMElem_FriendChange = 10,
    kTIMElem_ProfileChange = 11,
    kTIMElem_Merge = 12,
};

typedef void (*TIMCommCallback)(int32_t code, const char *desc, const char *json_params, const void *user_data);
typedef void (*TIMRecvNewMsgCallback)(const char *json_msg_array, const void *user_data);
typedef void (*TIMMsgUpdateCallback)(const char *json_msg_array, const void *user_data);
typedef void (*TIMNetworkStatusListenerCallback)(enum TIMNetworkStatus status, int32_t code, const char *desc,
                                                 const void *user_data);
typedef void (*TIMKickedOfflineCallback)(const void *user_data);
typedef void (*TIMUserSigExpiredCallback)(const void *user_data);
typedef void (*TIMLogCallback)(enum TIMLogLevel level, const char *log, const void *user_data);

const char *TIMGetSDKVersion(void);

// Accepts a JSON object; the result arrives in cb (when given) on the SDK thread, once TIMInit has run.
int TIMSetConfig(const char *json_config, TIMCommCallback cb, const void *user_data);

// Starts the SDK thread and connects. json_sdk_config may name "sdk_config_log_file_path" (a folder the
// SDK keeps its own log in) and "sdk_config_config_file_path". Returns 0, or an error for app id 0.
int TIMInit(uint64_t sdk_app_id, const char *json_sdk_config);
// Stops everything; see the thread note above.
int TIMUninit(void);

int TIMLogin(const char *user_id, const char *user_sig, TIMCommCallback cb, const void *user_data);
int TIMLogout(TIMCommCallback cb, const void *user_data);
int TIMGetLoginStatus(void);

int TIMGroupJoin(const char *group_id, const char *hello_msg, TIMCommCallback cb, const void *user_data);
int TIMGroupQuit(const char *group_id, TIMCommCallback cb, const void *user_data);

// Adding the same (callback, user data) pair twice keeps one registration.
void TIMAddRecvNewMsgCallback(TIMRecvNewMsgCallback cb, const void *user_data);
void TIMRemoveRecvNewMsgCallback(TIMRecvNewMsgCallback cb);
// The setters replace the previous callback; a null callback unregisters.
void TIMSetMsgUpdateCallback(TIMMsgUpdateCallback cb, const void *user_data);
void TIMSetNetworkStatusListenerCallback(TIMNetworkStatusListenerCallback cb, const void *user_data);
void TIMSetKickedOfflineCallback(TIMKickedOfflineCallback cb, const void *user_data);
void TIMSetUserSigExpiredCallback(TIMUserSigExpiredCallback cb, const void *user_data);
void TIMSetLogCallback(TIMLogCallback cb, const void *user_data);

#ifdef __cplusplus
}
#endif
