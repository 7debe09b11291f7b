#pragma once

// The reply records. Every record starts with ok and code; ok is true only for a numeric "code" of 200.
// A new record holds false, 0 and empty texts and lists.

#include "languageitemdata.h"
#include "libraryinfo.h"

#include <QString>
#include <QVector>

struct CommonReply
{
    bool ok = false;
    int code = 0;
    int total = 0;
    QString msg;
};

struct APPVersionReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    bool isForce = false;
    bool isLatest = false;
    QString version;
    QString packageUrl;
    QString changeLog;
    QString changeLogEn;
    int packageSize = 0;
    QString pubdate;
    bool isNotice = false;
    QString noticeVersion;
    QString noticeTime;
    QString noticeTextZh;
    QString noticeTextEn;
};

struct AccountGetUserChannelInfoReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QString isDefault;
    QString showZembrinLogo;
};

struct AccountLoginReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QString id;
    QString accessToken;
    QString name;
    QString password;
    QString role;
    QString roleType;
    QString schoolId;
    int state = 0;
    QString username;
    int remainingDuration = 0;
    QString validTime;
    QString currentServerTime;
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

struct CommonGetCodeMsgReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QVector<CodeMsgItem> data;
};

struct GroupUserSigSelectReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    QString sign;
};

struct LogGetConfigReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QString userId;
    QString region;
    QString networkMode;
    QString identify;
};

struct UserIMInfoReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QString appId;
};

struct UserSpeechTokenReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QString token;
    QString region;
};

struct LanguageGetLangListReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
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

struct PhraseSelectReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QVector<PhraseItem> list;
};

// Class replies that carry only the envelope.
struct GroupEnvelopeWithTotal
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
};
struct GroupEnvelope
{
    bool ok = false;
    int code = 0;
    QString msg;
};
struct GroupLeaveGroupReply : GroupEnvelopeWithTotal {};
struct GroupLibraryOptionsUpdateReply : GroupEnvelopeWithTotal {};
struct GroupNotifyMeetingSwitchReply : GroupEnvelopeWithTotal {};
struct GroupSetOptimizerSwitchReply : GroupEnvelopeWithTotal {};
struct GroupSetStudentTranLangReply : GroupEnvelopeWithTotal {};
struct GroupStatusReportReply : GroupEnvelopeWithTotal {};
struct GroupUpdateMeetingInfoReply : GroupEnvelope {};
struct GroupUpdateMeetingSpeakerSwitchReply : GroupEnvelope {};
struct GroupUpdateSpeakerReply : GroupEnvelope {};

struct GroupActiveGroupSelectReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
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
    qint64 lastOffset = 0;
};

struct GroupAddGroupReply
{
    bool ok = false;
    int code = 0;
    QString msg;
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

struct GroupCompareSpeakerVoiceprintReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    QVector<SpeakerVoiceprintMatch> list;
};

struct GroupLibraryOptionsSelectReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QVector<LibraryInfo> hotWordLibraries;
    QVector<LibraryInfo> sensitiveLibraries;
    QVector<LibraryInfo> termLibraries;
    QVector<LibraryInfo> optimizeLibraries;
};

struct GroupStudentTranLangReply
{
    bool ok = false;
    int code = 0;
    QString msg;
    int total = 0;
    QVector<QString> data;
};
