/*
 * Records that ServiceD's reply parsers fill from a reply body's JSON, one per operation, each
 * starting with the envelope that the shared reader fills before the parser reads the operation's
 * own fields. A key that is missing or has an unexpected type mostly leaves a field as it was, so
 * only APPVersionReply, which its parser clears first, is sure to drop the values of an earlier
 * reply. Field names follow the record, not the wire: groupId may come from "id" and srcLang from
 * "slang".
 */
#pragma once

// The reply records. Every record starts with the envelope; ok is true only for a numeric "code" of 200.
// A new record holds false, 0 and empty texts and lists.

#include "languageitemdata.h"
#include "libraryinfo.h"

#include <QString>
#include <QVector>

// The envelope every reply starts with.
struct ReplyEnvelope
{
    // Set only from a numeric "code", rounded first: 200.4 gives code 200 and ok true, while the
    // string "200" leaves both as they were.
    bool ok = false;
    int code = 0;
    QString msg;
};

struct ReplyEnvelopeWithTotal : ReplyEnvelope
{
    int total = 0;
};

struct CommonReply : ReplyEnvelopeWithTotal {};

struct APPVersionReply : ReplyEnvelope
{
    // True only for a JSON boolean true; the string "true" gives false.
    bool isForce = false;
    bool isLatest = false;
    QString version;
    QString packageUrl;
    QString changeLog;
    QString changeLogEn;
    // A decimal string or a whole number; "10MB", 10.5 or a missing key give 0.
    int packageSize = 0;
    QString pubdate;
    bool isNotice = false;
    QString noticeVersion;
    QString noticeTime;
    QString noticeTextZh;
    QString noticeTextEn;
};

struct AccountGetUserChannelInfoReply : ReplyEnvelopeWithTotal
{
    QString isDefault;
    QString showZembrinLogo;
};

struct AccountLoginReply : ReplyEnvelopeWithTotal
{
    QString id;
    QString accessToken;
    QString name;
    QString password;
    QString role;
    QString roleType;
    QString schoolId;
    int state = 0;
    QString username;
    // 599 when the key is absent; a string that is not whole decimal gives 0.
    int remainingDuration = 0;
    QString validTime;
    QString currentServerTime;
    // Read only from a decimal string; 0 when absent, unchanged when the reply sends a number.
    int translationSwitch = 0;
    QString backendUrl;
    int speakerSwitch = 0;
};

struct CodeMsgItem
{
    QString code;
    QString lan;
    QString msg;
};

struct CommonGetCodeMsgReply : ReplyEnvelopeWithTotal
{
    QVector<CodeMsgItem> data;
};

struct GroupUserSigSelectReply : ReplyEnvelope
{
    QString sign;
};

struct LogGetConfigReply : ReplyEnvelopeWithTotal
{
    QString userId;
    QString region;
    // "internet" when data is an object without a string networkMode.
    QString networkMode;
    QString identify;
};

struct UserIMInfoReply : ReplyEnvelopeWithTotal
{
    // A numeric appId, rounded and clamped to ±9e18, as decimal text; a string appId is ignored.
    QString appId;
};

struct UserSpeechTokenReply : ReplyEnvelopeWithTotal
{
    QString token;
    QString region;
};

struct LanguageGetLangListReply : ReplyEnvelopeWithTotal
{
    QVector<LanguageItemData> languageCode;
    QVector<LanguageItemData> srcLanguage;
    QVector<LanguageItemData> tarLanguage;
};

struct PhraseItem
{
    QString createTime;
    QString phrase;
    QString srcLang;
    QString username;
};

struct PhraseSelectReply : ReplyEnvelopeWithTotal
{
    QVector<PhraseItem> list;
};

// Class replies that carry only the envelope.
using GroupEnvelopeWithTotal = ReplyEnvelopeWithTotal;
using GroupEnvelope = ReplyEnvelope;
struct GroupLeaveGroupReply : GroupEnvelopeWithTotal {};
struct GroupLibraryOptionsUpdateReply : GroupEnvelopeWithTotal {};
struct GroupNotifyMeetingSwitchReply : GroupEnvelopeWithTotal {};
struct GroupSetOptimizerSwitchReply : GroupEnvelopeWithTotal {};
struct GroupSetStudentTranLangReply : GroupEnvelopeWithTotal {};
struct GroupStatusReportReply : GroupEnvelopeWithTotal {};
struct GroupUpdateMeetingInfoReply : GroupEnvelope {};
struct GroupUpdateMeetingSpeakerSwitchReply : GroupEnvelope {};
struct GroupUpdateSpeakerReply : GroupEnvelope {};

struct GroupActiveGroupSelectReply : ReplyEnvelopeWithTotal
{
    QString createTime;
    QString startTime;
    QString groupId;
    QString srcLang;
    QString secondSrcLang;
    QString username;
    QString status;
    QString industryId;
    QString industryName;
    int optimizerSwitch = 0;
    QString detectLang;
    QString audioType;
    QString audioChannel;
    // A number truncated toward zero, or a whole decimal string; "12.5" gives 0.
    qint64 lastOffset = 0;
};

struct GroupAddGroupReply : ReplyEnvelope
{
    QString groupId;
    QString srcLang;
    QString groupMemberId;
};

struct SpeakerVoiceprintMatch
{
    QString speakerId;
    QString speakerName;
    QString speakerVoiceprintId;
    float speakerSimilarity = 0.0f;
};

struct GroupCompareSpeakerVoiceprintReply : ReplyEnvelope
{
    QVector<SpeakerVoiceprintMatch> list;
};

struct GroupLibraryOptionsSelectReply : ReplyEnvelopeWithTotal
{
    // Filled from availableLibraryConfig; bSelected is then set on the entries whose libraryId
    // selectedLibraryConfig lists.
    QVector<LibraryInfo> hotWordLibraries;
    QVector<LibraryInfo> sensitiveLibraries;
    QVector<LibraryInfo> termLibraries;
    QVector<LibraryInfo> optimizeLibraries;
};

struct GroupStudentTranLangReply : ReplyEnvelopeWithTotal
{
    QVector<QString> data;
};
