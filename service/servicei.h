#pragma once

// One call of the meeting service's HTTP API. The main window creates it on the GUI thread with the
// operation code and the parameter bytes from a ServiceD marshal, connects the operation's result signal
// (queued) and starts it on its thread pool; the pool deletes it after run(). The result signal fires
// exactly once with the reply body (empty after a failed POST), except for the codes that send nothing.

#include "apicodes.h"

#include <QByteArray>
#include <QObject>
#include <QRunnable>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QNetworkReply;
class QNetworkRequest;
class ServiceCancel;

class ServiceI : public QObject, public QRunnable
{
    Q_OBJECT
public:
    ServiceI(QString baseUrl, int opCode, const QByteArray &params, QByteArray body);
    ~ServiceI() override;

    void setArg1(const QVariant &value);
    void setArg2(const QVariant &value);
    void setArg3(const QVariant &value);
    void setArg4(const QVariant &value);
    void setArg5(const QVariant &value);
    void setArg6(const QVariant &value);
    void setArg7(const QVariant &value);

    void run() override;

    // The calls' owner may cancel them: a call not started yet then sends nothing and emits nothing; one
    // that waits for its reply aborts the request and finishes as a failed request does.
    void setCancel(std::shared_ptr<ServiceCancel> cancel);

    QByteArray opGet(const QNetworkRequest &request, int timeoutMs);
    QByteArray opPost(const QNetworkRequest &request, QByteArray &body, int timeoutMs);

    // The time-out of one call in ms from api/timeout (seconds): missing, non-numeric or non-positive values
    // give 10 s, and the value is capped at 300 s, so that a bad setting neither fails every call at once
    // nor holds a worker for ever.
    static int timeoutMsFromSetting(int seconds);
    // Tests: replaces the api/timeout reading with a fixed value in ms (0 restores the setting).
    static void setTimeoutOverrideMs(int ms);
    static int currentTimeoutMs();

    // The access token carried by the parameters (form text: the first "access_token" pair, decoded).
    static QString accessTokenFromParams(const QByteArray &params);
    // The raw request-headers text of the log lines, with secrets masked.
    static QString headersText(const QNetworkRequest &request);

    // Operation builders.
    void UserInfo_Logout();
    void UserInfo_GetUserInfo();
    void Group_GetUserSig();
    void Log_GetConfig();
    void UserInfo_GetSpeechToken();
    void User_IMInfo();
    void UserInfo_GetUserChannelInfo();
    void Group_TeacherMonitoringHeartbeat();
    void Group_EndGroup();
    void Group_SendGroupMessage();
    void Group_FindStudentTranLang();
    void Group_Start();
    void Group_Restart();
    void Group_FindActiveGroup();
    void Group_AddGroup();
    void Group_SetStudentTranLang();
    void Group_SetOptimizerSwitch();
    void Group_NotifyMeetingSwitch();
    void Group_StatusReport();
    void Group_LeaveGroup();
    void Group_LibraryOptionsSelect();
    void Group_LibraryOptionsUpdate();
    void Group_UpdateMeetingInfo();
    void Group_UpdateSpeaker();
    void Group_UpdateMeetingSpeakerSwitch();
    void Group_CompareSpeakerVoiceprint();
    void Language_GetLangList();
    void Phrase_SelectPhraseByUserId();
    void Common_GetCodeMsg();
    void Group_FindLangAndSend();
    void App_Version();
    void testPost();

signals:
    void myfinish(int);
    void userInfoLoginFinish(QByteArray body);
    void userInfoLogoutFinish(QByteArray body);
    void userInfoGetUserInfoFinish(QByteArray body);
    void groupGetUserSigFinish(QByteArray body);
    void logGetConfigFinish(QByteArray body);
    void userInfoGetSpeechTokenFinish(QByteArray body);
    void userIMInfoFinish(QByteArray body);
    void userInfoGetUserChannelInfoFinish(QByteArray body);
    void groupTeacherMonitoringHeartbeatFinish(QByteArray body);
    void groupEndGroupFinish(QByteArray body);
    void groupSendGroupMessageFinish(QByteArray body);
    void groupFindStudentTranLangFinish(QByteArray body, qulonglong offset, qulonglong duration, bool recognized,
                                        QString url);
    void groupStartFinish(QByteArray body);
    void groupRestartFinish(QByteArray body);
    // groupId: the class the caller held when it asked (handed back as the third value).
    void groupFindActiveGroupFinish(QByteArray body, qulonglong isFirstRecovery, qulonglong isReloadLastOffset,
                                    QString groupId);
    void groupAddGroupFinish(QByteArray body);
    void groupSetStudentTranLangFinish(QByteArray body);
    void groupSetOptimizerSwitchFinish(QByteArray body);
    void groupNotifyMeetingSwitchFinish(QByteArray body);
    void groupStatusReportFinish(QByteArray body);
    void groupLeaveGroupFinish(QByteArray body);
    void groupLibraryOptionsSelectFinish(QByteArray body);
    void groupLibraryOptionsUpdateFinish(QByteArray body);
    void groupUpdateMeetingInfoFinish(QByteArray body);
    void groupUpdateSpeakerFinish(QByteArray body);
    void groupUpdateMeetingSpeakerSwitchFinish(QByteArray body);
    void groupCompareSpeakerVoiceprintFinish(QByteArray body, qulonglong offset, qulonglong duration, QString groupId,
                                             QString text, QString lang, QString speakerId, QString speakerName);
    void languageGetLangListFinish(QByteArray body, qlonglong reload);
    void phraseSelectPhraseByUserIdFinish(QByteArray body);
    void commonGetCodeMsgFinish(QByteArray body);
    void appVersionFinish(QByteArray body);
    void MTTextFinish(QByteArray, qulonglong, qulonglong, QString, QString, QString);
    void MTTextCompletionFinish(QByteArray, qulonglong, qulonglong, QString, QString);
    void rabbitmqSendFinish(QByteArray);
    void userSpeechTokenFinish(QByteArray);

public slots:
    void slot_timeout();

private:
    enum class Form { Get, GetWithoutQuery, FormPost, JsonPost };
    QNetworkRequest buildRequest(Form form) const;
    QByteArray send(Form form, int slowThresholdMs = 0, const char *shortName = nullptr);
    // The reply was aborted because the calls were cancelled.
    bool cancelledNow(QNetworkReply *reply) const;

    QString m_url;
    QString m_baseUrl;
    QByteArray m_params;
    QByteArray m_body;
    int m_opCode = 0;
    QVariant m_arg1;
    QVariant m_arg2;
    QVariant m_arg3;
    QVariant m_arg4;
    QVariant m_arg5;
    QVariant m_arg6;
    QVariant m_arg7;
    // Operation 21001: the place of this recognition in its class's post lane.
    QString m_laneGroupId;
    quint64 m_laneTicket = 0;
    bool m_laneSubmitted = false;
    std::shared_ptr<ServiceCancel> m_cancel;
};
