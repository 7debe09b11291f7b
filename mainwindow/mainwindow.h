#pragma once

#include "device_audios.h"
#include "classendguard.h"
#include "classstartrecord.h"
#include "classstate.h"
#include "groupmessageactions.h"
#include "groupmessagerecords.h"
#include "languageitemdata.h"
#include "libraryinfo.h"
#include "meetinglinks.h"
#include "meetingrequests.h"
#include "querytimers.h"
#include "runtimestatus.h"
#include "statusreportqueue.h"
#include "ownedobject.h"
#include "replyrecords.h"
#include "sendgroupmessagetype.h"
#include "speakerrequests.h"
#include "speechsessionhost.h"
#include "speechsessionstate.h"
#include "transcriptcontext.h"
#include "sentencekey.h"
#include "transsentenceitem.h"
#include "userinfo.h"
#include "voiceprintcomparerecord.h"

#include <QElapsedTimer>
#include <QMap>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <list>
#include <memory>

class AccurateTransInfoDialog;
class AppDownloadDialog;
class AppUpgradeDialog;
class AudioInputChoise;
class ConfirmDialog;
class DeskSettingDialog;
class DeskShow2;
class DeskShow2Full;
class DetectLangsDialog;
class DynamicTextEdit2;
class IMProcessor;
class JsFunc;
class LogAgentCheck;
class LanguageChoise2;
class MediaBase;
class MeetingCodeDialog;
class MeetingSettingDialog;
class MyLangCode;
class QDialog;
class QLineEdit;
class QThreadPool;
class QTimer;
class QuitGroupChoise;
class QuotaPromptDialog;
class GroupMessageRouter;
class SentenceStore;
class SpeakerAttribution;
class CaptureFactory;
class RecognitionRoad;
class SpeechDriver;
class SpeechDriverFactory;
class SpeechSession;
class TranscriptMerger;
class LiveTextBoxes;
class SpeechDriverObject;
class SubtitleFeed;
struct GroupSpeechDiarizationData;
class ToastInfoDialog;
class UserInfoDialog;
class WebBrowser;
class QWebChannel;

namespace Ui {
class MainWindow;
}

// The client's one main window and the owner of everything else: the form with its three pages (log-in,
// meeting page, class view), the thread pool of the service requests and the speech driver, the language
// table, the windows it opens, the class (one ClassState value) and the account state that the other
// windows read; the speech session holds its own run state. It is a switchboard: the logic of the stores,
// requests and rules lives in widget-free classes that it wires. Its code is split by feature over
// mainwindow_*.cpp, and this declaration in one section per file (its functions, slots and state); the
// objects it owns close it, in the order they are made.
//
// For the sentence model it is the class (languages, switches, speech state); the merge writes to the
// transcript list, the live text boxes' adapter and the subtitle feed, which the window makes and wires
// (mainwindow_sentences.cpp). For the speech
// session and the recognition road it is the host: the class they read and the window they act on
// (mainwindow_speech.cpp, mainwindow_recognition.cpp). For the group's messages it is the class they read
// and the window they act on (mainwindow_groupmessages.cpp), and it sends speaker attribution's requests
// (mainwindow_speakers.cpp).
class MainWindow : public QMainWindow,
                   public TranscriptContext,
                   public SpeechSessionHost,
                   public GroupMessageActions,
                   public SpeakerRequests
{
    Q_OBJECT
    // Tests reach what only the window holds (owned windows, the page's and the frame's state).
    friend struct MainWindowTestAccess;

    // ---- signals: to the speech driver and the subtitle windows (emitted from the sections below)
signals:
    void s_speechRunCmd(int cmd);
    void s_setDeskCleanContent(int type);
    void s_setDeskCleanContentFull(int type);
    void s_setDeskPauseInput(int pause);
    void s_setDeskPauseInputFull(int pause);
    void s_disFullscreen();
    void s_setDeskShowAudioInputSelectChanged(QString deviceId, bool outputDeviceChecked);

    // ---- mainwindow.cpp: construction, reset and teardown; the log configuration asked at start
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
    void initMainWindow();
    void initToolButtonStyles();
    void cleanupMediaRecorderFiles();
private:
    QElapsedTimer m_constructionTimer;
    QString m_localMac;
    QString m_localIP;

    // ---- mainwindow_login.cpp: the log-in tab and its request
private slots:
    // Log-in tab.
    void on_lineEditT1User_textChanged(const QString &text);
    void on_lineEditT1Passwd_textChanged(const QString &text);
    void lineEditT1PasswdIconClicked();
    void on_radioButtonT1CN_toggled(bool checked);
    void on_radioButtonT1EN_toggled(bool checked);
    void on_pushButtonT1Enter_clicked();
    void slot_userInfo_login_finish(QByteArray body);
private:
    void switchInterfaceLanguage(int languageType);

    // ---- mainwindow_account.cpp: the account: its replies (accepted only while signed in), the time left, the
    // log-out
public:
    void resetUserInfo();
    // Signs the user out on the client side: timers stopped, speech told to exit, log-out sent while signed
    // in, the account reset, then the window reset after a short grace period.
    void appClose();
public slots:
    void processUserInfo();
    void slot_logout(int x, int y, int w, int h);
    void slot_loginTimeout(bool ok);
private slots:
    void slot_userInfo_getUserInfo_finish(QByteArray body);
    void slot_userInfo_getUserChannelInfo_finish(QByteArray body);
    void slot_userSpeechToken_finish(QByteArray body);
    void slot_imInfo_finish(QByteArray body);
private:
    // Account replies act only while an account is signed in: one that arrives after the log-out (or
    // during appClose's grace period) is logged and dropped.
    bool acceptAccountReply(const char *slot) const;

    UserInfo m_userInfo;

    // ---- mainwindow_userinfo.cpp: the account card: the signed-in record and the class id, when it exists
public:
    void passUserInfoToUserInfoDialog();
public slots:
    void slot_showNewVersion();
private slots:
    void on_pushButtonUserInfo_clicked();
    void on_pushButtonUserInfoArrow_clicked();

    // ---- mainwindow_settings.cpp: the per-user store: account, notices not to repeat, recently used languages,
    // speaker options
public:
    QString loadLoginAccount();
    bool loadFirstShowAccurateTransFlag();
    void saveLoginAccount();
    void loadNotRemindAgainFlag();
    void saveNotRemindAgainFlag();
    QString getMaxNotRemindAgainVersion() const;
    void loadRecentlyUsedLangs(bool checkTable);
    void addRecentlyUsedLang(int langId);
    void saveRecentlyUsedLangs();
    void loadSpeakerStatusFlag(const QString &groupId, bool &isShowSpeaker, bool &isAlreadyUpdateMeetingSpeakerSwitch);
    void saveSpeakerStatusFlag(QString groupId, bool isShowSpeaker, bool isAlreadyUpdateMeetingSpeakerSwitch);
private:
    QVector<int> m_recentlyUsedLangs;
    QVector<int> m_webRecentlyUsedLangs;
    QVector<QString> m_notRemindAgainFlags;

    // ---- mainwindow_web.cpp: the meeting page: its view, bridge and channel, its loads and the test bar
public:
    // Builds the page's view, bridge and channel and starts the preload; once, from the constructor.
    void initWebPage();
    // The address the meeting page shows; empty without a web view.
    QString currentPageUrl() const;
public slots:
    // The meeting page.
    void do_loadWeb(bool force = false, bool isReservation = false);
    void slot_web_class_waitLoad(int pro);
    void slot_webrun();
private slots:
    // The main page's loads.
    void slot_webPageLoadFinished(bool ok);
    // The test bar of the web page.
    void on_pushButtonT2Test_clicked();
private:
    bool m_bWebPreLoaded = false;
    bool m_bWebLoaded = false;

    // ---- mainwindow_requests.cpp: meeting-service requests: one builder per operation over one sink; replies only
    // logged
public:
    // Where the calls go; nullptr restores the service's own sink (a ServiceI per call on the pool).
    void setRequestSink(RequestSink *sink);
    MeetingRequests &requests();
    // The window's state that requests draw on, as it is now.
    RequestContext requestContext() const override;
    void queryGroupFindStudentTranLang(quint64 offset, quint64 duration);
public slots:
    // Meeting-service requests.
    void do_getUserChannelInfo();
    void do_APPVersion();
    void do_getLanguageList(bool reload);
    void do_getUserSpeechToken();
    void do_getIMInfo();
    void do_GroupFindActiveGroupQuery(bool isFirstRecovery, bool isReloadLastOffset);
    void do_setStudentTranToLang(QVector<int> ids);
    void do_GroupLibraryOptionsSelect() override;
    void do_groupUpdateMeetingInfo(QString detectLangs, QString audioType, QString audioChannel);
    void do_groupUpdateMeetingSpeakerSwitch(bool meetingSwitch);
    void do_getUserSig();
    void do_addGroup();
    void do_phrase_selectByUserId() override;
    void do_GroupLibraryOptionsUpdate(QVector<QString> selectedLibraries);
private slots:
    // Requests of the construction.
    void do_getLogConfig();
    void slot_userInfo_logout_finish(QByteArray body);
    // Replies that are only logged.
    void slot_group_setStudentTranLang_finish(QByteArray body);
    void slot_group_statusReport_finish(QByteArray body);
    void slot_groupUpdateMeetingInfo_finish(QByteArray body);
    void slot_groupUpdateMeetingSpeakerSwitch_finish(QByteArray body);

    // ---- mainwindow_logagent.cpp: the log-collection agent: the check of the log configuration's reply
public:
    bool checkReinstallLoongCollector();
    bool isLoongCollectorDaemonRunning();
    void reinstallLoongCollector();
    // Made on first use with the agent's folder and the program's folder.
    LogAgentCheck &logAgentCheck();
private slots:
    void slot_log_getConfig_finish(QByteArray body);

    // ---- mainwindow_upgrade.cpp: version check and upgrade: the reply, the two dialogs and their answers
public:
    // The upgrade dialog (true) or the notice dialog (false) over the dimming layer; not on the log-in page,
    // not again while it is up.
    void showAppUpgradeDialog(bool isUpgradeMode);
public slots:
    // The upgrade and download dialogs' answers.
    void slot_appUpgradeDownload(bool notRemindAgain);
    void slot_appUpgradeCancel(bool notRemindAgain);
    void slot_appUpgradeOnlyCancel();
    void slot_appDownloadSuccess(bool ok);
    void slot_appDownloadCancel(bool ok);
private slots:
    // The version reply and the title bar's notice button.
    void slot_APPVersion_finish(QByteArray body);
    void on_pushButtonUpgradeNotice_clicked();
private:
    // The upgrade answers' tick applied to the not-remind-again list (saved when it changed); the dimming
    // layer hidden when it is up.
    void updateNotRemindAgain(bool notRemindAgain);
    void hideTransparentOverlay();

    bool m_bUpgradeChecked = false;

    // ---- mainwindow_langlist.cpp: the language list and the language choices
public slots:
    // Language choices.
    void slot_langch2result(int langid, QString text);
    void slot_langch3result(QString langids) override;
private slots:
    // Language list.
    void slot_language_getlist_finish(QByteArray body, qint64 reloadFlag);
private:
    // A class-start reload of the language list: the class's languages that the service no longer offers
    // leave the speech driver, the subtitles and the third column.
    void applyClassLanguageList();
    // Speech code -> language id of m_class.currentFromLanguages, for the speech driver.
    QMap<QString, int> detectLanguageMap() const;
    // Hands the detect languages to a running speech driver (update command).
    void applyFromLanguagesToSpeech();

    QVector<LanguageItemData> m_langList;

    // ---- mainwindow_activegroup.cpp: the active class after a log-in: first recovery, resume, a class the service
    // no longer has
private slots:
    // The active class after a log-in.
    // groupIdAtRequest: the class held when the query was asked.
    void slot_group_findActiveGroup_finish(QByteArray body, quint64 isFirstRecovery, quint64 isReloadLastOffset,
                                           QString groupIdAtRequest);

    // ---- mainwindow_timers.cpp: the heartbeat and the periodic queries
public:
    // The four query timers of the first active-class reply after a log-in.
    void startQueryTimers();
private slots:
    // Heartbeat and periodic queries.
    void slot_group_heartbeat_finish(QByteArray body);
    void slot_10sQuery();
    void slot_1sQuery();
    void slot_5sQuery();
    void slot_timer5minQuery();
    // The heartbeat.
    void slot_timerHearbeat();

    // ---- mainwindow_class.cpp: class start and resume: the class value built from the start record; the add-group
    // reply
public:
    // The class's source and target names in the class view, in the interface language.
    void applyClassLanguageLabels();
public slots:
    // Class start and resume.
    void slot_webClassStart(const ClassStartRecord &record);
    void slot_webClassStartContinue();
private slots:
    void slot_group_addGroup_finish(QByteArray body);
private:
    bool m_bFirstShowAccurateTrans = false;
    ClassState m_class; // what the class is; "no class" when default

    // ---- mainwindow_im.cpp: messaging in the class
public slots:
    // The messaging wrapper's signature expired or was refused: a fresh one is fetched for it.
    void slot_im_userSigRequired(QString userId, QString groupId);
    // The account signed in on another device: the user is told.
    void slot_im_kickedOffline(QString userId, QString groupId);
private slots:
    void slot_Group_GetUserSig_finish(QByteArray data);
private:
    // The class's messaging wrapper out of its group, logged out, shut down and deleted.
    void shutDownMessaging();

    bool m_bKickedNoticeShown = false;   // the "signed in elsewhere" notice is open

    // ---- mainwindow_runtimestatus.cpp: runtime status, meeting switches and word libraries: each report goes when
    // the rules say it changed, one at a time, in order
public:
    void updateMeetingSwitchRuntimeStatus(int meetingSwitch) override;
    void updateMeetingSwitchAndSrtSwitchRuntimeStatus(int switchFlag) override;
    void updateSrtSwitchRuntimeStatus(int srtSwitch);
    void updateOptimizerSwitchRuntimeStatus(int optimizerSwitch);
    void updateFromLanguagesRuntimeStatus(const QVector<int> &fromLanguages);
    void updateMeetingDetectLang(const QString &detectLangs);
    void updateMeetingAudioTypeAndChannel(const QString &audioType, const QString &audioChannel) override;
    void updateMeetingSpeakerSwitchRuntimeStatus(bool meetingSpeakerSwitch);
public slots:
    void do_groupStatusReport(int meetingSwitch, int optimizerSwitch, int srtSwitch, QVector<int> fromLanguages);
    // The word libraries: the meeting settings dialog's new choice.
    void slot_libraryConfigChanged(QString hotWordsLibraryItems, QString sensitiveWordsLibraryItems,
                                   QString termLibraryItems, QString originalTextOptLibraryItems);
private slots:
    void slot_GroupLibraryOptionsSelect_finish(QByteArray body);
    void slot_GroupLibraryOptionsUpdate_finish(QByteArray body);
private:
    // Sends the runtime status as it is now.
    void reportRuntimeStatus();
    StatusReportQueue &statusReportQueue();

    QVector<LibraryInfo> m_termLibraries;
    QVector<LibraryInfo> m_hotWordLibraries;
    QVector<LibraryInfo> m_optimizeLibraries;
    QVector<LibraryInfo> m_sensitiveLibraries;
    RuntimeStatus m_runtimeStatus;

    // ---- mainwindow_librarysettings.cpp: the class's word libraries
private slots:
    // The class's word libraries.
    void on_toolButtonT3B8_clicked();

    // ---- mainwindow_classend.cpp: class end and leave: one at a time, the log-out that waits for it, the teardown
public:
    // Sends the end request of a type (1 nothing kept, 2 with the save dialog's choices). The account's time
    // running out and the service no longer having the class call it with type 1: such an end waits while
    // another end or leave is under way.
    void classFinishPre(int type, int confirmWord, int fileType, int meetingRecord, const QString &email,
                        int exportSpeaker);
    // Reports speech off, then sends the leave request (after the reports before it).
    void classLeaveGroup();
    // Tears the class down on this side: speech, messaging, capture, views, class state, the page.
    void classFinish(bool isEndGroup);
    // The end confirmation, then the save dialog; refused while an end or leave is under way.
    void showClassFinishDialog();
public slots:
    // Class end and leave.
    void slot_showQuitGroupChoise(int index, QString name);
    void slot_hideQuitGroupChoise();
    void slot_class_finish_result(int ret, bool logoutFlag);
    void slot_classsave_finish_result(int ret, int confirmWord, int type, int meetingRecord, QString email,
                                      int export_speaker, bool logoutFlag);
    void slot_forcedQuit(bool ok);
protected:
    // During a class the leave-or-end chooser opens and the window stays.
    void closeEvent(QCloseEvent *event) override;
private slots:
    // Class end and leave replies, the leave-or-end button.
    void slot_group_endGroup_finish(QByteArray body);
    void slot_group_leaveGroup_finish(QByteArray body);
    void on_pushButtonT3B8_clicked();
private:
    // The meeting switch as the pause of the subtitles says (with the subtitle switch when they follow
    // speech); one reply of either request; the failure notice; the end or leave given up with the class
    // still held (an automatic end that waited runs then).
    void reportMeetingSwitch(int value);
    void handleClassEndReply(const QByteArray &body, bool isEndGroup);
    void showClassEndFailure(bool isEndGroup);
    void classEndAbandoned(const char *why);

    ClassEndGuard m_classEnd; // one end or leave at a time, with the log-out that waits for it
    RuntimeStatus m_statusBeforeLeave; // the switches a failed leave puts back

    // ---- mainwindow_share.cpp: sharing the class: the two links and the invitation, as the class and the account
    // are now
public:
    MeetingLinks meetingLinks() const;
private slots:
    void on_toolButtonT3B5_clicked();

    // ---- mainwindow_speech.cpp: the speech session: the window as its host; the start and pause buttons, the
    // clear button
public:
    // A "MEETING_SWITCH" value from the class: 1 starts or resumes speech unless it runs, 0 pauses it
    // while it runs.
    void applyMeetingSwitch(int value) override;
    // Tests and benchmarks: where speech drivers and capture back ends come from (nullptr restores the
    // real ones, SpeechTrans on the pool and MediaWas or Media).
    void setSpeechFactories(SpeechDriverFactory *drivers, CaptureFactory *captures);
    SpeechSession &speechSession() { return *m_speechSession; }
    // The class has ended: no restart or prompt of its speech may act any more.
    void speechClassEnded();
    // The microphone button's images by voice on the input (unless muted).
    void onAudioInputStateChanged(bool hasInput) override;
    // SpeechSessionHost
    QObject *speechReceiver() override { return this; }
    void emitSpeechRunCmd(int cmd) override;
    void connectSpeechRunCmd(SpeechDriverObject *driver) override;
    ClassState &classState() override { return m_class; }
    QString speechGroupId() const override { return m_class.groupID; }
    const UserInfo &speechUserInfo() const override { return m_userInfo; }
    QString srcLangSpeechCode() const override { return m_class.srcLangSpeechCode; }
    QString tarLangSpeechCode() const override { return m_class.tarLangSpeechCode; }
    const MyLangCode *langTable() const override { return m_langCode; }
    bool isTestWavChecked() const override;
    bool isSyncPauseInput() const override { return m_bSyncPauseInput; }
    const std::list<am::DEVICE_AUDIOS> &inputDevices() const override { return m_inputDevices; }
    const std::list<am::DEVICE_AUDIOS> &outputDevices() const override { return m_outputDevices; }
    bool findSpeakerMapping(const QString &speakerId, SpeakerVoiceprintMatch &mapping) const override;
    bool findSpeakerRename(const QString &speakerId, QString &name) const override;
    void setTestRadioButtonsEnabled(bool enabled) override;
    void setDeskShowAudioInputSelectChanged(const QString &inputDeviceId, bool outputDeviceChecked) override;
    void showSpeechReconnectPrompt() override;
    void closeSpeechReconnectPrompt() override;
public slots:
    // Speech session.
    void slot_speechProcess();
    void slot_speechTsCancel(int reason, int errorcode);
    void slot_speechReconeect();
    void slot_speechNode();
    void slot_speechReconnect(bool ok);
    void slot_updatedFromLanguages();
    void slot_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked);
    void slot_tsclear(bool ok);
private slots:
    // Start and pause, and the clear button.
    void on_toolButtonT3B1_clicked();
    void on_pushButtonT3Y1Start_clicked();
    void on_toolButtonT3B9_clicked();
private:
    void initSpeechSession();
    void initRecognitionRoad();
    // The speech session's run state, which the session holds.
    SpeechRunState &speechState();
    const SpeechRunState &speechState() const;

    // ---- mainwindow_recognition.cpp: the recognition road: the driver's recognitions, the audience's languages,
    // the phrase list
public slots:
    // Recognition road.
    void slot_recognizing(QString groupId, QVariant payload);
    void slot_phrase_selectByUserId_finish(QByteArray data);
private slots:
    // The audience's languages, the reply of every recognition's request.
    void slot_group_findStudentTranLang_finish(QByteArray body, quint64 offset, quint64 duration, bool isRecognized,
                                               QString url);

    // ---- mainwindow_sentences.cpp: sentences and transcript: the store, the merger's context and its row,
    // live-text and subtitle sinks
public:
    SentenceStore &sentenceStore() { return *m_sentenceStore; }
    TranscriptMerger &transcriptMerger() { return *m_transcriptMerger; }
    // Where the merge sends sentences for the subtitle windows.
    SubtitleFeed &subtitleFeed() { return *m_subtitleFeed; }
    TransSentenceItem *findTransSentenceItem(const QString &userId, quint64 offset, quint64 duration) const;
    const GroupSpeechDiarizationData *findDiarizationDataByOffsetAndDuration(quint64 offset, quint64 duration) const;
    // Marks finals whose translation has not come within 30 s; the heartbeat runs it.
    void checkSentenceProcessingTimeout();
    // Class end and a fresh window: every store empty, the speech offsets back to 0.
    void clearSentenceStores();
    // Class end: the transcript list down to its fill row and the live boxes empty.
    void clearTranscriptViews();
    // The clear button: the rows and the transcript views go, the sentences stay.
    void clearTranscript();
    // TranscriptContext
    QString hostUserId() const override;
    int srcLangId() const override;
    int tarLangId() const override;
    int secondTarLangId() const override;
    bool isAccurateTransMode() const override;
    int speechRunStat() const override;
    bool isSpeechStarted() const override;
    int getLangIdByTextCode(const QString &textCode) const override;
    // The subtitle windows exist and are visible.
    bool isDeskShowVisible() const;
    bool isDeskShowFullVisible() const;
public slots:
    // Where every change of a sentence ends: the host's own and another member's.
    void updateTransSentenceRefView(SendGroupMessageType type, qulonglong offset, qulonglong duration,
                                    QVector<int> updateIds = QVector<int>(), bool bDelete = false);
    void updateTransSentenceRefViewFromOther(SendGroupMessageType type, const QString &userId, qulonglong offset,
                                             qulonglong duration);
private slots:
    // Sentences: the list dropped the rows of these sentences.
    void slot_sentenceItemsRemoved(QList<UserSentenceKey> items);
private:
    void initSentenceModel();

    // ---- mainwindow_groupmessages.cpp: the group's messages: the router and the window as its actions
public:
    GroupMessageRouter &groupMessageRouter() { return *m_groupMessageRouter; }
    // GroupMessageActions
    QString classGroupId() const override { return m_class.groupID; }
    bool isFullDeskshow() const override { return m_bFullDeskshow; }
    bool hasDeskShow(bool full) const override;
    bool isDeskShowShown(bool full) const override;
    void emitDeskPauseInput(bool full, int pause) override;
    void emitDeskCleanContent(bool full, int type) override;
    void speakerUpdated(const QString &userId, const QString &value) override;
public slots:
    void slot_im_recvMessage(QString userId, QString groupId, QString content);
    void slot_im_recvGroupReportMessage(QString userId, QString groupId, QString content);
    void slot_im_recvMyOwnMTTextReply(const GroupSendGroupMessageRequest &msg, QString content);
    void slot_im_recvMyOwnMTTextCompletionReply(const GroupSendGroupMessageRequest &msg, QString content);
private:
    // The group-message router and speaker attribution over the sentence store.
    void initGroupMessages();

    // ---- mainwindow_speakers.cpp: speaker attribution: diarisation, voiceprint comparison and renames
public:
    SpeakerAttribution &speakerAttribution() { return *m_speakerAttribution; }
    // The enrolled speaker a diarisation label is mapped to, or null.
    const SpeakerVoiceprintMatch *findSpeakerMappingBySpeakerId(const QString &speakerId) const;
    void detectSpeakerMappingBySpeakerId(const QString &speakerId, const QString &speakerName);
    // The compared audio as a WAV file in test mode; true also when test mode is off.
    bool saveGroupCompareSpeakerVoiceprintWav(quint64 offset, quint64 duration, const QByteArray &pcmAudio);
    // Class end and a fresh window: speaker mappings, renames and the comparison history go.
    void clearSpeakerStores();
public slots:
    // Speaker attribution's calls (SpeakerRequests); the comparison saves its audio first (test mode).
    void do_groupCompareSpeakerVoiceprint(quint64 offset, quint64 duration, QString text, QString lang,
                                          QString speakerId, QString speakerName, QByteArray pcmAudio) override;
    void do_groupUpdateSpeaker(quint64 offset, quint64 duration, QString text, QString speakerId,
                               QString speakerName) override;
    // Speaker-attributed results of the speech driver.
    void slot_speechDiarization(QString groupId, QVariant payload);
private slots:
    // Speaker attribution's replies.
    void slot_groupCompareSpeakerVoiceprint_finish(QByteArray data, quint64 offset, quint64 duration, QString groupId,
                                                   QString text, QString lang, QString speakerId, QString speakerName);
    void slot_groupUpdateSpeaker_finish(QByteArray data);
private:
    // Speaker attribution: every voiceprint reply of the class, diarisation label -> enrolled speaker, and
    // speaker id -> the name a speaker update gave it.
    QVector<VoiceprintCompareRecord> m_voiceprintCompares;
    QMap<QString, SpeakerVoiceprintMatch> m_speakerVoiceprintMap;
    QMap<QString, QString> m_speakerRenameMap;

    // ---- mainwindow_devices.cpp: audio devices
public:
    void loadAudioInputDevices(bool loadMicrophonePermissions);
private:
    bool m_microphoneGranted = false;
    std::list<am::DEVICE_AUDIOS> m_inputDevices;
    std::list<am::DEVICE_AUDIOS> m_outputDevices;

    // ---- mainwindow_audioinput.cpp: the audio-input picker
public:
    // The picker takes the current capture and render lists (when it exists).
    void passDevicesToAudioInputChoise();
    // Class end: its meters stopped, its speaker option off.
    void stopAudioInputChoiseMeters();
public slots:
    void slot_deskshow2_showAudioInputChoise(bool isFullScreen, int x, int y, int width, int height);
    // The audio-input picker's speaker toggle.
    void slot_audio_showSpeaker(bool show);
private slots:
    // The audio-input picker from the tool bar.
    void on_toolButtonT3B2C1_clicked();
private:
    // The picker, null when absent; made on first use with its lists and connections (null when the
    // member holds another kind of window); what a class end left for its speaker toggle.
    AudioInputChoise *audioInputChoise() const;
    AudioInputChoise *ensureAudioInputChoise();
    void applySpeakerSwitchAfterClassEnd(AudioInputChoise *popup);

    bool m_bSpeakerSwitch = true;           // speaker display recorded at class start, for the audio pop-up
    bool m_bSpeakerSwitchClassEnded = true; // the audio pop-up still has to take m_bSpeakerSwitch

    // ---- mainwindow_overlay.cpp: overlay control: the subtitle mode and the subtitle windows' answers
public:
    // What a class end does to the subtitle windows: both hidden and emptied, and the compact window's feed
    // forgets its offsets (the next class's timelines start near 0 again, a clear must not outlive the class).
    void hideAndClearOverlays();
    // The subtitle windows and the language pickers take a new language list; true when an overlay's
    // languages changed.
    bool reloadLangInOwnedWindows();
public slots:
    // Overlay control: the subtitle mode and the subtitle windows' answers.
    void slot_desk_text_result(bool isFullDeskshow);
    void slot_deskshow2_close();
    void slot_deskshow2_setting_changed(bool isFullDeskshow);
    void slot_deskshow2_pauseInputChanged(bool pauseInput);
    void slot_deskshow2_hideAudioInputChoise(bool isFullScreen);
    void slot_deskshow2_subtitleToggleSettingChanged(bool bSyncPauseInput);
    // The subtitle windows show paused whenever speech does not run, when their pause follows speech.
    void slot_deskshow2_syncPauseInput() override;
private slots:
    // The subtitle-mode choice.
    void on_toolButtonT3B4_clicked();
private:
    // The class's target languages sent again (the shown subtitle languages changed), then asked back.
    void sendStudentTranLangsAnew();

    bool m_bSyncPauseInput = true;
    bool m_bFullDeskshow = false; // the subtitle mode chosen last: full screen, else compact

    // ---- mainwindow_owned.cpp: owned windows and deferred actions
public:
    // The detect-language dialog, the toast, the leave-or-end chooser and both subtitle windows, once.
    void createNonModelDialog();
    void createTransparentOverlay();
    void hideNonModelDialogs();
    void initDeskShowLangSettings(bool isFullDeskshow);
private:
    bool m_bNonModelDialogCreated = false; // createNonModelDialog has run

    // ---- mainwindow_dialogs.cpp: dialog presenters
public:
    // Runs a modal dialog with the compact overlay out of the top-most band meanwhile; raise for the dialogs
    // that must come to the front first (font size, end of class). Returns the dialog's result.
    int runModalDialog(QDialog *dialog, bool raise);
    void showConfirmDialog(ConfirmDialog *dd, const QString &desc, const QString &enterText,
                           const QString &cancelText, std::function<void()> connectFunc);
    void showQuitGroupChoiseDialog(int isCloseBtn = 0, int x = 0, int y = 0, int width = 0, int height = 0);
    void showTransparentOverlay(bool isUpgradeMode);
    // The refined-translation explanation, made once, centred and shown (non-modal).
    void showAccurateTransInfoDialog();
    // Where the leave-or-end chooser is anchored for each kind of caller (global coordinates).
    static QRect quitGroupChoiseAnchor(int isCloseBtn, const QRect &leaveButton, const QPoint &closeButtonTopLeft,
                                       int x, int y, int width, int height);
public slots:
    void slot_showTransparentOverlay(bool show);
private slots:
    void on_pushButtonAccurateTrans_clicked();
private:
    // The modal procedure's two halves: the compact overlay leaves the top-most band while a modal dialog
    // runs (true when it was visible) and returns to it afterwards.
    bool takeCompactOverlayOutOfTop();
    void putCompactOverlayBackOnTop(bool wasVisible);

    // ---- mainwindow_langpickers.cpp: language pickers and the font size
public:
    // The detect-language dialog made and wired (queued answer, the service's list loaded), hidden.
    void createDetectLangsDialog();
    // Each picker that exists takes the new language list, or the recently used languages.
    void reloadLangInPickers();
    void passRecentlyUsedLangsToPickers();
public slots:
    // The font-size dialog's choice: the transcript and the live boxes.
    void slot_text_size_change_result(int size);
private slots:
    // The third column's language, the detect languages and the font size.
    void on_pushButtonT3Y3_clicked();
    void on_toolButtonT3B0_clicked();
    void on_toolButtonT3B6_clicked();
private:
    int m_textSize = 16;

    // ---- mainwindow_columns.cpp: the transcript's speaker and third columns
public:
    void showSpeaker(bool show);
    // The transcript's third column (the second target language) shown or hidden, header and live box with it.
    void setSecondTargetColumnShown(bool show);
    // The second target's column hidden and emptied, the picker back to its hint; the audience's targets
    // are sent anew when a second target was chosen.
    void closeSecondTargetColumn();
private slots:
    void on_toolButtonT3B3_clicked();
    void on_pushButtonT3Y3Close_clicked();
private:
    bool m_bShowLangCh2 = false; // the transcript's third column (second target language) is shown
    bool m_bShowSpeaker = false; // the transcript's speaker column is shown

    // ---- mainwindow_meetingbar.cpp: the class page's switches
private slots:
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_toolButtonT3B2_clicked();
private:
    bool m_bAccurateTransMode = true;       // refined (pushButton_3) or quick (pushButton_4) translation

    // ---- mainwindow_styles.cpp: run-state layout and button styles
public:
    void setToolButtonsStyle(int type, bool active) override;
    void addLoginLineEditIcons();
    void setupLineEditIcon(QLineEdit *edit, const QString &icon2x, const QString &icon1x);
    void setupPasswdLineEditIcons(QLineEdit *edit, const QString &leading2x, const QString &leading1x,
                                  const QString &trailing2x, const QString &trailing1x);
    // The class's languages in use, without exceptId for source and target (see getAllLangIds in langids.h).
    QVector<int> getAllLangIds(int exceptId) const override;
public slots:
    void adjustLayoutBySpeechRunStat() override;
    void setTopLogo(int lang, bool iszembrinLogoEnabled);
    void setMute(bool muted = false);
    void adjustTransBtnStyleSheet(bool bAccurateTransMode);
private:
    void setTextEditsMouseTransparent(bool transparent);

    // ---- mainwindow_tabs.cpp: page switch
public:
    void tabChange(QWidget *page, bool isFirst);
    bool isReservationUrl() const;
    void onTabChanged(int index);

    // ---- mainwindow_translate.cpp: form texts
public:
    void translateUi();

    // ---- mainwindow_frame.cpp: the frameless window: title bar, drag and resize
public:
    // Whether a point in window coordinates is on the resize border; keeps its border flags for the press.
    bool hitTestEdges(const QPoint &pos);
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
private slots:
    void on_pushButtonMin_clicked();
    void on_pushButtonMax_clicked();
    void on_pushButtonClose_clicked();
private:
    int m_edgeWidth = 8;
    int m_edgeFlags = 0;
    bool m_bDragging = false;
    bool m_bResizing = false;
    QPoint m_dragOffset;
    QRect m_pressGeometry;
    QPoint m_pressGlobalPos;

    // ---- mainwindow_fullscreen.cpp: full screen: the bars that slide in and out
public:
    void disFullscreen();
    void slideOutPanels();
    void slideInPanels();
private slots:
    void on_toolButtonT3B7_clicked();
    // The cursor poll of full screen: the bars slide in near the top and bottom edges.
    void slot_timerMouse();
private:
    // The title bar and the tool bar, each with its place when slid out of sight in full screen.
    QList<QPair<QWidget *, QPoint>> barsOutOfSight() const;

    bool m_bPanelsShown = false;

    // ---- mainwindow_window.cpp: window events
public:
    void updateMaxButtonStyle();
protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    // ---- the objects the window owns or points to, in the order they are made (and, backwards, destroyed)
private:
    Ui::MainWindow *ui = nullptr;

    QThreadPool *m_threadPool = nullptr;
    MyLangCode *m_langCode = nullptr;
    WebBrowser *m_webBrowser = nullptr;
    OwnedObject<JsFunc> m_jsFunc;
    QWebChannel *m_webChannel = nullptr;
    QTimer *m_mouseTimer = nullptr;
    QTimer *m_heartbeatTimer = nullptr;
    QTimer *m_5minQueryTimer = nullptr;
    QTimer *m_10sQueryTimer = nullptr;
    QTimer *m_5sQueryTimer = nullptr;
    QTimer *m_1sQueryTimer = nullptr;

    OwnedObject<DetectLangsDialog> m_detectLangsDialog;
    OwnedObject<ToastInfoDialog> m_toastInfoDialog;
    OwnedObject<QuitGroupChoise> m_quitGroupChoise;
    OwnedObject<DeskShow2> m_deskshow2;
    OwnedObject<DeskShow2Full> m_deskshow2Full;
    OwnedObject<QWidget> m_transparentOverlay;
    OwnedObject<LanguageChoise2> m_languageChoise2;
    OwnedObject<AudioInputChoise> m_audioInputChoise;
    OwnedObject<UserInfoDialog> m_userInfoDialog;
    OwnedObject<QuotaPromptDialog> m_quotaPromptDialog;
    OwnedObject<AccurateTransInfoDialog> m_accurateTransInfoDialog;
    OwnedObject<AppUpgradeDialog> m_appUpgradeDialog;
    OwnedObject<AppUpgradeDialog> m_appNoticeDialog;
    OwnedObject<AppDownloadDialog> m_appDownloadDialog;
    OwnedObject<MeetingCodeDialog> m_meetingCodeDialog;
    OwnedObject<MeetingSettingDialog> m_meetingSettingDialog;
    OwnedObject<DeskSettingDialog> m_deskSettingDialog;
    IMProcessor *m_imProcessor = nullptr;
    std::unique_ptr<SentenceStore> m_sentenceStore;
    std::unique_ptr<TranscriptMerger> m_transcriptMerger;
    std::unique_ptr<LiveTextBoxes> m_liveTextBoxes; // textEdit_1 to textEdit_3
    SubtitleFeed *m_subtitleFeed = nullptr;         // a child; both subtitle windows take its sentences
    std::unique_ptr<SpeechDriverFactory> m_ownSpeechDrivers; // SpeechTrans on m_threadPool
    std::unique_ptr<CaptureFactory> m_ownCaptures;           // MediaWas or Media
    SpeechDriverFactory *m_speechDrivers = nullptr;          // in use
    CaptureFactory *m_captures = nullptr;                    // in use
    std::unique_ptr<SpeechSession> m_speechSession;
    std::unique_ptr<RecognitionRoad> m_recognitionRoad;
    QPointer<ConfirmDialog> m_speechReconnectPrompt; // open while the user is asked to restart speech
    std::unique_ptr<GroupMessageRouter> m_groupMessageRouter;
    std::unique_ptr<SpeakerAttribution> m_speakerAttribution;
    std::unique_ptr<LogAgentCheck> m_logAgentCheck;

    std::unique_ptr<ServiceRequestSink> m_serviceSink; // the service's own sink, on m_threadPool
    RequestSink *m_requestSink = nullptr;       // where calls go now
    std::unique_ptr<MeetingRequests> m_requests;
    std::unique_ptr<QueryTimers> m_queryTimers;

    std::unique_ptr<StatusReportQueue> m_statusReportQueue;
};
