/*
 * Wraps the IM SDK for one user in one group. init registers static callbacks with this object as
 * user data and starts the SDK. joinGroup stores the ids, then logs in or joins. The SDK's replies
 * come back through the static callbacks into the cb_im_ methods, which go on from log-in to
 * joining and emit signals to the owner. checkLoginStatus, run by the heartbeat, repairs the
 * state: it logs out after a failed connection, joins again when out of the group, and logs in
 * again unless kicked or waiting for a signature. The ids and the signature are read and written
 * under m_mutex.
 */
#include "improcessor.h"

#include "common.h"
#include "logmask.h"

#include <json/json.h>

#include <QDebug>
#include <QMutexLocker>

#include <memory>
#include <sstream>

namespace {

// A signature is a credential: the log keeps only enough of it to tell two apart.
QString maskSig(const QString &secret)
{
    return LogMask::maskSecret(secret);
}

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

IMProcessor *self(const void *user)
{
    // Every callback below turns its user data back into the IMProcessor that passed this at
    // registration.
    return static_cast<IMProcessor *>(const_cast<void *>(user));
}

QString str(const char *s)
{
    // A null C string from the SDK becomes an empty QString instead of being read.
    return s ? QString::fromUtf8(s) : QString();
}

// The object whose init ran last: the SDK's callbacks carry it as their user data.
std::atomic<IMProcessor *> s_sdkOwner{nullptr};

} // namespace

IMProcessor::IMProcessor(QObject *parent, QString imAppId, QString userSig)
    : QObject(parent)
    , imAppId(std::move(imAppId))
    , userSig(std::move(userSig))
{
    // The signature reaches the log only through maskSig.
    qInfo().noquote() << tag() + ", IMProcessor, imAppId=" + this->imAppId + ", userSig=" + maskSig(this->userSig);
}

IMProcessor::~IMProcessor()
{
    // The SDK holds this object as user data; shut it down rather than leave it calling a deleted object.
    // An older object that a newer one has replaced leaves the SDK to its successor.
    if (m_sdkInitialised && s_sdkOwner == this) {
        qWarning().noquote() << tag() + ", IM destroyed without uninit, shutting the SDK down";
        // uninit first quits the group and logs out if still in them, then shuts the SDK down.
        uninit();
    }
}

QString IMProcessor::tag() const
{
    // The object's address tags every log line, so the lines of an old object and a new one can be
    // told apart.
    return QString("obj=0x%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
}

void IMProcessor::ids(QString &user, QString &group) const
{
    // Reads both ids under one lock, so the pair always belongs together even while joinGroup
    // replaces them.
    QMutexLocker lock(&m_mutex);
    user = userId;
    group = groupId;
}

QString IMProcessor::currentUserId() const
{
    QMutexLocker lock(&m_mutex);
    return userId;
}

QString IMProcessor::currentGroupId() const
{
    QMutexLocker lock(&m_mutex);
    return groupId;
}

void IMProcessor::setDataPath(const QString &dataPath)
{
    m_dataPath = dataPath;
}

QString IMProcessor::sdkFolder() const
{
    // The SDK's files belong in the data folder; without an explicit one, the application's own.
    QString base = m_dataPath.isEmpty() ? Common::getAppDataPath() : m_dataPath;
    // Strips trailing slashes but keeps a lone one: "/data//" gives "/data/imLog", and "/" gives
    // "//imLog".
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return base + "/imLog";
}

QString IMProcessor::elemTypeName(int elemType)
{
    // The type number is used as the index, so the table's order must match the SDK's numbering of
    // element types.
    static const char *const names[] = {"kTIMElem_Text",      "kTIMElem_Image",        "kTIMElem_Sound",
                                        "kTIMElem_Custom",    "kTIMElem_File",         "kTIMElem_GroupTips",
                                        "kTIMElem_Face",      "kTIMElem_Location",     "kTIMElem_GroupReport",
                                        "kTIMElem_Video",     "kTIMElem_FriendChange", "kTIMElem_ProfileChange",
                                        "kTIMElem_Merge"};
    QString name;
    // Example: 3 gives "kTIMElem_Custom(3)", -1 gives "kTIMElem_Invalid(-1)" and 40 gives
    // "Unknown(40)".
    if (elemType >= 0 && elemType <= 12)
        name = names[elemType];
    else if (elemType == -1)
        name = "kTIMElem_Invalid";
    else
        name = "Unknown";
    return name + QString::asprintf("(%d)", elemType);
}

// ---- initialisation ----

bool IMProcessor::init()
{
    // One receiver of messages at a time: an older object still registered would report every message
    // a second time with its own, stale ids.
    TIMRemoveRecvNewMsgCallback(&IMProcessor::recvNewMsgCallback);
    // Registers this as the user data of every callback, so each reply reaches the object whose
    // init ran last.
    TIMAddRecvNewMsgCallback(&IMProcessor::recvNewMsgCallback, this);
    TIMSetNetworkStatusListenerCallback(&IMProcessor::networkStatusCallback, this);
    TIMSetKickedOfflineCallback(&IMProcessor::kickedOfflineCallback, this);
    TIMSetUserSigExpiredCallback(&IMProcessor::userSigExpiredCallback, this);
    TIMSetLogCallback(&IMProcessor::logCallback, this);
    TIMSetMsgUpdateCallback(&IMProcessor::msgUpdateCallback, this);
    // Set before initSDK runs, so the destructor shuts the SDK down even when TIMInit failed.
    m_sdkInitialised = true;
    s_sdkOwner = this;
    return initSDK();
}

bool IMProcessor::initSDK()
{
    Json::StreamWriterBuilder styled; // indented, as the SDK's own samples of configuration are written
    Json::Value config;
    config["set_config_user_config"]["user_config_is_read_receipt"] = true;
    config["set_config_user_define_data"] = "1.3.4.5.6.7";
    const std::string configText = Json::writeString(styled, config);
    TIMSetConfig(configText.c_str(), &IMProcessor::setConfigCallback, this);
    TIMSetConfig(configText.c_str(), nullptr, nullptr);

    // The log file path and the config file path both point at the one folder from sdkFolder.
    const QString folder = sdkFolder();
    Json::Value sdk;
    sdk["sdk_config_log_file_path"] = folder.toStdString();
    sdk["sdk_config_config_file_path"] = folder.toStdString();
    const std::string sdkText = Json::writeString(styled, sdk);

    bool ok = false;
    // An appId that is not a plain decimal number reaches TIMInit as 0, and the logs show the same
    // 0.
    const quint64 appId = imAppId.toULongLong(&ok, 10);
    const int rc = TIMInit(ok ? appId : 0, sdkText.c_str());
    // Only 0 counts as success; any other code is logged with the config text, and init returns
    // false.
    if (rc == 0) {
        qInfo().noquote() << tag() + ", IM init success, sdk_app_id=" + QString::number(ok ? appId : 0) +
                                 ", sdkVersion=" + str(TIMGetSDKVersion()) +
                                 ", json_value_init = " + QString::fromStdString(sdkText);
        return true;
    }
    qCritical().noquote() << tag() + ", IM init failed, sdk_app_id=" + QString::number(ok ? appId : 0) +
                                 ", code=" + QString::number(rc) + ", " + QString::fromStdString(sdkText);
    return false;
}

// ---- log-in and group ----

void IMProcessor::joinGroup(QString newUserId, QString newGroupId)
{
    // Both ids must be present; an empty one leaves all state, including a current group,
    // untouched.
    if (newUserId.isEmpty()) {
        qCritical().noquote() << tag() + ", IM joinGroup failed, userId is empty";
        return;
    }
    if (newGroupId.isEmpty()) {
        qCritical().noquote() << tag() + ", IM joinGroup failed, groupId is empty";
        return;
    }
    // Leaves the old group first. When the quit is accepted it also logs out and clears m_isLogin,
    // so the code below logs in again before joining.
    if (isJoinGroup) {
        quitGroup();
        isJoinGroup = false;
    }
    {
        QMutexLocker lock(&m_mutex);
        userId = newUserId;
        groupId = newGroupId;
    }
    // A join the user asked for starts afresh after a kick.
    bKicked = false;
    qInfo().noquote() << tag() + ", IM joinGroup, userId=" + newUserId + ", groupId=" + newGroupId +
                             ", isLogin=" + QString::number(m_isLogin);
    // When already logged in it joins at once; otherwise cb_im_loginSuccess joins once the log-in
    // reply arrives.
    if (m_isLogin)
        doJoinGroup(newUserId, newGroupId);
    else
        login();
}

void IMProcessor::login()
{
    // Copies the ids and the signature under the lock, then calls the SDK without holding the
    // lock.
    QString user, group, sig;
    {
        QMutexLocker lock(&m_mutex);
        user = userId;
        group = groupId;
        sig = userSig;
    }
    if (sig.isEmpty()) {
        // The signature reply failed: a log-in without one cannot succeed. This runs inside the owner's own
        // call (joinGroup right after the wrapper was made), before the owner can have connected to the
        // request: deliver it from the event loop instead.
        requestUserSig("no user signature", true);
        return;
    }
    // bLogining keeps checkLoginStatus and setUserSig from starting a second log-in until a reply
    // clears it.
    bLogining = true;
    qInfo().noquote() << tag() + ", IM login user=" + user + ", groupId=" + group + ", userSig=" + maskSig(sig);
    // The temporary byte arrays live until the end of this statement, so their data stays valid
    // during the call.
    const int rc = TIMLogin(utf8(user).constData(), utf8(sig).constData(), &IMProcessor::loginCallback, this);
    // A non-zero return is handled at once as a failed log-in, with the same code checks as a
    // failed reply.
    if (rc != 0) {
        qCritical().noquote() << tag() + ", IM login failed, user=" + user + ", code=" + QString::number(rc);
        cb_im_loginFailed(rc);
    }
}

void IMProcessor::cb_im_loginSuccess()
{
    QString user, group;
    ids(user, group);
    qInfo().noquote() << tag() + ", IM login Success";
    m_isLogin = true;
    bLogining = false;
    qInfo().noquote() << tag() + ", IM login success callback triggered, userId:" + user + ", groupId:" + group;
    // Joins with the ids as they are now, not as they were when the log-in began.
    doJoinGroup(user, group);
}

void IMProcessor::cb_im_loginFailed(int code)
{
    m_isLogin = false;
    bLogining = false;
    // Any other failure code leaves the retry to checkLoginStatus, which logs in again while the
    // user is not kicked and no signature is awaited.
    qInfo().noquote() << tag() + ", IM login failed callback triggered, userId:" + currentUserId();
    // Logging in again with a refused signature cannot succeed: ask for a new one first.
    if (code == TIM_ERR_USER_SIG_EXPIRED || code == TIM_ERR_USER_SIG_INVALID)
        requestUserSig("login refused the user signature");
}

void IMProcessor::doJoinGroup(const QString &user, const QString &group)
{
    // An empty group is only logged; checkLoginStatus also skips joining while the group is empty.
    if (group.isEmpty()) {
        qCritical().noquote() << tag() + ", IM doJoinGroup failed, groupId is empty";
        return;
    }
    // bJoining stops checkLoginStatus from starting a second join while this one awaits its reply;
    // a refused call clears it at once.
    bJoining = true;
    const int rc = TIMGroupJoin(utf8(group).constData(), "Want Join Group, Thank you", &IMProcessor::joinGroupCallback,
                                this);
    if (rc != 0) {
        qCritical().noquote() << tag() + ", IM doJoinGroup failed, userId=" + user + ", groupId=" + group +
                                     ", code=" + QString::number(rc);
        bJoining = false;
    }
}

void IMProcessor::cb_im_joinGroupSuccess()
{
    QString user, group;
    ids(user, group);
    qInfo().noquote() << tag() + ", IM joinGroup success callback triggered";
    // isJoinGroup lets quitGroup and uninit leave the group later. The signal carries the ids read
    // at reply time.
    isJoinGroup = true;
    bJoining = false;
    emit s_im_joinGroupSuccess(user, group);
}

void IMProcessor::cb_im_joinGroupFailed()
{
    bJoining = false; // the heartbeat joins again while logged in
}

void IMProcessor::requestUserSig(const char *why, bool later)
{
    QString user, group;
    ids(user, group);
    // bNeedUserSig stays set until setUserSig gets a non-empty signature. While it is set,
    // checkLoginStatus asks again instead of logging in.
    bNeedUserSig = true;
    qWarning().noquote() << tag() + ", IM " + why + ", asking for a new user signature, userId=" + user;
    if (later) {
        // The queued call checks the flag again when it runs, so a signature set in the meantime
        // cancels the request.
        QMetaObject::invokeMethod(
            this,
            [this, user, group] {
                if (bNeedUserSig)
                    emit s_im_userSigRequired(user, group);
            },
            Qt::QueuedConnection);
        return;
    }
    emit s_im_userSigRequired(user, group);
}

void IMProcessor::setUserSig(const QString &sig)
{
    {
        QMutexLocker lock(&m_mutex);
        userSig = sig;
    }
    qInfo().noquote() << tag() + ", IM setUserSig, userSig=" + maskSig(sig);
    if (sig.isEmpty())
        return; // keep waiting; the heartbeat asks again
    bNeedUserSig = false;
    // Logs in again only when all of these hold: the SDK is logged out or logging out, no log-in
    // is under way, the user was not kicked and a user id is known.
    const int s = TIMGetLoginStatus();
    if ((s == kTIMLoginStatus_UnLogined || s == kTIMLoginStatus_Logouting) && !bLogining && !bKicked &&
        !currentUserId().isEmpty()) {
        m_isLogin = false;
        login();
    }
}

void IMProcessor::checkLoginStatus()
{
    // The logs below call status 1 logged in and status 2 logging in. With a failed network
    // connection, either status forces a log-out first.
    const int s = TIMGetLoginStatus();
    QString user, group;
    ids(user, group);
    const QString st = QString::number(s);
    if ((s == 1 || s == 2) && bNetworkConnectFailed) {
        qWarning().noquote() << tag() + ", IM checkLoginStatus, network connect failed, logout first, loginStatus=" + st;
        // logoutCallback only logs, so m_isLogin stays as it was until a later check sees status 3
        // or 4 and clears it.
        logout();
        return;
    }
    if (s == 1) {
        qInfo().noquote() << tag() + ", IM checkLoginStatus, already login, loginStatus=" + st;
        // Logged in but out of the group (a refused join): join again.
        if (m_isLogin && !isJoinGroup && !bJoining && !group.isEmpty()) {
            qWarning().noquote() << tag() + ", IM checkLoginStatus, logged in but not in the group, joining again, groupId=" + group;
            doJoinGroup(user, group);
        }
        return;
    }
    if (s == 2) {
        qInfo().noquote() << tag() + ", IM checkLoginStatus, logining, loginStatus=" + st;
        return;
    }
    // Status 3 or 4 with m_isLogin still set only clears the flags; the log-in waits for the next
    // check.
    if ((s == 3 || s == 4) && m_isLogin) {
        qCritical().noquote() << tag() +
                                     ", IM checkLoginStatus, not login but m_isLogin=true, set m_isLogin=false first, loginStatus=" + st;
        m_isLogin = false;
        bLogining = false;
        return;
    }
    // The order decides: a kick blocks any log-in, then a missing signature is asked for again,
    // then an empty user id means there is nothing to do.
    if (!m_isLogin && !bLogining) {
        if (bKicked) {
            qCritical().noquote() << tag() + ", IM checkLoginStatus, kicked offline, not logging in again, loginStatus=" + st;
        } else if (bNeedUserSig) {
            qCritical().noquote() << tag() + ", IM checkLoginStatus, not login, waiting for a new user signature, loginStatus=" + st;
            emit s_im_userSigRequired(user, group);
        } else if (user.isEmpty()) {
            // Nothing to log in as (quit, or joinGroup never ran).
        } else {
            qCritical().noquote() << tag() + ", IM checkLoginStatus, not login, login first, loginStatus=" + st;
            login();
        }
    }
    qInfo().noquote() << tag() + ", IM checkLoginStatus, loginStatus=" + st + ", m_isLogin=" +
                             QString::number(m_isLogin) + ", bLogining=" + QString::number(bLogining) +
                             ", isJoinGroup=" + QString::number(isJoinGroup) + ", userId=" + user + ", groupId=" + group;
}

void IMProcessor::quitGroup()
{
    QString user, group;
    ids(user, group);
    // Without a confirmed join nothing is quit, and the ids and the log-in stay as they are.
    if (!isJoinGroup) {
        qWarning().noquote() << tag() + ", IM quitGroup failed, isJoinGroup is false, userId=" + user + ", groupId=" + group;
        return;
    }
    qInfo().noquote() << tag() + ", IM quitGroup, userId=" + user + ", groupId=" + group;
    if (group.isEmpty()) {
        qCritical().noquote() << tag() + ", IM quitGroup failed, groupId is empty";
        return;
    }
    const int rc = TIMGroupQuit(utf8(group).constData(), &IMProcessor::quitGroupCallback, this);
    if (rc != 0) {
        qCritical().noquote() << tag() + ", IM quitGroup failed, code=" + QString::number(rc);
        return;
    }
    // An accepted call is treated as a finished quit at once; quitGroupCallback only logs the
    // reply.
    cb_im_quitGroupSuccess();
}

void IMProcessor::cb_im_quitGroupSuccess()
{
    qInfo().noquote() << tag() + ", IM quitGroup success callback triggered";
    // Clears the group, logs out and then clears the user, so afterwards checkLoginStatus finds no
    // user and does not log in again.
    isJoinGroup = false;
    {
        QMutexLocker lock(&m_mutex);
        groupId.clear();
    }
    logout();
    m_isLogin = false;
    QMutexLocker lock(&m_mutex);
    userId.clear();
}

void IMProcessor::logout()
{
    const QString user = currentUserId();
    qInfo().noquote() << tag() + ", IM Logging out user=" + user;
    if (user.isEmpty()) {
        qCritical().noquote() << tag() + ", IM logout failed, userId is empty";
        return;
    }
    TIMLogout(&IMProcessor::logoutCallback, this);
}

void IMProcessor::uninit()
{
    // Quitting also logs out and clears both ids when the quit is accepted. The log-out below then
    // runs only if m_isLogin is still set.
    if (isJoinGroup) {
        qInfo().noquote() << tag() + ", IM uninit, quitting Group";
        quitGroup();
        isJoinGroup = false;
        QMutexLocker lock(&m_mutex);
        groupId.clear();
    }
    if (m_isLogin) {
        qInfo().noquote() << tag() + ", IM uninit, logout";
        logout();
        m_isLogin = false;
        QMutexLocker lock(&m_mutex);
        userId.clear();
    }
    const int rc = TIMUninit(); // returns once no callback of ours can run any more
    m_sdkInitialised = false;
    IMProcessor *self = this;
    // Clears the owner only if it is still this object; a newer object that has taken over keeps
    // its place.
    s_sdkOwner.compare_exchange_strong(self, nullptr);
    if (rc == 0)
        qInfo().noquote() << tag() + ", IM uninit success";
    else
        qCritical().noquote() << tag() + ", IM uninit failed, code=" + QString::number(rc);
}

// ---- other handlers ----

void IMProcessor::onNetworkStatus(int status, int code, const QString &desc)
{
    QString user, group;
    ids(user, group);
    qWarning().noquote() << tag() + ", IM Network Status Changed, userId=" + user + ", groupId=" + group +
                                ", status=" + QString::number(status) + ", code=" + QString::number(code) +
                                ", desc=" + desc;
    // Only the connect-failed status sets the flag, and any later status clears it. That stops
    // checkLoginStatus from forcing more log-outs.
    bNetworkConnectFailed = (status == kTIMConnectFailed);
    qInfo().noquote() << tag() + ", IM Network Status Changed, bNetworkConnectFailed=" +
                             QString::number(bNetworkConnectFailed);
}

void IMProcessor::cb_im_kickedOffline()
{
    QString user, group;
    ids(user, group);
    qCritical().noquote() << tag() + ", IM Kicked Offline, userId=" + user + ", groupId=" + group;
    qInfo().noquote() << tag() + ", cb_im_kickedOffline, reason=";
    // Logging in again would only kick the other sign-in in turn: stop and let the user decide.
    bKicked = true;
    // bKicked stays set until the next joinGroup; meanwhile setUserSig and checkLoginStatus both
    // refuse to log in.
    emit s_im_kickedOffline(user, group);
}

void IMProcessor::cb_im_userSigExpired()
{
    QString user, group;
    ids(user, group);
    qCritical().noquote() << tag() + ", IM UserSig Expired, userId=" + user + ", groupId=" + group;
    qInfo().noquote() << tag() + ", cb_im_userSigExpired, reason=";
    requestUserSig("user signature expired");
}

void IMProcessor::onNewMessages(const char *json)
{
    QString user, group;
    ids(user, group);
    // The ids are the ones current when the messages arrive; parseMsg does not use the
    // conversation arguments.
    parseMsg(user, group, str(json), "0", 2);
}

void IMProcessor::onMessagesUpdated(const char *json)
{
    qInfo().noquote() << tag() + ", IM recv update Message, userId=" + currentUserId() + ", json=" + str(json);
}

void IMProcessor::onSdkLog(int level, const char *log)
{
    const QString line = tag() + ", IM LOG output, level=" + QString::number(level) + ", log=" + str(log);
    if (level <= 3)
        qDebug().noquote() << line;
    else if (level == 4)
        qInfo().noquote() << line;
    else if (level == 5)
        qWarning().noquote() << line;
    else
        qCritical().noquote() << line;
}

void IMProcessor::parseMsg(QString user, QString group, const QString &jsonMsgArray, QString convId, int convType)
{
    Q_UNUSED(convId)
    Q_UNUSED(convType)
    const std::string text = jsonMsgArray.toStdString();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    bool parsed = false;
    try {
        parsed = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const Json::Exception &e) {
        // Nesting deeper than the reader's stack limit throws instead of failing.
        errors = e.what();
    }
    if (!parsed) {
        qCritical().noquote() << tag() + ", IM parseMsg error" + QString::fromStdString(errors) +
                                     ", json_msg_array=" + jsonMsgArray;
        return;
    }
    if (!root.isArray()) {
        // Walking anything else by index would throw inside the SDK's thread.
        qCritical().noquote() << tag() + ", IM parseMsg error, not an array, json_msg_array=" + jsonMsgArray;
        return;
    }
    // Walks the messages from the last index to the first, so signals go out in the reverse of the
    // array's order. The decrement in the test stops at 0 without wrapping into the loop.
    for (Json::ArrayIndex i = root.size(); i-- > 0;) {
        const Json::Value &msg = root[i];
        // A message or element that is not an object is skipped; the rest of the array is still
        // read.
        if (!msg.isObject())
            continue;
        const Json::Value &elems = msg["message_elem_array"];
        if (!elems.isArray())
            continue;
        for (Json::ArrayIndex j = 0; j < elems.size(); ++j) {
            const Json::Value &elem = elems[j];
            if (!elem.isObject())
                continue;
            const Json::Value &typeValue = elem["elem_type"];
            int type = -1;
            // Unsigned is tested before signed. Example: a missing elem_type or 0 reads as text.
            // 3000000000 is capped at 2147483647 and logged as Unknown. -1 logs as
            // kTIMElem_Invalid. A value beyond 32 bits, or a string, gives -2.
            if (typeValue.isNull())
                type = 0; // missing reads as a text element
            else if (typeValue.isUInt())
                type = static_cast<int>(typeValue.asUInt() > 0x7fffffffu ? 0x7fffffff : typeValue.asUInt());
            else if (typeValue.isInt())
                type = typeValue.asInt(); // negative: neither text nor report
            else
                type = -2; // not a number
            // A text element whose content is not a string still emits, with empty content.
            if (type == kTIMElem_Text) {
                const Json::Value &c = elem["text_elem_content"];
                const QString content = c.isString() ? QString::fromStdString(c.asString()) : QString();
                qDebug().noquote() << tag() + ", IM parseMsg kTIMElem_Text, userId=" + user + ", groupId=" + group +
                                          ", content=" + content;
                emit s_im_recvMessage(user, group, content);
            } else if (type == kTIMElem_GroupReport) {
                const Json::Value &c = elem["group_report_elem_user_data"];
                const QString content = c.isString() ? QString::fromStdString(c.asString()) : QString();
                qDebug().noquote() << tag() + ", IM parseMsg kTIMElem_GroupReport, userId=" + user +
                                          ", groupId=" + group + ", content=" + content;
                emit s_im_recvGroupReportMessage(user, group, content);
            } else {
                qDebug().noquote() << tag() + ", IM parseMsg " + elemTypeName(type);
            }
        }
    }
}

// ---- plain callbacks ----

void IMProcessor::recvNewMsgCallback(const char *json, const void *user)
{
    self(user)->onNewMessages(json);
}

void IMProcessor::msgUpdateCallback(const char *json, const void *user)
{
    self(user)->onMessagesUpdated(json);
}

void IMProcessor::networkStatusCallback(TIMNetworkStatus status, int32_t code, const char *desc, const void *user)
{
    self(user)->onNetworkStatus(status, code, str(desc));
}

void IMProcessor::kickedOfflineCallback(const void *user)
{
    self(user)->cb_im_kickedOffline();
}

void IMProcessor::userSigExpiredCallback(const void *user)
{
    self(user)->cb_im_userSigExpired();
}

void IMProcessor::logCallback(TIMLogLevel level, const char *log, const void *user)
{
    self(user)->onSdkLog(level, log);
}

void IMProcessor::setConfigCallback(int32_t code, const char *desc, const char *params, const void *user)
{
    // Ignores the user data, so this line is logged without an object tag.
    Q_UNUSED(user)
    qInfo().noquote() << "IM setConfig, code=" + QString::number(code) + ", desc=" + str(desc) + ", params=" + str(params);
}

void IMProcessor::loginCallback(int32_t code, const char *desc, const char *params, const void *user)
{
    IMProcessor *p = self(user);
    // Code 0 goes to the success path without logging the reply. Any other code logs desc and
    // params, then goes to cb_im_loginFailed, which may ask for a new signature.
    if (code == 0) {
        p->cb_im_loginSuccess();
        return;
    }
    qCritical().noquote() << p->tag() + ", IM login Failure, code=" + QString::number(code) + ", desc=" + str(desc) +
                                 ", params=" + str(params);
    p->cb_im_loginFailed(code);
}

void IMProcessor::joinGroupCallback(int32_t code, const char *desc, const char *params, const void *user)
{
    IMProcessor *p = self(user);
    if (code == 0) {
        qInfo().noquote() << p->tag() + ", IM doJoinGroup Success";
        p->cb_im_joinGroupSuccess();
    } else if (code == TIM_ERR_ALREADY_GROUP_MEMBER) {
        qWarning().noquote() << p->tag() + ", IM doJoinGroup ALLREADY_MEMBER";
        p->cb_im_joinGroupSuccess();
    } else {
        qCritical().noquote() << p->tag() + ", IM doJoinGroup Failure, code=" + QString::number(code) +
                                     ", desc=" + str(desc) + ", params=" + str(params);
        p->cb_im_joinGroupFailed();
    }
}

void IMProcessor::quitGroupCallback(int32_t code, const char *desc, const char *params, const void *user)
{
    // Only logs: the quit's state changes were made when quitGroup saw the call accepted.
    Q_UNUSED(user)
    if (code == 0)
        qInfo().noquote() << "IM quitGroup Success, code=" + QString::number(code) + ", desc=" + str(desc) +
                                 ", params=" + str(params);
    else
        qCritical().noquote() << "IM quitGroup Failure, code=" + QString::number(code) + ", desc=" + str(desc) +
                                     ", params=" + str(params);
}

void IMProcessor::logoutCallback(int32_t code, const char *desc, const char *params, const void *user)
{
    // Only logs, naming the object by its user data; no flag changes on either outcome.
    if (code == 0)
        qInfo().noquote() << "IM Logging out Success, user_data=" +
                                 QString("0x%1").arg(reinterpret_cast<quintptr>(user), 0, 16);
    else
        qCritical().noquote() << "IM Logging out Failure, code=" + QString::number(code) + ", desc=" + str(desc) +
                                     ", params=" + str(params);
}
