/*
 * Runs one backend HTTP call per object on a worker thread and reports the raw reply bytes through
 * a finish signal. The constructor takes a base address, an operation code, encoded parameters and
 * an optional body, and the setArgN values ride along to be echoed back in the signals. run() maps
 * the code to a path and a handler; most handlers go through send(), which builds the request and
 * blocks in opGet or opPost until the reply ends, the time-out passes or the shared ServiceCancel
 * aborts it. The recognition operation instead reserves a turn in its group's GroupPostLane at
 * construction and later submits a query-then-post job whose done step deletes the object.
 */
#include "servicei.h"

#include "config.h"
#include "grouppostlane.h"
#include "logmask.h"
#include "sendgroupmessagetype.h"
#include "servicecancel.h"
#include "serviced.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

namespace {

// Process-wide time-out in milliseconds that wins over the configured setting when positive; zero
// or less falls back to the setting. Atomic because workers read it while another thread may set
// it.
std::atomic<int> s_timeoutOverrideMs{0};

// Used when the configured setting is zero or negative.
const int kDefaultTimeoutMs = 10000;
// Upper bound of 300 seconds; larger settings are clamped to it.
const int kMaxTimeoutMs = 300000;
// Transport time above which opGet and opPost log at critical level instead of debug.
const int kSlowTransportMs = 5000;

// Maps an operation code to its path under the base address; a null result makes run() return
// without any request or signal. The test and recognition codes are absent because run() handles
// them before this lookup.
const char *pathFor(int opCode)
{
    switch (opCode) {
    case API_UserInfo_Login: return "/v1/user/login";
    case API_UserInfo_Logout: return "/v1/user/logout";
    case API_UserInfo_GetUserInfo: return "/v1/user/getUserInfo";
    case API_Group_GetUserSig: return "/v1/user/getUserSign";
    case API_Log_GetConfig: return "/v1/log/info";
    case API_UserSpeechToken: return "/v1/user/getSpeechToken";
    case API_IMInfo: return "/v1/im/info";
    case API_UserInfo_GetUserChannelInfo: return "/v1/user/channel/info";
    case API_Group_TeacherMonitoringHeartbeat: return "/v1/user/heartbeat";
    case API_Group_EndGroup: return "/v1/group/endGroup";
    case API_Group_SendGroupMessage: return "/v1/group/sendMsg";
    case API_Group_FindStudentTranLang: return "/v1/group/findStudentTranToLang";
    case API_Group_Start: return "/v1/group/startGroup";
    case API_Group_Restart: return "/v1/group/restartGroup";
    case API_Group_FindActiveGroup: return "/v1/group/getActiveGroup";
    case API_Group_AddGroup: return "/v1/group/addGroup";
    case API_Group_SetStudentTranLang: return "/v1/group/studentTranToLang";
    case API_Group_SetOptimizerSwitch: return "/v1/group/setOptimizerSwitch";
    case API_Group_NotifyMeetingSwitch: return "/v1/group/meetingSwitch";
    case API_Group_StatusReport: return "/v1/group/statusReport";
    case API_Group_LeaveGroup: return "/v1/group/offline";
    case API_GroupLibraryOptionsSelect: return "/v1/group/libraryOptions";
    case API_GroupLibraryOptionsUpdate: return "/v1/group/updateLibraryConfig";
    case API_Group_UpdateMeetingInfo: return "/v1/group/updateMeetingInfo";
    case API_Group_UpdateSpeakerRequest: return "/v1/group/updateSpeaker";
    case API_Group_UpdateMeetingSpeakerSwitch: return "/v1/group/updateMeetingSpeakerSwitch";
    case API_Group_CompareSpeakerVoiceprint: return "/v1/group/voiceprintCompare";
    case API_Language_GetLangList: return "/v1/common/getLangList";
    case API_MT_Text: return "/mt/text";
    case API_MT_TextCompletion: return "/infra/textCompletion";
    case API_Rabbitmq_Send: return "/rabbitmq/send";
    case API_Phrase_SelectPhraseByUserId: return "/v1/phrase/getPhraseByUserId";
    case API_Common_GetCodeMsg: return "/v1/common/getCodeMsg";
    case API_APPVersion: return "/v1/app/version";
    default: return nullptr;
    }
}

// The value of the first pair with that key in form text, percent-decoded; empty when absent.
QString formValue(const QByteArray &params, const QByteArray &key)
{
    // Empty parameters give an empty value at once.
    if (params.isEmpty())
        return QString();
    // Pairs are split on raw '&' and '=' with no decoding of the key, so "b=c=d" splits into three
    // parts and is skipped: with "group_id=7&b=c=d" and key "b" the result is empty.
    const QList<QByteArray> pairs = params.split('&');
    for (const QByteArray &pair : pairs) {
        const QList<QByteArray> parts = pair.split('=');
        if (parts.size() == 2 && parts.at(0) == key)
            return ServiceD::formDecode(parts.at(1));
    }
    return QString();
}

// The full address, query included, is passed through LogMask before it reaches any log line.
QString maskedUrl(const QNetworkRequest &request)
{
    return LogMask::maskParams(request.url().toString());
}

// A GET's address: the parameters go in the query.
QString withQuery(const QString &url, const QByteArray &params)
{
    // With url ".../v1/user/logout" and params "a=1" the result is ".../v1/user/logout?a=1"; the
    // parameters are appended as they are, not re-encoded.
    return params.isEmpty() ? url : url + "?" + QString::fromUtf8(params);
}

// Each call gets its own manager, owned and deleted by the caller.
QNetworkAccessManager *newManager()
{
    auto *manager = new QNetworkAccessManager;
    // Requests bypass any system or application proxy.
    manager->setProxy(QNetworkProxy::NoProxy);
    // Redirects are followed unless they would lower security, such as going from HTTPS to HTTP.
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return manager;
}

} // namespace

ServiceI::ServiceI(QString baseUrl, int opCode, const QByteArray &params, QByteArray body)
    : QObject(nullptr)
    , m_baseUrl(std::move(baseUrl))
    , m_params(params)
    , m_body(std::move(body))
    , m_opCode(opCode)
{
    // Registration lets the record travel inside a QVariant (see m_arg1 in Group_FindLangAndSend)
    // and through queued signals; the static makes it happen once per process.
    static const int recordType = qRegisterMetaType<GroupSendGroupMessageRequest>("GroupSendGroupMessageRequest");
    (void)recordType;
    // QRunnable auto-deletion lets the pool free ordinary requests after run().
    setAutoDelete(true);
    if (m_opCode == API_Group_FindLangAndSend) {
        // The recognition's turn in its class's post lane is taken now, on the GUI thread, so that the posts
        // keep the order in which the recognitions were requested. The lane frees this object after its post.
        setAutoDelete(false);
        // The lane is chosen by the group_id form value; a missing key yields an empty group id.
        m_laneGroupId = formValue(m_params, "group_id");
        // A ticket of zero means no turn is held; the destructor and Group_FindLangAndSend both
        // test for it.
        m_laneTicket = GroupPostLane::forGroup(m_laneGroupId).reserve();
    }
}

ServiceI::~ServiceI()
{
    // A turn that was reserved but never submitted, for example when run() returned early on
    // cancellation, is handed back to the lane here.
    if (m_laneTicket != 0 && !m_laneSubmitted)
        GroupPostLane::forGroup(m_laneGroupId).release(m_laneTicket);
}

// The args are not sent; handlers echo them in their signals: offsets and durations for
// Group_FindStudentTranLang, up to seven values for Group_CompareSpeakerVoiceprint, and for the
// recognition operation arg1 is the message record while arg2 and arg3 are languages always kept.
void ServiceI::setArg1(const QVariant &value) { m_arg1 = value; }
void ServiceI::setArg2(const QVariant &value) { m_arg2 = value; }
void ServiceI::setArg3(const QVariant &value) { m_arg3 = value; }
void ServiceI::setArg4(const QVariant &value) { m_arg4 = value; }
void ServiceI::setArg5(const QVariant &value) { m_arg5 = value; }
void ServiceI::setArg6(const QVariant &value) { m_arg6 = value; }
void ServiceI::setArg7(const QVariant &value) { m_arg7 = value; }

// Converts the configured seconds to milliseconds with limits: 0 gives 10000, 30 gives 30000, 400
// gives 300000 because 400 exceeds 300. Clamping before multiplying keeps the product within int.
int ServiceI::timeoutMsFromSetting(int seconds)
{
    if (seconds <= 0)
        return kDefaultTimeoutMs;
    if (seconds > kMaxTimeoutMs / 1000)
        return kMaxTimeoutMs;
    return seconds * 1000;
}

void ServiceI::setTimeoutOverrideMs(int ms)
{
    // Passing zero or a negative value restores the configured time-out.
    s_timeoutOverrideMs = ms;
}

int ServiceI::currentTimeoutMs()
{
    // Read once so the test and the returned value cannot differ if another thread changes it in
    // between.
    const int o = s_timeoutOverrideMs.load();
    if (o > 0)
        return o;
    return timeoutMsFromSetting(Config::GetAPITimeout());
}

QString ServiceI::accessTokenFromParams(const QByteArray &params)
{
    // Only form-encoded parameters are searched; JSON bodies get their token in buildRequest.
    return formValue(params, "access_token");
}

// Builds one log line of all raw headers, masking values whose names LogMask treats as secret,
// such as the access token header.
QString ServiceI::headersText(const QNetworkRequest &request)
{
    QString text = "Request Headers:";
    for (const QByteArray &name : request.rawHeaderList()) {
        QString value = QString::fromUtf8(request.rawHeader(name));
        if (LogMask::isSecretKey(QString::fromUtf8(name)))
            value = LogMask::maskValue(QString::fromUtf8(name), value);
        text += "| " + QString::fromUtf8(name) + ": " + value;
    }
    return text;
}

void ServiceI::setCancel(std::shared_ptr<ServiceCancel> cancel)
{
    // Shared so one ServiceCancel can stop many requests together; it must be set before run() to
    // take effect.
    m_cancel = std::move(cancel);
}

void ServiceI::run()
{
    // A cancelled request sends nothing and emits no finish signal, so listeners get no reply at
    // all.
    if (m_cancel && m_cancel->cancelled())
        return;
    if (m_opCode == API_Test_Post) {
        testPost();
        return;
    }
    if (m_opCode == API_Group_FindLangAndSend) {
        Group_FindLangAndSend();
        return;
    }
    const char *path = pathFor(m_opCode);
    if (!path)
        return;
    // m_url is the base address plus path with no query; buildRequest, send and the handlers all
    // read it, so it must be set before dispatching.
    m_url = m_baseUrl + QString::fromLatin1(path);

    switch (m_opCode) {
    case API_UserInfo_Login: {
        // Login builds its own form POST and never adds the Accesstoken header.
        QNetworkRequest request{QUrl(m_url)};
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded;charset=UTF-8");
        request.setRawHeader("Content-Length", QByteArray::number(m_params.size()));
        QByteArray body = m_params;
        const QByteArray ret = opPost(request, body, currentTimeoutMs());
        emit userInfoLoginFinish(ret);
        return;
    }
    case API_MT_Text:
    case API_MT_TextCompletion:
    case API_Rabbitmq_Send:
        return;
    case API_UserInfo_Logout: UserInfo_Logout(); return;
    case API_UserInfo_GetUserInfo: UserInfo_GetUserInfo(); return;
    case API_Group_GetUserSig: Group_GetUserSig(); return;
    case API_Log_GetConfig: Log_GetConfig(); return;
    case API_UserSpeechToken: UserInfo_GetSpeechToken(); return;
    case API_IMInfo: User_IMInfo(); return;
    case API_UserInfo_GetUserChannelInfo: UserInfo_GetUserChannelInfo(); return;
    case API_Group_TeacherMonitoringHeartbeat: Group_TeacherMonitoringHeartbeat(); return;
    case API_Group_EndGroup: Group_EndGroup(); return;
    case API_Group_SendGroupMessage: Group_SendGroupMessage(); return;
    case API_Group_FindStudentTranLang: Group_FindStudentTranLang(); return;
    case API_Group_Start: Group_Start(); return;
    case API_Group_Restart: Group_Restart(); return;
    case API_Group_FindActiveGroup: Group_FindActiveGroup(); return;
    case API_Group_AddGroup: Group_AddGroup(); return;
    case API_Group_SetStudentTranLang: Group_SetStudentTranLang(); return;
    case API_Group_SetOptimizerSwitch: Group_SetOptimizerSwitch(); return;
    case API_Group_NotifyMeetingSwitch: Group_NotifyMeetingSwitch(); return;
    case API_Group_StatusReport: Group_StatusReport(); return;
    case API_Group_LeaveGroup: Group_LeaveGroup(); return;
    case API_GroupLibraryOptionsSelect: Group_LibraryOptionsSelect(); return;
    case API_GroupLibraryOptionsUpdate: Group_LibraryOptionsUpdate(); return;
    case API_Group_UpdateMeetingInfo: Group_UpdateMeetingInfo(); return;
    case API_Group_UpdateSpeakerRequest: Group_UpdateSpeaker(); return;
    case API_Group_UpdateMeetingSpeakerSwitch: Group_UpdateMeetingSpeakerSwitch(); return;
    case API_Group_CompareSpeakerVoiceprint: Group_CompareSpeakerVoiceprint(); return;
    case API_Language_GetLangList: Language_GetLangList(); return;
    case API_Phrase_SelectPhraseByUserId: Phrase_SelectPhraseByUserId(); return;
    case API_Common_GetCodeMsg: Common_GetCodeMsg(); return;
    case API_APPVersion: App_Version(); return;
    default: return;
    }
}

// Turns m_url and m_params into a request for one of four shapes, reading the access token that
// ends up in the Accesstoken header.
QNetworkRequest ServiceI::buildRequest(Form form) const
{
    QNetworkRequest request;
    QString token;
    switch (form) {
    case Form::Get:
        // A GET carries the parameters in the query as well as taking its token from them.
        request.setUrl(QUrl(withQuery(m_url, m_params)));
        token = accessTokenFromParams(m_params);
        break;
    case Form::GetWithoutQuery:
        // The parameters are used only to find the token and are not sent.
        request.setUrl(QUrl(m_url));
        token = accessTokenFromParams(m_params);
        break;
    case Form::FormPost:
        request.setUrl(QUrl(m_url));
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded;charset=UTF-8");
        // Content-Length matches the body because send() posts m_params unchanged.
        request.setRawHeader("Content-Length", QByteArray::number(m_params.size()));
        token = accessTokenFromParams(m_params);
        break;
    case Form::JsonPost: {
        request.setUrl(QUrl(m_url));
        request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
        request.setRawHeader("Content-Length", QByteArray::number(m_params.size()));
        // For JSON the token is the top-level "access_token" string; a body that fails to parse or
        // is not an object is still sent, only without the header.
        if (!m_params.isEmpty()) {
            QJsonParseError err{};
            const QJsonDocument doc = QJsonDocument::fromJson(m_params, &err);
            if (err.error == QJsonParseError::NoError && doc.isObject()) {
                token = doc.object().value("access_token").toString();
            } else {
                qCritical() << "Group_CompareSpeakerVoiceprint parse request JSON failed" << ", error:"
                            << err.errorString() << ", requestBytes:" << m_params.size();
            }
        }
        break;
    }
    }
    // The header is added only when a non-empty token was found.
    if (!token.isEmpty())
        request.setRawHeader("Accesstoken", token.toUtf8());
    return request;
}

// Dispatches to opPost or opGet with the current time-out and, when a positive threshold and a
// name are given, logs the elapsed time: with threshold 2000 an elapsed 2500 ms logs at critical
// level, 1500 ms at debug.
QByteArray ServiceI::send(Form form, int slowThresholdMs, const char *shortName)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QNetworkRequest request = buildRequest(form);
    QByteArray ret;
    if (form == Form::FormPost || form == Form::JsonPost) {
        // opPost takes the body by non-const reference, so a local copy is passed.
        QByteArray body = m_params;
        ret = opPost(request, body, currentTimeoutMs());
    } else {
        ret = opGet(request, currentTimeoutMs());
    }
    if (slowThresholdMs > 0 && shortName) {
        // Elapsed time includes building the request as well as the transport.
        const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - start;
        if (elapsed > slowThresholdMs)
            qCritical() << shortName << " finished but cost too much, elapsedTime=" << elapsed << " ms, url=" << m_url
                        << ", reqBytes=" << LogMask::mask(m_params) << ", ret=" << LogMask::mask(ret);
        else
            qDebug() << shortName << " finished, elapsedTime=" << elapsed << " ms, url=" << m_url
                     << ", reqBytes=" << LogMask::mask(m_params) << ", ret=" << LogMask::mask(ret);
    }
    return ret;
}

namespace {

// Runs a local loop until the reply ends, the time-out passes or the calls are cancelled. True when it
// timed out.
bool waitForReply(QNetworkReply *reply, int timeoutMs, ServiceI *owner, ServiceCancel *cancel)
{
    QEventLoop loop;
    bool timedOut = false;
    // Connected before the loop runs so a reply that ends while waiting quits it.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(timeoutMs);
    // The timer and the loop live on this worker; the request object belongs to the GUI thread, so its slot
    // is called directly here rather than through a connection that would be queued to a dead object.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        owner->slot_timeout();
        loop.quit();
    });
    timer.start();
    // watch() returning false means the cancel already fired, so the reply is aborted at once
    // instead of waited on.
    if (cancel && !cancel->watch(reply))
        reply->abort();
    // A reply that already finished, through abort or otherwise, would never emit finished again,
    // so exec is skipped to avoid waiting for the full time-out.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Stopped so the timer cannot fire once the wait is over.
    timer.stop();
    // Unwatched before the caller deletes the reply.
    if (cancel)
        cancel->unwatch(reply);
    return timedOut;
}

} // namespace

// Sends a GET on a fresh manager and waits for it. On time-out whatever bytes arrived are
// returned; on cancellation the result is empty; on any other error the error is logged and the
// reply body is still returned.
QByteArray ServiceI::opGet(const QNetworkRequest &request, int timeoutMs)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QNetworkAccessManager *manager = newManager();
    const QString headers = headersText(request);
    const QString url = maskedUrl(request);
    qDebug() << "ServiceI::opGet req, url=" << url << ", headers=" << headers << ", timeout=" << timeoutMs;
    QNetworkReply *reply = manager->get(request);
    const bool timedOut = waitForReply(reply, timeoutMs, this, m_cancel.get());

    // The status code is logged whenever the server supplied one, including on error.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        qDebug() << "ServiceI::get status code=" << status.toInt() << " , url=" << url << ", headers=" << headers;
    QByteArray result;
    if (timedOut) {
        result = reply->readAll();
        reply->abort();
    } else if (cancelledNow(reply)) {
        qWarning() << "ServiceI::get cancelled, url=" << url;
    } else {
        if (reply->error() != QNetworkReply::NoError)
            qCritical() << "ServiceI::get Failed: " << LogMask::mask(reply->errorString()) << ", url=" << url
                        << ", headers=" << headers;
        result = reply->readAll();
    }
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - start;
    if (elapsed > kSlowTransportMs)
        qCritical() << "ServiceI::opGet reply cost too much, elapsedTime=" << elapsed << "ms, url=" << url
                    << ", headers=" << headers << ", ret=" << LogMask::mask(result);
    else
        qDebug() << "ServiceI::opGet reply, elapsedTime=" << elapsed << "ms, url=" << url << ", headers=" << headers
                 << ", ret=" << LogMask::mask(result);
    // The worker runs no event loop after this call, so deferred deletes would pile up until the thread ends.
    delete reply;
    // The manager is deleted after its reply.
    delete manager;
    return result;
}

// Like opGet, except the reply is created before logging, and on a non-cancel error the body is
// only logged and the result stays empty, so callers see empty bytes for both failure and
// cancellation.
QByteArray ServiceI::opPost(const QNetworkRequest &request, QByteArray &body, int timeoutMs)
{
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QNetworkAccessManager *manager = newManager();
    QNetworkReply *reply = manager->post(request, body);
    const QString headers = headersText(request);
    const QString url = maskedUrl(request);
    const QString sent = LogMask::mask(body);
    qDebug() << "ServiceI::opPost req, url=" << url << ", headers=" << headers << ", body=" << sent
             << ", timeout=" << timeoutMs;
    const bool timedOut = waitForReply(reply, timeoutMs, this, m_cancel.get());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        qDebug() << "ServiceI::post status code=" << status.toInt() << ", url=" << url << ", headers=" << headers
                 << ", body=" << sent;
    QByteArray result;
    if (timedOut) {
        result = reply->readAll();
        reply->abort();
    } else if (cancelledNow(reply)) {
        qWarning() << "ServiceI::post cancelled, url=" << url;
    } else if (reply->error() != QNetworkReply::NoError) {
        const QByteArray retErr = reply->readAll();
        qCritical() << "ServiceI::post Failed: " << LogMask::mask(reply->errorString()) << ", retErr:" << LogMask::mask(retErr)
                    << ", url=" << url << ", headers=" << headers << ", body=" << sent;
    } else {
        result = reply->readAll();
    }
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - start;
    if (elapsed > kSlowTransportMs)
        qCritical() << "ServiceI::opPost reply cost too much, elapsedTime=" << elapsed << "ms, url=" << url
                    << ", headers=" << headers << ", body=" << sent << ", ret=" << LogMask::mask(result);
    else
        qDebug() << "ServiceI::opPost reply, elapsedTime=" << elapsed << "ms, url=" << url << ", headers=" << headers
                 << ", body=" << sent << ", ret=" << LogMask::mask(result);
    delete reply;
    delete manager;
    return result;
}

// Both conditions are needed: an abort not caused by the shared cancel, such as one with no
// ServiceCancel set, reports the same error code and is treated as an ordinary failure.
bool ServiceI::cancelledNow(QNetworkReply *reply) const
{
    return reply->error() == QNetworkReply::OperationCanceledError && m_cancel && m_cancel->cancelled();
}

// Only logs; waitForReply calls it directly and does the abort handling itself.
void ServiceI::slot_timeout()
{
    qWarning() << "netManager timeout...";
}

// The one-line handlers send with the form the endpoint expects and emit the raw bytes; the 3000
// and 2000 values are the slow-call log thresholds passed to send().
void ServiceI::UserInfo_Logout() { emit userInfoLogoutFinish(send(Form::Get)); }
void ServiceI::UserInfo_GetUserInfo() { emit userInfoGetUserInfoFinish(send(Form::Get, 3000, "UserInfo_GetUserInfo")); }
void ServiceI::Group_GetUserSig() { emit groupGetUserSigFinish(send(Form::Get)); }
void ServiceI::Log_GetConfig() { emit logGetConfigFinish(send(Form::Get)); }
void ServiceI::UserInfo_GetSpeechToken() { emit userInfoGetSpeechTokenFinish(send(Form::Get)); }
void ServiceI::User_IMInfo() { emit userIMInfoFinish(send(Form::Get)); }
void ServiceI::UserInfo_GetUserChannelInfo()
{
    emit userInfoGetUserChannelInfoFinish(send(Form::Get, 3000, "UserInfo_GetUserChannelInfo"));
}
void ServiceI::Group_TeacherMonitoringHeartbeat()
{
    emit groupTeacherMonitoringHeartbeatFinish(send(Form::Get, 2000, "Group_TeacherMonitoringHeartbeat"));
}
void ServiceI::Group_EndGroup() { emit groupEndGroupFinish(send(Form::FormPost, 2000, "Group_EndGroup")); }
void ServiceI::Group_SendGroupMessage()
{
    emit groupSendGroupMessageFinish(send(Form::FormPost, 2000, "Group_SendGroupMessage"));
}
void ServiceI::Group_FindStudentTranLang()
{
    // The URL emitted is the unmasked one with its query; the true flag is passed where the
    // recognition path passes its recognized state.
    const QByteArray ret = send(Form::Get, 2000, "Group_FindStudentTranLang");
    const QString url = withQuery(m_url, m_params);
    emit groupFindStudentTranLangFinish(ret, m_arg1.toULongLong(), m_arg2.toULongLong(), true, url);
}
void ServiceI::Group_Start() { emit groupStartFinish(send(Form::FormPost)); }
void ServiceI::Group_Restart() { emit groupRestartFinish(send(Form::FormPost)); }
void ServiceI::Group_FindActiveGroup()
{
    const QByteArray ret = send(Form::Get);
    // arg1 and arg2 are echoed as unsigned 64-bit values and arg3 as text.
    emit groupFindActiveGroupFinish(ret, m_arg1.toULongLong(), m_arg2.toULongLong(), m_arg3.toString());
}
void ServiceI::Group_AddGroup() { emit groupAddGroupFinish(send(Form::FormPost)); }
void ServiceI::Group_SetStudentTranLang() { emit groupSetStudentTranLangFinish(send(Form::FormPost)); }
void ServiceI::Group_SetOptimizerSwitch() { emit groupSetOptimizerSwitchFinish(send(Form::FormPost)); }
void ServiceI::Group_NotifyMeetingSwitch() { emit groupNotifyMeetingSwitchFinish(send(Form::FormPost)); }
void ServiceI::Group_StatusReport() { emit groupStatusReportFinish(send(Form::FormPost)); }
void ServiceI::Group_LeaveGroup() { emit groupLeaveGroupFinish(send(Form::FormPost)); }
void ServiceI::Group_LibraryOptionsSelect()
{
    const QByteArray ret = send(Form::Get);
    const QString url = withQuery(m_url, m_params);
    qInfo() << "Group_LibraryOptionsSelect, url=" << LogMask::maskParams(url) << ", ret=" << LogMask::mask(ret);
    emit groupLibraryOptionsSelectFinish(ret);
}
void ServiceI::Group_LibraryOptionsUpdate() { emit groupLibraryOptionsUpdateFinish(send(Form::FormPost)); }
void ServiceI::Group_UpdateMeetingInfo() { emit groupUpdateMeetingInfoFinish(send(Form::FormPost)); }
void ServiceI::Group_UpdateSpeaker() { emit groupUpdateSpeakerFinish(send(Form::FormPost)); }
void ServiceI::Group_UpdateMeetingSpeakerSwitch() { emit groupUpdateMeetingSpeakerSwitchFinish(send(Form::FormPost)); }
void ServiceI::Group_CompareSpeakerVoiceprint()
{
    const QByteArray ret = send(Form::JsonPost);
    emit groupCompareSpeakerVoiceprintFinish(ret, m_arg1.toULongLong(), m_arg2.toULongLong(), m_arg3.toString(),
                                             m_arg4.toString(), m_arg5.toString(), m_arg6.toString(),
                                             m_arg7.toString());
}
void ServiceI::Language_GetLangList()
{
    // Sent as a form POST although it reads data; arg1 is echoed as a signed 64-bit value.
    const QByteArray ret = send(Form::FormPost);
    emit languageGetLangListFinish(ret, static_cast<qlonglong>(m_arg1.toULongLong()));
}
void ServiceI::Phrase_SelectPhraseByUserId() { emit phraseSelectPhraseByUserIdFinish(send(Form::FormPost)); }
// The parameters serve only to supply the access token header.
void ServiceI::Common_GetCodeMsg() { emit commonGetCodeMsgFinish(send(Form::GetWithoutQuery)); }
void ServiceI::App_Version() { emit appVersionFinish(send(Form::Get)); }

void ServiceI::Group_FindLangAndSend()
{
    // State is shared by the query and post steps through a shared pointer, so it lives as long as
    // whichever step runs last, even after this function returns.
    struct State
    {
        GroupSendGroupMessageRequest record;
        QString label;
        bool recognized = false;
        qulonglong offset = 0;
        qulonglong duration = 0;
        QString token;
        QString queryUrl;
        QString keep1;
        QString keep2;
    };
    auto st = std::make_shared<State>();
    // When arg1 holds no record the default-constructed record is used.
    if (m_arg1.canConvert<GroupSendGroupMessageRequest>())
        st->record = m_arg1.value<GroupSendGroupMessageRequest>();
    st->recognized = isSendGroupMessageType(st->record.type, SendGroupMessageRecognized);
    st->label = st->recognized ? "recognized" : "recognizing";
    st->offset = st->record.offset.toULongLong();
    st->duration = st->record.duration.toULongLong();
    st->token = accessTokenFromParams(m_params);
    // The query address is built here because pathFor is never consulted for this operation; it is
    // the same path used by Group_FindStudentTranLang.
    st->queryUrl = m_baseUrl + "/v1/group/findStudentTranToLang";
    if (!m_params.isEmpty())
        st->queryUrl += "?" + QString::fromUtf8(m_params);
    st->keep1 = m_arg2.toString();
    st->keep2 = m_arg3.toString();

    GroupPostLane::Job job;
    // The lane key joins session, source offset and offset with '|', for example "s1|0|1200".
    job.key = st->record.sessionId + '|' + st->record.srcOffset + '|' + st->record.offset;
    // Results that are not yet final are marked partial.
    job.partial = !st->recognized;
    // Fetches the language ids the class wants and narrows the record's translations to them
    // before posting. Example: keep1 "en", reply data ["fr","en",""], translations
    // [(en,a),(de,b),(fr,c),(en,d)] gives wanted [en,fr] and kept [(en,a),(fr,c)].
    job.query = [this, st] {
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        QNetworkRequest request{QUrl(st->queryUrl)};
        if (!st->token.isEmpty())
            request.setRawHeader("Accesstoken", st->token.toUtf8());
        const QByteArray ret = opGet(request, currentTimeoutMs());
        const QString masked = LogMask::maskParams(st->queryUrl);
        qDebug() << "Group_FindLangAndSend[" << st->label << "] ret: " << LogMask::mask(ret) << st->keep1 << st->keep2;
        QVector<QString> wanted;
        if (!st->keep1.isEmpty())
            wanted.push_back(st->keep1);
        if (!st->keep2.isEmpty())
            wanted.push_back(st->keep2);
        GroupStudentTranLangReply reply;
        // On a parse failure or a false result the record's translations are left untouched and no
        // finish signal is emitted.
        if (!ServiceD::GroupStudentTranLangReplyUnmarshal(ret, reply)) {
            qCritical() << "Group_FindLangAndSend[" << st->label
                        << "] error, elapsedTime=" << QDateTime::currentMSecsSinceEpoch() - start
                        << "ms, url=" << masked << ", ret: " << LogMask::mask(ret);
        } else if (reply.ok) {
            for (int i = 0; i < reply.data.size(); ++i) {
                const QString &id = reply.data.at(i);
                qDebug() << "Group_FindLangAndSend[" << st->label << "] reply.data[" << i << "]=" << id;
                // Empty ids and the always-kept ids are skipped so wanted holds no duplicates from
                // those sources.
                if (!id.isEmpty() && id != st->keep1 && id != st->keep2)
                    wanted.push_back(id);
            }
            qDebug() << "Group_FindLangAndSend[" << st->label << "] result=success, vecLangIds=" << wanted.size()
                     << ", reply.data:" << reply.data.size();
            emit groupFindStudentTranLangFinish(ret, st->offset, st->duration, st->recognized, st->queryUrl);
            LangTextPairs kept;
            QVector<QString> seen;
            for (const auto &pair : st->record.transLanguages) {
                // seen keeps only the first pair for each language.
                if (wanted.contains(pair.first) && !seen.contains(pair.first)) {
                    kept.push_back(pair);
                    seen.push_back(pair.first);
                }
            }
            st->record.transLanguages = kept;
        } else {
            qCritical() << "Group_FindLangAndSend[" << st->label << "] result=false, msg=" << reply.msg
                        << ", url=" << masked << ", data=" << LogMask::mask(ret);
        }
    };
    // Serializes the record, possibly narrowed by the query step, and posts it as JSON with the
    // same token; the outcome is only logged and no signal is emitted.
    job.post = [this, st] {
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        QByteArray body;
        ServiceD::GroupSendGroupMessageRequestMarshal(st->record, body);
        qInfo() << "GroupSendGroupMessageRequest[" << st->label << "], reqdataIm:" << LogMask::mask(body);
        const QString urlSend = m_baseUrl + "/v1/group/sendMsg";
        QNetworkRequest request{QUrl(urlSend)};
        request.setRawHeader("Content-Type", "application/json");
        request.setRawHeader("Content-Length", QByteArray::number(body.size()));
        if (!st->token.isEmpty())
            request.setRawHeader("Accesstoken", st->token.toUtf8());
        const QByteArray ret = opPost(request, body, currentTimeoutMs());
        qDebug() << "GroupSendGroupMessageRequest[" << st->label << "] ret: " << LogMask::mask(ret);
        CommonReply reply;
        if (!ServiceD::CommonReplyUnmarshal(ret, reply))
            qCritical() << "GroupSendGroupMessageRequest[" << st->label
                        << "] error, elapsedTime=" << QDateTime::currentMSecsSinceEpoch() - start
                        << "ms, urlSend=" << urlSend << ", reqdataIm:" << LogMask::mask(body) << ", ret2: " << LogMask::mask(ret);
        else if (reply.ok)
            qDebug() << "GroupSendGroupMessageRequest[" << st->label << "] result=success";
        else
            qCritical() << "GroupSendGroupMessageRequest[" << st->label << "] result=false, urlSend=" << urlSend
                        << ", reqdataIm:" << LogMask::mask(body) << ", msg=" << reply.msg << ", data=" << LogMask::mask(ret);
    };
    // Both steps capture this to use m_baseUrl and opGet/opPost, so the object has to stay alive
    // until this step deletes it.
    job.done = [this] { delete this; };

    if (m_laneTicket == 0) {
        // Not created for 21001 (a direct call): run in place, in the caller's thread.
        job.query();
        job.post();
        return;
    }
    // Set before submitting so the destructor will not release a ticket the lane now holds.
    m_laneSubmitted = true;
    GroupPostLane::forGroup(m_laneGroupId).submit(m_laneTicket, std::move(job));
}

// Posts a fixed form body to a loopback address and logs the status, reason phrase, error or body.
// It waits with a plain event loop that has no time-out and ignores the cancel object.
void ServiceI::testPost()
{
    QNetworkAccessManager *manager = newManager();
    QNetworkRequest request(QUrl("http://127.0.0.1:9/test"));
    const QByteArray body = "user=varnolt-test";
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("Content-Length", QByteArray::number(body.size()));
    QNetworkReply *reply = manager->post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        qDebug() << "testPost status code=" << status.toInt();
    const QVariant reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute);
    if (reason.isValid())
        qDebug() << "testPost reason=" << reason.toString();
    if (reply->error() != QNetworkReply::NoError)
        qCritical() << "testPost Failed: " << LogMask::mask(reply->errorString());
    else
        qDebug() << LogMask::mask(reply->readAll());
    delete reply;
    delete manager;
}
