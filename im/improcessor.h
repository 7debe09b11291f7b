#pragma once

#include "timsdk.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

// The client's wrapper over the messaging SDK: initialises it with the account's messaging app id, logs in
// with the user signature of the class, joins the class's group, turns every received text element and
// group-report element into a signal, keeps the log-in alive from the heartbeat (checkLoginStatus), and at
// class end leaves the group, logs out and shuts the SDK down.
//
// Threads: the public operations run on the owner's (GUI) thread; the SDK's callbacks run on the SDK's own
// thread and touch only the atomic flags and, under m_mutex, the ids and the signature. The message signals
// are emitted there; connect them queued.
//
// Recovery: the SDK's log-in is lost after a kick, an expired signature or a dropped network. The
// heartbeat logs in again with the signature it holds, except that
//  - after the signature expired or was refused it asks its owner for a fresh one (s_im_userSigRequired)
//    and logs in only once setUserSig has given one;
//  - after a kick it stops logging in and says so (s_im_kickedOffline); a new joinGroup starts again;
//  - logged in but not in the group (a failed join), it joins again.
class IMProcessor : public QObject
{
    Q_OBJECT
public:
    IMProcessor(QObject *parent, QString imAppId, QString userSig);
    ~IMProcessor() override;

    bool init();
    bool initSDK();
    void joinGroup(QString userId, QString groupId);
    void checkLoginStatus();
    void quitGroup();
    void logout();
    void uninit();

    // A fresh signature from the owner, after s_im_userSigRequired. Logs in at once when the SDK is out.
    void setUserSig(const QString &userSig);
    // The folder the SDK keeps its files under ("/imLog" is appended); Common::getAppDataPath() when unset.
    void setDataPath(const QString &dataPath);
    QString sdkFolder() const;

    // Parses one batch as the new-message callback does; public for tests and the parser fuzzer.
    void parseMsg(QString userId, QString groupId, const QString &jsonMsgArray, QString convId, int convType);

    // Flags, for the owner's state and for tests.
    bool isLogin() const { return m_isLogin; }
    bool isLogining() const { return bLogining; }
    bool isJoinedGroup() const { return isJoinGroup; }
    bool isNetworkConnectFailed() const { return bNetworkConnectFailed; }
    bool isKickedOffline() const { return bKicked; }
    bool isWaitingForUserSig() const { return bNeedUserSig; }
    QString currentUserId() const;
    QString currentGroupId() const;

    static QString elemTypeName(int elemType);

signals:
    void s_im_recvMessage(QString userId, QString groupId, QString content);
    void s_im_recvGroupReportMessage(QString userId, QString groupId, QString content);
    void s_im_joinGroupSuccess(QString userId, QString groupId);
    // The signature no longer works: fetch a new one and hand it to setUserSig.
    void s_im_userSigRequired(QString userId, QString groupId);
    // The account signed in elsewhere; messaging stays off until joinGroup is called again.
    void s_im_kickedOffline(QString userId, QString groupId);

private:
    void login();
    void doJoinGroup(const QString &userId, const QString &groupId);
    // later: emitted from the event loop rather than at once.
    void requestUserSig(const char *why, bool later = false);
    QString tag() const;
    void ids(QString &user, QString &group) const;

    // Handlers, run on the SDK's thread.
    void cb_im_loginSuccess();
    void cb_im_loginFailed(int code);
    void cb_im_joinGroupSuccess();
    void cb_im_joinGroupFailed();
    void cb_im_quitGroupSuccess();
    void cb_im_kickedOffline();
    void cb_im_userSigExpired();
    void onNetworkStatus(int status, int code, const QString &desc);
    void onNewMessages(const char *json);
    void onMessagesUpdated(const char *json);
    void onSdkLog(int level, const char *log);

    // SDK callbacks (plain functions); user data is the object.
    static void recvNewMsgCallback(const char *json, const void *user);
    static void msgUpdateCallback(const char *json, const void *user);
    static void networkStatusCallback(TIMNetworkStatus status, int32_t code, const char *desc, const void *user);
    static void kickedOfflineCallback(const void *user);
    static void userSigExpiredCallback(const void *user);
    static void logCallback(TIMLogLevel level, const char *log, const void *user);
    static void setConfigCallback(int32_t code, const char *desc, const char *params, const void *user);
    static void loginCallback(int32_t code, const char *desc, const char *params, const void *user);
    static void joinGroupCallback(int32_t code, const char *desc, const char *params, const void *user);
    static void quitGroupCallback(int32_t code, const char *desc, const char *params, const void *user);
    static void logoutCallback(int32_t code, const char *desc, const char *params, const void *user);

    mutable QMutex m_mutex; // userId, groupId, userSig
    QString userId;
    QString groupId;
    std::atomic<bool> m_isLogin{false};
    std::atomic<bool> bLogining{false};
    std::atomic<bool> isJoinGroup{false};
    std::atomic<bool> bNetworkConnectFailed{false};
    QString imAppId;
    QString userSig;

    std::atomic<bool> bJoining{false};    // a join request is outstanding
    std::atomic<bool> bKicked{false};     // signed in elsewhere: no automatic log-in
    std::atomic<bool> bNeedUserSig{false}; // the signature was refused or expired
    bool m_sdkInitialised = false;       // init ran and uninit did not
    QString m_dataPath;
};
