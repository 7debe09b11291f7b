/*
 * Every field is text as the wire takes it, except the library id list, the detect-language ids
 * and the voice bytes. A marshal maps each field to its snake_case key, percent-encodes it and,
 * for most operations, appends a timeStamp, nonce and sign. A few fields bypass the empty rule:
 * the heartbeat's group id, each library id, and an audio channel of "none".
 */
#pragma once

// The request records: the main window fills one per call and hands it to the operation's marshal in
// ServiceD, which writes the parameter bytes. An empty field is left out of the parameters.

#include <QByteArray>
#include <QString>
#include <QVector>

struct APPVersionRequest
{
    QString accessToken;
    QString platform;
    QString version;
    QString ignoreVersion;
};

struct AccountLoginRequest
{
    QString username;
    QString password;
    QString type;
    QString localMac;
    QString localIp;
};

struct CommonRequest
{
    QString accessToken;
};

// Marshalled without the timeStamp, nonce and sign suffix.
struct AccountGetUserInfoRequest
{
    QString userId;
    QString accessToken;
};

struct GroupActiveGroupSelectRequest
{
    QString userId;
    QString accessToken;
};

struct GroupAddGroupRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
};

struct GroupEndGroupRequest
{
    QString accessToken;
    QString confirmWord;
    QString confirmAudio;
    QString email;
    QString fileType;
    QString groupId;
    QString tarLang;
    QString userId;
    QString exportSpeaker;
};

// group_id is sent even when empty, and a fixed type=teacher follows the other fields.
struct GroupTeacherMonitoringHeartbeatRequest
{
    QString accessToken;
    QString groupId;
    QString userId;
    QString appVersion;
    QString localMac;
    QString localIp;
};

struct GroupLeaveGroupRequest
{
    QString accessToken;
    QString groupId;
};

struct GroupLibraryOptionsSelectRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
};

struct GroupLibraryOptionsUpdateRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
    // Each id goes out as its own library_ids[] pair, in order, empty ones included.
    QVector<QString> libraryIds;
};

struct GroupNotifyMeetingSwitchRequest
{
    QString accessToken;
    QString userId;
    QString groupId;
    QString meetingSwitch;
};

struct GroupSetOptimizerSwitchRequest
{
    QString accessToken;
    QString userId;
    QString groupId;
    QString optimizerSwitch;
};

struct GroupSetStudentTranLangRequest
{
    QString accessToken;
    QString groupId;
    QString groupMemberId;
    QString tarLang;
};

struct GroupStatusReportRequest
{
    QString accessToken;
    QString userId;
    QString groupId;
    QString srtSwitch;
    QString meetingSwitch;
    QString optimizerSwitch;
    // Joined with commas, e.g. {1, 3} as "1,3"; an empty vector leaves detect_lang out.
    QVector<int> detectLang;
};

struct GroupStudentTranLangRequest
{
    QString accessToken;
    QString groupId;
};

struct GroupUpdateMeetingInfoRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
    QString detectLang;
    QString audioType;
    // "none" is sent as an empty audio_channel, while an empty text leaves the key out.
    QString audioChannel;
};

struct GroupUpdateMeetingSpeakerSwitchRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
    QString speakerSwitch;
};

// Sent as compact JSON rather than a form: voice as base64 text, the sign fields as string
// members.
struct GroupCompareSpeakerVoiceprintRequest
{
    QString userId;
    QString accessToken;
    QString groupId;
    QString srcOffset;
    QString offset;
    QString srcDuration;
    QString duration;
    QString text;
    QString srcLanguage;
    QByteArray voice;
};

struct LanguageGetLangListRequest
{
    QString accessToken;
    QString userId;
    QString lang;
};

struct PhraseSelectRequest
{
    QString userId;
    QString srcLang;
    QString accessToken;
};

// No fields; its parameters are the sign suffix alone.
struct LogGetConfigRequest
{
};
