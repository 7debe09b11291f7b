/*
 * Declares one class of stateless conversions between the service's record types and bytes.
 * Request records are turned into parameter bytes, reply bodies are parsed into reply records, and
 * group messages are converted in both directions. The signing helpers build the time stamp, nonce
 * and digest that end each request's parameters, and formEncode and formDecode handle parameter
 * text. Each converter returns a bool and writes its result through a reference, so a caller keeps
 * its own output object and checks the flag before reading it.
 */
#pragma once

// The meeting service's wire formats: request marshals (parameter bytes with the signature suffix), reply
// parsers and the group message formats. Static functions only; no state, callable from any thread.

#include "groupmessagerecords.h"
#include "replyrecords.h"
#include "requestrecords.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVector>

// Holds no members besides static functions, so it is used by class name and never needs an
// instance.
class ServiceD
{
public:
    // "timeStamp=T&nonce=N&sign=S", fresh on every call.
    static QString signSuffix();
    // The same suffix for a given time stamp and nonce (for tests and for the JSON forms).
    static QString signSuffixFor(qint64 timeStamp, quint64 nonce);
    // Milliseconds since 1970-01-01 08:00:00 read as local time, as the service expects.
    static qint64 signTimeStamp();
    // Takes the same time stamp and nonce pair as signSuffixFor. A suffix built by hand should
    // take both values from one signTimeStamp reading and one nonce, so the parts of the suffix
    // agree.
    static QString signDigest(qint64 timeStamp, quint64 nonce);

    // Form parameter text: percent-encodes every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~).
    static QByteArray formEncode(const QString &value);
    // The reverse, with "+" read as a space.
    static QString formDecode(const QByteArray &value);

    // Request marshals: replace out with the parameter bytes; they cannot fail.
    static bool APPVersionRequestMarshal(const APPVersionRequest &req, QByteArray &out);
    // Each marshal below pairs with a request record from requestrecords.h. Adding a request type
    // needs a record there and a matching declaration here.
    static bool AccountLoginRequestMarshal(const AccountLoginRequest &req, QByteArray &out);
    static bool CommonRequestMarshal(const CommonRequest &req, QByteArray &out);
    static bool AccountGetUserInfoRequestMarshal(const AccountGetUserInfoRequest &req, QByteArray &out);
    static bool GroupActiveGroupSelectRequestMarshal(const GroupActiveGroupSelectRequest &req, QByteArray &out);
    static bool GroupAddGroupRequestMarshal(const GroupAddGroupRequest &req, QByteArray &out);
    static bool GroupEndGroupRequestMarshal(const GroupEndGroupRequest &req, QByteArray &out);
    // The heartbeat request has its own record and marshal, like every other group request.
    static bool GroupTeacherMonitoringHeartbeatRequestMarshal(const GroupTeacherMonitoringHeartbeatRequest &req,
                                                              QByteArray &out);
    static bool GroupLeaveGroupRequestMarshal(const GroupLeaveGroupRequest &req, QByteArray &out);
    static bool GroupLibraryOptionsSelectRequestMarshal(const GroupLibraryOptionsSelectRequest &req, QByteArray &out);
    static bool GroupLibraryOptionsUpdateRequestMarshal(const GroupLibraryOptionsUpdateRequest &req, QByteArray &out);
    static bool GroupNotifyMeetingSwitchRequestMarshal(const GroupNotifyMeetingSwitchRequest &req, QByteArray &out);
    static bool GroupSetOptimizerSwitchRequestMarshal(const GroupSetOptimizerSwitchRequest &req, QByteArray &out);
    static bool GroupSetStudentTranLangRequestMarshal(const GroupSetStudentTranLangRequest &req, QByteArray &out);
    static bool GroupStatusReportRequestMarshal(const GroupStatusReportRequest &req, QByteArray &out);
    static bool GroupStudentTranLangRequestMarshal(const GroupStudentTranLangRequest &req, QByteArray &out);
    static bool GroupUpdateMeetingInfoRequestMarshal(const GroupUpdateMeetingInfoRequest &req, QByteArray &out);
    static bool GroupUpdateMeetingSpeakerSwitchRequestMarshal(const GroupUpdateMeetingSpeakerSwitchRequest &req,
                                                              QByteArray &out);
    static bool GroupUpdateSpeakerRequestMarshal(const GroupUpdateSpeakerRequest &req, QByteArray &out);
    static bool GroupCompareSpeakerVoiceprintRequestMarshal(const GroupCompareSpeakerVoiceprintRequest &req,
                                                            QByteArray &out);
    // Because the marshals replace out, one QByteArray can be reused across calls without clearing
    // it first.
    static bool LanguageGetLangListRequestMarshal(const LanguageGetLangListRequest &req, QByteArray &out);
    static bool PhraseSelectRequestMarshal(const PhraseSelectRequest &req, QByteArray &out);
    static bool LogGetConfigRequestMarshal(const LogGetConfigRequest &req, QByteArray &out);

    // Account and application replies.
    static bool CommonReplyUnmarshal(const QByteArray &body, CommonReply &out);
    // Logout has no reply type of its own and fills the same CommonReply as CommonReplyUnmarshal.
    // A field added to CommonReply therefore concerns both.
    static bool AccountLogoutReplyUnmarshal(const QByteArray &body, CommonReply &out);
    static bool APPVersionReplyUnmarshal(const QByteArray &body, APPVersionReply &out);
    static bool AccountGetUserChannelInfoReplyUnmarshal(const QByteArray &body, AccountGetUserChannelInfoReply &out);
    static bool AccountLoginReplyUnmarshal(const QByteArray &body, AccountLoginReply &out);
    // Fills an AccountLoginReply, the same record as AccountLoginReplyUnmarshal, so a change to
    // that record affects both login and user-info parsing.
    static bool AccountGetUserInfoReplyUnmarshal(const QByteArray &body, AccountLoginReply &out);
    static bool CommonGetCodeMsgReplyUnmarshal(const QByteArray &body, CommonGetCodeMsgReply &out);
    static bool GroupUserSigSelectReplyUnmarshal(const QByteArray &body, GroupUserSigSelectReply &out);
    static bool LogGetConfigReplyUnmarshal(const QByteArray &body, LogGetConfigReply &out);
    static bool UserIMInfoReplyUnmarshal(const QByteArray &body, UserIMInfoReply &out);
    static bool UserSpeechTokenReplyUnmarshal(const QByteArray &body, UserSpeechTokenReply &out);

    // Language list and phrases.
    static bool LanguageGetLangListReplyUnmarshal(const QByteArray &body, LanguageGetLangListReply &out);
    static bool PhraseSelectReplyUnmarshal(const QByteArray &body, PhraseSelectReply &out);

    // Class replies.
    static bool GroupLeaveGroupReplyUnmarshal(const QByteArray &body, GroupLeaveGroupReply &reply);
    static bool GroupLibraryOptionsUpdateReplyUnmarshal(const QByteArray &body, GroupLibraryOptionsUpdateReply &reply);
    static bool GroupNotifyMeetingSwitchReplyUnmarshal(const QByteArray &body, GroupNotifyMeetingSwitchReply &reply);
    static bool GroupSetOptimizerSwitchReplyUnmarshal(const QByteArray &body, GroupSetOptimizerSwitchReply &reply);
    static bool GroupSetStudentTranLangReplyUnmarshal(const QByteArray &body, GroupSetStudentTranLangReply &reply);
    static bool GroupStatusReportReplyUnmarshal(const QByteArray &body, GroupStatusReportReply &reply);
    static bool GroupUpdateMeetingInfoReplyUnmarshal(const QByteArray &body, GroupUpdateMeetingInfoReply &reply);
    static bool GroupUpdateMeetingSpeakerSwitchReplyUnmarshal(const QByteArray &body,
                                                              GroupUpdateMeetingSpeakerSwitchReply &reply);
    static bool GroupUpdateSpeakerReplyUnmarshal(const QByteArray &body, GroupUpdateSpeakerReply &reply);
    static bool GroupActiveGroupSelectReplyUnmarshal(const QByteArray &body, GroupActiveGroupSelectReply &reply);
    static bool GroupAddGroupReplyUnmarshal(const QByteArray &body, GroupAddGroupReply &reply);
    static bool GroupCompareSpeakerVoiceprintReplyUnmarshal(const QByteArray &body,
                                                            GroupCompareSpeakerVoiceprintReply &reply);
    static bool GroupLibraryOptionsSelectReplyUnmarshal(const QByteArray &body, GroupLibraryOptionsSelectReply &reply);
    static bool GroupStudentTranLangReplyUnmarshal(const QByteArray &body, GroupStudentTranLangReply &reply);
    // Takes an already parsed JSON value rather than raw bytes, and it returns its vector directly
    // with no success flag. Callers cannot tell a failed parse apart from a list that is really
    // empty.
    static QVector<LibraryInfo> parseLibraryItems(const QJsonValue &value);

    // Group message formats.
    static bool GroupSendGroupMessageRequestMarshal(const GroupSendGroupMessageRequest &request, QByteArray &body);
    // Reads the same message format back into a request record, so a message built by the marshal
    // above can be checked by parsing it again.
    static bool GroupSendGroupMessageRequestUnmarshal(const QByteArray &data, GroupSendGroupMessageRequest &request);
    // deleteMode is supplied by the caller and selects how the same bytes are read. The caller
    // must know from context whether the data describes a delete.
    static bool GroupGroupPostEditedDataUnmarshal(bool deleteMode, const QByteArray &data, GroupPostEditedData &out);
    // Returns three separate strings instead of a record, so a caller passes three QString
    // variables and reads them only when the call returns true.
    static bool GroupGroupReportMessageUnmarshal(const QByteArray &data, QString &userId, QString &item,
                                                 QString &value);
    // Although it shares a name stem with GroupUpdateSpeakerRequestMarshal, it takes bytes as
    // input and fills a GroupUpdateSpeakerRequest. Its data flows in the opposite direction to
    // that marshal.
    static bool GroupUpdateSpeakerRequestMarshal2(const QByteArray &data, GroupUpdateSpeakerRequest &out);
    // Serializes a RabbitmqSendRequest into body, following the same bool-and-reference convention
    // as the other group message formats.
    static bool RabbitmqSendRequestMarshal(const RabbitmqSendRequest &message, QByteArray &body);
};
