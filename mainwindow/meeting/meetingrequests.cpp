/*
 * Turns each meeting service operation into a ServiceCall. Each method fills that operation's
 * request record from a RequestContext and marshals it with ServiceD. It then passes the bytes to
 * dispatch together with the operation code, a masked log line, and the finish signal and reply
 * slot names the call carries. dispatch logs first, then hands the call to the RequestSink given
 * to the constructor, along with the receiver. Values the reply slot needs besides the body travel
 * in call.args.
 */
#include "meetingrequests.h"

#include "apicodes.h"
#include "common.h"
#include "logmask.h"
#include "serviced.h"

#include <QDebug>
#include <QObject>
#include <QStringList>

namespace {

// Every log line built in this file passes its parameters through LogMask first.
QString text(const QByteArray &params)
{
    return LogMask::mask(params);
}

// Booleans appear in log lines as "1" or "0".
QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The parameters of the operations that carry the access token alone.
QByteArray tokenOnly(const RequestContext &ctx)
{
    // Only accessToken is set; the other CommonRequest fields keep their defaults.
    CommonRequest req;
    req.accessToken = ctx.accessToken;
    QByteArray params;
    ServiceD::CommonRequestMarshal(req, params);
    return params;
}

// access_token and user_id, with the trailing "&" and no signature.
QByteArray tokenAndUser(const RequestContext &ctx)
{
    // AccountGetUserInfoRequest serves here as the unsigned token-and-user record for every
    // operation that needs exactly those two values.
    AccountGetUserInfoRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    QByteArray params;
    ServiceD::AccountGetUserInfoRequestMarshal(req, params);
    return params;
}

// user_id and access_token, signed.
QByteArray userAndToken(const RequestContext &ctx)
{
    // GroupActiveGroupSelectRequest is the signed user-and-token record shared by getUserSig and
    // findActiveGroup.
    GroupActiveGroupSelectRequest req;
    req.userId = ctx.userId;
    req.accessToken = ctx.accessToken;
    QByteArray params;
    ServiceD::GroupActiveGroupSelectRequestMarshal(req, params);
    return params;
}

} // namespace

// Neither pointer is owned. sink may be null, in which case dispatch logs and drops every call.
MeetingRequests::MeetingRequests(QObject *receiver, RequestSink *sink)
    : m_receiver(receiver)
    , m_sink(sink)
{
}

void MeetingRequests::dispatch(int op, const QByteArray &params, const QString &logLine, Level level,
                               const char *finishSignal, const char *replySlot, const QVariantList &args)
{
    // The log line is written before the sink check, so a request still shows in the log even when
    // it is dropped.
    if (level == Level::Debug)
        qDebug().noquote() << logLine;
    else
        qInfo().noquote() << logLine;
    if (!m_sink) {
        qCritical().noquote() << "MeetingRequests, no request sink, op=" + QString::number(op);
        return;
    }
    ServiceCall call;
    call.op = op;
    call.params = params;
    call.args = args;
    // Normalizing makes signatures that differ only in whitespace or similar spelling compare
    // equal to the form Qt's meta-object system stores.
    call.finishSignal = QMetaObject::normalizedSignature(finishSignal);
    call.replySlot = QMetaObject::normalizedSignature(replySlot);
    call.receiver = m_receiver;
    m_sink->send(call);
}

// ---------------------------------------------------------------- account and application

void MeetingRequests::login(const QString &username, const QString &password, const RequestContext &ctx)
{
    // The login parameters hold the password, so they reach the log only through the masking in
    // text. The local MAC and IP come from ctx.
    AccountLoginRequest req;
    req.username = username;
    req.password = password;
    req.localMac = ctx.localMac;
    req.localIp = ctx.localIp;
    QByteArray params;
    ServiceD::AccountLoginRequestMarshal(req, params);
    dispatch(API_UserInfo_Login, params, "AccountLoginRequest:" + text(params), Level::Info,
             "userInfoLoginFinish(QByteArray)", "slot_userInfo_login_finish(QByteArray)");
}

void MeetingRequests::logout(const RequestContext &ctx)
{
    const QByteArray params = tokenOnly(ctx);
    dispatch(API_UserInfo_Logout, params, "API_UserInfo_Logout - req:" + text(params), Level::Info,
             "userInfoLogoutFinish(QByteArray)", "slot_userInfo_logout_finish(QByteArray)");
}

void MeetingRequests::getUserInfo(const RequestContext &ctx)
{
    QByteArray params = tokenAndUser(ctx);
    // The marshal leaves the trailing "&"; this request signs itself.
    params += ServiceD::signSuffix().toUtf8();
    // Only this call, findStudentTranLang and findLangAndSend log at Level::Debug; every other
    // operation logs at Level::Info.
    dispatch(API_UserInfo_GetUserInfo, params, "API_UserInfo_GetUserInfo - req:" + text(params), Level::Debug,
             "userInfoGetUserInfoFinish(QByteArray)", "slot_userInfo_getUserInfo_finish(QByteArray)");
}

void MeetingRequests::getUserChannelInfo(const RequestContext &ctx)
{
    const QByteArray params = tokenAndUser(ctx);
    dispatch(API_UserInfo_GetUserChannelInfo, params, "API_UserInfo_GetUserChannelInfo - req:" + text(params),
             Level::Info, "userInfoGetUserChannelInfoFinish(QByteArray)",
             "slot_userInfo_getUserChannelInfo_finish(QByteArray)");
}

void MeetingRequests::getUserSig(const RequestContext &ctx)
{
    const QByteArray params = userAndToken(ctx);
    dispatch(API_Group_GetUserSig, params, "API_Group_GetUserSig req:" + text(params), Level::Info,
             "groupGetUserSigFinish(QByteArray)", "slot_Group_GetUserSig_finish(QByteArray)");
}

void MeetingRequests::getUserSpeechToken(const RequestContext &ctx)
{
    const QByteArray params = tokenOnly(ctx);
    dispatch(API_UserSpeechToken, params, "API_UserSpeechToken - req:" + text(params), Level::Info,
             "userInfoGetSpeechTokenFinish(QByteArray)", "slot_userSpeechToken_finish(QByteArray)");
}

void MeetingRequests::getIMInfo(const RequestContext &ctx)
{
    const QByteArray params = tokenOnly(ctx);
    dispatch(API_IMInfo, params, "API_IMInfo - req:" + text(params), Level::Info, "userIMInfoFinish(QByteArray)",
             "slot_imInfo_finish(QByteArray)");
}

void MeetingRequests::getLogConfig()
{
    QByteArray params;
    // The log configuration needs neither token nor user, so a default-constructed request is
    // marshalled.
    ServiceD::LogGetConfigRequestMarshal(LogGetConfigRequest(), params);
    dispatch(API_Log_GetConfig, params, "API_Log_GetConfig req:" + text(params), Level::Info,
             "logGetConfigFinish(QByteArray)", "slot_log_getConfig_finish(QByteArray)");
}

void MeetingRequests::appVersion(const RequestContext &ctx, const QString &version,
                                 const QVector<QString> &notRemindAgainFlags)
{
    APPVersionRequest req;
    req.accessToken = ctx.accessToken;
    req.platform = QStringLiteral("linux"); // the service offers the package for this system
    req.version = version;
    QByteArray params;
    ServiceD::APPVersionRequestMarshal(req, params);
    // The flags are copied into a QStringList only so they can be joined with "," for the log
    // line.
    QStringList flags;
    for (const QString &f : notRemindAgainFlags)
        flags << f;
    dispatch(API_APPVersion, params,
             "API_APPVersion - req:" + text(params) + ", version:" + version + ", m_notRemindAgainFlags:"
                 + flags.join(',') + ", ignore_version:" + req.ignoreVersion,
             Level::Info, "appVersionFinish(QByteArray)", "slot_APPVersion_finish(QByteArray)");
}

void MeetingRequests::getLanguageList(const RequestContext &ctx, const QString &lang, bool reload)
{
    LanguageGetLangListRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.lang = lang;
    QByteArray params;
    ServiceD::LanguageGetLangListRequestMarshal(req, params);
    // reload travels in args as a qint64 1 or 0. The signal spells the type qlonglong, which Qt
    // defines as the same type.
    dispatch(API_Language_GetLangList, params, "API_Language_GetLangList - req:" + text(params), Level::Info,
             "languageGetLangListFinish(QByteArray,qlonglong)", "slot_language_getlist_finish(QByteArray,qint64)",
             {QVariant::fromValue<qint64>(reload ? 1 : 0)});
}

// ---------------------------------------------------------------- class

void MeetingRequests::heartbeat(const RequestContext &ctx, const QString &appVersion)
{
    GroupTeacherMonitoringHeartbeatRequest req;
    req.accessToken = ctx.accessToken;
    req.groupId = ctx.groupId;
    req.userId = ctx.userId;
    req.appVersion = appVersion;
    req.localMac = ctx.localMac;
    req.localIp = ctx.localIp;
    QByteArray params;
    ServiceD::GroupTeacherMonitoringHeartbeatRequestMarshal(req, params);
    // The heartbeat sends the app version and the local MAC and IP along with token, group and
    // user.
    dispatch(API_Group_TeacherMonitoringHeartbeat, params, "API_Group_TeacherMonitoringHeartbeat req:" + text(params),
             Level::Info, "groupTeacherMonitoringHeartbeatFinish(QByteArray)",
             "slot_group_heartbeat_finish(QByteArray)");
}

void MeetingRequests::findActiveGroup(const RequestContext &ctx, bool isFirstRecovery, bool isReloadLastOffset)
{
    const QByteArray params = userAndToken(ctx);
    // Both flags go into args as quint64 1 or 0, followed by ctx.groupId. This matches the reply
    // slot's quint64, quint64, QString parameters after the body.
    dispatch(API_Group_FindActiveGroup, params,
             "API_Group_FindActiveGroup, isFirstRecovery:" + flag(isFirstRecovery) + ", isReloadLastOffset:"
                 + flag(isReloadLastOffset) + ", req:" + text(params),
             Level::Info, "groupFindActiveGroupFinish(QByteArray,qulonglong,qulonglong,QString)",
             "slot_group_findActiveGroup_finish(QByteArray,quint64,quint64,QString)",
             {QVariant::fromValue<quint64>(isFirstRecovery ? 1 : 0),
              QVariant::fromValue<quint64>(isReloadLastOffset ? 1 : 0), ctx.groupId});
}

void MeetingRequests::addGroup(const RequestContext &ctx)
{
    GroupAddGroupRequest req;
    req.userId = ctx.userId;
    req.accessToken = ctx.accessToken;
    req.groupId = ctx.groupId;
    QByteArray params;
    ServiceD::GroupAddGroupRequestMarshal(req, params);
    dispatch(API_Group_AddGroup, params, "API_Group_AddGroup req:" + text(params), Level::Info,
             "groupAddGroupFinish(QByteArray)", "slot_group_addGroup_finish(QByteArray)");
}

bool MeetingRequests::setStudentTranToLang(const RequestContext &ctx, const QVector<int> &ids)
{
    // Without a member id nothing is sent, and false tells the caller. The id is filled from the
    // add-group reply, so this call only makes sense after joining.
    if (ctx.groupMemberId.isEmpty()) {
        qCritical().noquote() << "do_setStudentTranToLang error, m_groupMemberId is empty";
        return false;
    }
    GroupSetStudentTranLangRequest req;
    req.accessToken = ctx.accessToken;
    req.groupId = ctx.groupId;
    req.groupMemberId = ctx.groupMemberId;
    // The target ids are sent as one comma-joined string, for example {2,5} as "2,5".
    req.tarLang = Common::joinIntVector(ids, ",");
    QByteArray params;
    ServiceD::GroupSetStudentTranLangRequestMarshal(req, params);
    dispatch(API_Group_SetStudentTranLang, params, "API_Group_SetStudentTranLang req:" + text(params), Level::Info,
             "groupSetStudentTranLangFinish(QByteArray)", "slot_group_setStudentTranLang_finish(QByteArray)");
    return true;
}

void MeetingRequests::findStudentTranLang(const RequestContext &ctx, quint64 offset, quint64 duration)
{
    // Only the token and group reach the service. offset and duration stay on the client and
    // travel in args for the reply slot.
    GroupStudentTranLangRequest req;
    req.accessToken = ctx.accessToken;
    req.groupId = ctx.groupId;
    QByteArray params;
    ServiceD::GroupStudentTranLangRequestMarshal(req, params);
    dispatch(API_Group_FindStudentTranLang, params,
             "API_Group_FindStudentTranLang req:" + text(params) + ", offset:" + QString::number(offset)
                 + ", duration:" + QString::number(duration),
             Level::Debug, "groupFindStudentTranLangFinish(QByteArray,qulonglong,qulonglong,bool,QString)",
             "slot_group_findStudentTranLang_finish(QByteArray,quint64,quint64,bool,QString)",
             {QVariant::fromValue<quint64>(offset), QVariant::fromValue<quint64>(duration)});
}

void MeetingRequests::findLangAndSend(const RequestContext &ctx, const GroupSendGroupMessageRequest &sentence)
{
    // This uses the same request record, finish signal and reply slot as findStudentTranLang, but
    // a different operation code. The sentence and the current source and target ids go in args as
    // decimal strings.
    GroupStudentTranLangRequest req;
    req.accessToken = ctx.accessToken;
    req.groupId = ctx.groupId;
    QByteArray params;
    ServiceD::GroupStudentTranLangRequestMarshal(req, params);
    dispatch(API_Group_FindLangAndSend, params, "API_Group_FindLangAndSend[ing] req:" + text(params), Level::Debug,
             "groupFindStudentTranLangFinish(QByteArray,qulonglong,qulonglong,bool,QString)",
             "slot_group_findStudentTranLang_finish(QByteArray,quint64,quint64,bool,QString)",
             {QVariant::fromValue(sentence), QString::number(ctx.srcLangId), QString::number(ctx.tarLangId)});
}

void MeetingRequests::groupStatusReport(const RequestContext &ctx, int meetingSwitch, int optimizerSwitch,
                                        int srtSwitch, const QVector<int> &fromLanguages)
{
    GroupStatusReportRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.groupId = ctx.groupId;
    // The three switches are sent as decimal strings, for example 1 as "1". fromLanguages is sent
    // as the detect-language list.
    req.srtSwitch = QString::number(srtSwitch);
    req.meetingSwitch = QString::number(meetingSwitch);
    req.optimizerSwitch = QString::number(optimizerSwitch);
    req.detectLang = fromLanguages;
    QByteArray params;
    ServiceD::GroupStatusReportRequestMarshal(req, params);
    dispatch(API_Group_StatusReport, params, "API_Group_StatusReport req:" + text(params), Level::Info,
             "groupStatusReportFinish(QByteArray)", "slot_group_statusReport_finish(QByteArray)");
}

void MeetingRequests::groupUpdateMeetingInfo(const RequestContext &ctx, const QString &detectLangs,
                                             const QString &audioType, const QString &audioChannel)
{
    GroupUpdateMeetingInfoRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.groupId = ctx.groupId;
    // The detect languages, audio type and channel are sent exactly as the caller gives them.
    req.detectLang = detectLangs;
    req.audioType = audioType;
    req.audioChannel = audioChannel;
    QByteArray params;
    ServiceD::GroupUpdateMeetingInfoRequestMarshal(req, params);
    dispatch(API_Group_UpdateMeetingInfo, params, "API_Group_UpdateMeetingInfo req:" + text(params), Level::Info,
             "groupUpdateMeetingInfoFinish(QByteArray)", "slot_groupUpdateMeetingInfo_finish(QByteArray)");
}

void MeetingRequests::groupUpdateMeetingSpeakerSwitch(const RequestContext &ctx, bool meetingSwitch)
{
    GroupUpdateMeetingSpeakerSwitchRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.groupId = ctx.groupId;
    // The speaker switch is sent as "1" when on and "0" when off.
    req.speakerSwitch = meetingSwitch ? QStringLiteral("1") : QStringLiteral("0");
    QByteArray params;
    ServiceD::GroupUpdateMeetingSpeakerSwitchRequestMarshal(req, params);
    dispatch(API_Group_UpdateMeetingSpeakerSwitch, params,
             "API_Group_UpdateMeetingSpeakerSwitch req:" + text(params), Level::Info,
             "groupUpdateMeetingSpeakerSwitchFinish(QByteArray)",
             "slot_groupUpdateMeetingSpeakerSwitch_finish(QByteArray)");
}

void MeetingRequests::leaveGroup(const RequestContext &ctx)
{
    GroupLeaveGroupRequest req;
    req.accessToken = ctx.accessToken;
    req.groupId = ctx.groupId;
    QByteArray params;
    ServiceD::GroupLeaveGroupRequestMarshal(req, params);
    dispatch(API_Group_LeaveGroup, params, "API_Group_LeaveGroup req:" + text(params), Level::Info,
             "groupLeaveGroupFinish(QByteArray)", "slot_group_leaveGroup_finish(QByteArray)");
}

// This takes a ready request instead of a context. notSaveFile changes only the log prefix, never
// the parameters.
void MeetingRequests::endGroup(const GroupEndGroupRequest &req, bool notSaveFile)
{
    QByteArray params;
    ServiceD::GroupEndGroupRequestMarshal(req, params);
    const QString prefix = notSaveFile ? QStringLiteral("API_Group_EndGroup not save file, req:")
                                       : QStringLiteral("API_Group_EndGroup req:");
    dispatch(API_Group_EndGroup, params, prefix + text(params), Level::Info, "groupEndGroupFinish(QByteArray)",
             "slot_group_endGroup_finish(QByteArray)");
}

void MeetingRequests::libraryOptionsSelect(const RequestContext &ctx)
{
    GroupLibraryOptionsSelectRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.groupId = ctx.groupId;
    QByteArray params;
    ServiceD::GroupLibraryOptionsSelectRequestMarshal(req, params);
    dispatch(API_GroupLibraryOptionsSelect, params, "API_GroupLibraryOptionsSelect req:" + text(params), Level::Info,
             "groupLibraryOptionsSelectFinish(QByteArray)", "slot_GroupLibraryOptionsSelect_finish(QByteArray)");
}

void MeetingRequests::libraryOptionsUpdate(const RequestContext &ctx, const QVector<QString> &selectedLibraries)
{
    GroupLibraryOptionsUpdateRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.groupId = ctx.groupId;
    // The whole selected id list is sent, each id exactly as given.
    req.libraryIds = selectedLibraries;
    QByteArray params;
    ServiceD::GroupLibraryOptionsUpdateRequestMarshal(req, params);
    dispatch(API_GroupLibraryOptionsUpdate, params, "API_GroupLibraryOptionsUpdate req:" + text(params), Level::Info,
             "groupLibraryOptionsUpdateFinish(QByteArray)", "slot_GroupLibraryOptionsUpdate_finish(QByteArray)");
}

void MeetingRequests::phraseSelectByUserId(const RequestContext &ctx)
{
    PhraseSelectRequest req;
    req.userId = ctx.userId;
    req.srcLang = QString::number(ctx.srcLangId);
    // The phrase query covers the source and, when one is set, the target. For example, ids 3 and
    // 7 give "3,7", while 3 and 0 give "3".
    if (ctx.tarLangId > 0)
        req.srcLang += "," + QString::number(ctx.tarLangId);
    req.accessToken = ctx.accessToken;
    QByteArray params;
    ServiceD::PhraseSelectRequestMarshal(req, params);
    dispatch(API_Phrase_SelectPhraseByUserId, params, "API_Phrase_SelectPhraseByUserId req:" + text(params),
             Level::Info, "phraseSelectPhraseByUserIdFinish(QByteArray)",
             "slot_phrase_selectByUserId_finish(QByteArray)");
}

void MeetingRequests::updateSpeaker(const RequestContext &ctx, quint64 offset, quint64 duration, const QString &,
                                    const QString &speakerId, const QString &speakerName)
{
    GroupUpdateSpeakerRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.groupId = ctx.groupId;
    // offset and duration are sent as decimal strings. The third parameter is not used.
    req.offset = QString::number(offset);
    req.duration = QString::number(duration);
    req.speakerId = speakerId;
    req.speakerName = speakerName;
    QByteArray params;
    ServiceD::GroupUpdateSpeakerRequestMarshal(req, params);
    dispatch(API_Group_UpdateSpeakerRequest, params, "API_Group_UpdateSpeakerRequest req:" + text(params),
             Level::Info, "groupUpdateSpeakerFinish(QByteArray)", "slot_groupUpdateSpeaker_finish(QByteArray)");
}

void MeetingRequests::compareSpeakerVoiceprint(const RequestContext &ctx, quint64 offset, quint64 duration,
                                               const QString &text, const QString &lang, const QString &speakerId,
                                               const QString &speakerName, const QByteArray &pcmAudio)
{
    GroupCompareSpeakerVoiceprintRequest req;
    req.accessToken = ctx.accessToken;
    req.userId = ctx.userId;
    req.groupId = ctx.groupId;
    // The service's offset is the utterance offset shifted by lastOffsetWhenLeave, while srcOffset
    // keeps the raw value. For example, offset 50 with lastOffsetWhenLeave 1000 sends offset 1050
    // and srcOffset 50.
    req.offset = QString::number(offset + ctx.lastOffsetWhenLeave);
    req.srcOffset = QString::number(offset);
    req.srcDuration = QString::number(duration);
    // Callers send only utterances longer than the cut; a shorter one must not wrap around.
    req.duration = QString::number(duration > kVoiceprintDurationCut ? duration - kVoiceprintDurationCut : 0);
    req.text = text;
    req.srcLanguage = lang;
    req.voice = pcmAudio;
    QByteArray body;
    ServiceD::GroupCompareSpeakerVoiceprintRequestMarshal(req, body);
    // The base64 size is computed only for the log line. Empty audio gives 0 without encoding
    // anything.
    const int base64Bytes = pcmAudio.isEmpty() ? 0 : pcmAudio.toBase64().size();
    // args carry the raw offset and duration, not the shifted or cut values, followed by the
    // group, text, language and speaker id and name.
    dispatch(API_Group_CompareSpeakerVoiceprint, body,
             "API_Group_CompareSpeakerVoiceprint, m_lastOffsetWhenLeave=" + QString::number(ctx.lastOffsetWhenLeave)
                 + ", pcmAudioBytes:" + QString::number(pcmAudio.size()) + ", pcmAudioBase64Bytes:"
                 + QString::number(base64Bytes) + ", requestBytes:" + QString::number(body.size()),
             Level::Info, "groupCompareSpeakerVoiceprintFinish(QByteArray,qulonglong,qulonglong,QString,QString,QString,"
                          "QString,QString)",
             "slot_groupCompareSpeakerVoiceprint_finish(QByteArray,quint64,quint64,QString,QString,QString,QString,"
             "QString)",
             {QVariant::fromValue<quint64>(offset), QVariant::fromValue<quint64>(duration), ctx.groupId, text, lang,
              speakerId, speakerName});
}
