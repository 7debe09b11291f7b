#pragma once

// The main window's meeting-service calls, one builder per operation: each marshals its parameters from
// the window's current state, writes its log line (secrets masked), names the values handed back with the
// reply and the reply slot, and hands the call to the request sink. Widget-free; GUI thread.

#include "groupmessagerecords.h"
#include "requestrecords.h"
#include "requestsink.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class QObject;

// The window's state that requests draw on, copied at the moment of the call.
struct RequestContext
{
    QString accessToken;   // m_userInfo.accessToken
    QString userId;        // m_userInfo.id
    QString groupId;       // m_groupID, empty outside a class
    QString groupMemberId; // m_groupMemberId
    QString localMac;      // m_localMac
    QString localIp;       // m_localIP
    int srcLangId = 0;     // m_srcLangId
    int tarLangId = 0;     // m_tarLangId
    quint64 lastOffsetWhenLeave = 0;
};

class MeetingRequests
{
public:
    // replies go to slots of receiver; calls go to sink (not owned; may be replaced later).
    MeetingRequests(QObject *receiver, RequestSink *sink);

    void setSink(RequestSink *sink) { m_sink = sink; }
    RequestSink *sink() const { return m_sink; }

    // Account and application.
    void login(const QString &username, const QString &password, const RequestContext &ctx);
    void logout(const RequestContext &ctx);
    void getUserInfo(const RequestContext &ctx);
    void getUserChannelInfo(const RequestContext &ctx);
    void getUserSig(const RequestContext &ctx);
    void getUserSpeechToken(const RequestContext &ctx);
    void getIMInfo(const RequestContext &ctx);
    void getLogConfig();
    // version is app/version; notRemindAgainFlags only goes into the log line.
    void appVersion(const RequestContext &ctx, const QString &version, const QVector<QString> &notRemindAgainFlags);
    // lang is "zh" or "en"; reload is handed back (0 at log-in, 1 at class start).
    void getLanguageList(const RequestContext &ctx, const QString &lang, bool reload);

    // Class.
    void heartbeat(const RequestContext &ctx, const QString &appVersion);
    // Hands back the two flags and the class held at the time of asking (ctx.groupId): a reply must not end
    // a class that started after it was asked.
    void findActiveGroup(const RequestContext &ctx, bool isFirstRecovery, bool isReloadLastOffset);
    void addGroup(const RequestContext &ctx);
    // Sends nothing (critical log) without a member id; returns whether it sent.
    bool setStudentTranToLang(const RequestContext &ctx, const QVector<int> &ids);
    void findStudentTranLang(const RequestContext &ctx, quint64 offset, quint64 duration);
    // One recognition on its way to the class: the audience's languages are asked for (their reply reaches
    // slot_group_findStudentTranLang_finish with the sentence's offset and duration), then the sentence is
    // posted with the translations the audience chose. The class's source and target (ctx) are never
    // filtered out. The service client's post lane keeps the posts in the order of these calls.
    void findLangAndSend(const RequestContext &ctx, const GroupSendGroupMessageRequest &sentence);
    void groupStatusReport(const RequestContext &ctx, int meetingSwitch, int optimizerSwitch, int srtSwitch,
                           const QVector<int> &fromLanguages);
    void groupUpdateMeetingInfo(const RequestContext &ctx, const QString &detectLangs, const QString &audioType,
                                const QString &audioChannel);
    void groupUpdateMeetingSpeakerSwitch(const RequestContext &ctx, bool meetingSwitch);
    void leaveGroup(const RequestContext &ctx);
    // The end-group record is filled by the caller (access token, user and group ids included); notSaveFile
    // picks the log prefix.
    void endGroup(const GroupEndGroupRequest &req, bool notSaveFile);
    void libraryOptionsSelect(const RequestContext &ctx);
    void libraryOptionsUpdate(const RequestContext &ctx, const QVector<QString> &selectedLibraries);
    void phraseSelectByUserId(const RequestContext &ctx);
    void updateSpeaker(const RequestContext &ctx, quint64 offset, quint64 duration, const QString &text,
                       const QString &speakerId, const QString &speakerName);
    // The PCM goes in Base64 inside the JSON body; saving it as a WAV file is the caller's.
    void compareSpeakerVoiceprint(const RequestContext &ctx, quint64 offset, quint64 duration, const QString &text,
                                  const QString &lang, const QString &speakerId, const QString &speakerName,
                                  const QByteArray &pcmAudio);

    // One second in 100-ns ticks: a compared utterance's duration is sent one second shorter.
    static constexpr quint64 kVoiceprintDurationCut = 10000000ULL;

private:
    enum class Level { Debug, Info };
    void dispatch(int op, const QByteArray &params, const QString &logLine, Level level, const char *finishSignal,
                  const char *replySlot, const QVariantList &args = QVariantList());

    QObject *m_receiver = nullptr;
    RequestSink *m_sink = nullptr;
};
