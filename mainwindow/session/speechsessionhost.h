#pragma once

#include "classstate.h"
#include "device_audios.h"
#include "meetingrequests.h"
#include "replyrecords.h"
#include "sendgroupmessagetype.h"
#include "userinfo.h"

#include <QString>
#include <QVector>

#include <list>

class MyLangCode;
class SpeechDriverObject;
class QObject;

// What the speech session and the recognition road need of the window they serve: the class they read,
// and the effects they have on the window, the service reports and the transcript. The main window is the
// host; tests answer from a fixture and record the effects. GUI thread only.
class SpeechSessionHost
{
public:
    virtual ~SpeechSessionHost() = default;

    // --- wiring
    // The object in whose context the session's single-shots run, so that none fires after it is gone.
    virtual QObject *speechReceiver() = 0;
    // Sends a SpeechRunCmd to every driver connected with connectSpeechRunCmd.
    virtual void emitSpeechRunCmd(int cmd) = 0;
    // From now on the commands reach this driver too (queued), until it is gone.
    virtual void connectSpeechRunCmd(SpeechDriverObject *driver) = 0;

    // --- the class, read at the moment of use
    // The class as the window holds it: its detect languages and its capture choice, which a change of
    // capture source writes.
    virtual ClassState &classState() = 0;
    virtual QString speechGroupId() const = 0;          // m_groupID, empty while no class is held
    virtual const UserInfo &speechUserInfo() const = 0; // m_userInfo
    virtual int srcLangId() const = 0;
    virtual int tarLangId() const = 0;
    virtual int secondTarLangId() const = 0;
    virtual QString srcLangSpeechCode() const = 0;
    virtual QString tarLangSpeechCode() const = 0;
    virtual const MyLangCode *langTable() const = 0; // the language table, null before there is one
    virtual bool isTestWavChecked() const = 0;       // the test tab's WAV-file source (radioButtonT3BTest2)
    virtual bool isSyncPauseInput() const = 0;       // the subtitles' pause follows speech (m_bSyncPauseInput)
    virtual const std::list<am::DEVICE_AUDIOS> &inputDevices() const = 0;
    virtual const std::list<am::DEVICE_AUDIOS> &outputDevices() const = 0;
    virtual bool isAccurateTransMode() const = 0; // the class's refined-translation switch
    // The class's languages in use, without exceptId (0 excludes nothing).
    virtual QVector<int> getAllLangIds(int exceptId) const = 0;
    virtual RequestContext requestContext() const = 0;
    // The enrolled speaker a diarisation label was matched to by voiceprint.
    virtual bool findSpeakerMapping(const QString &speakerId, SpeakerVoiceprintMatch &mapping) const = 0;
    // The name a speaker update gave a speaker id.
    virtual bool findSpeakerRename(const QString &speakerId, QString &name) const = 0;

    // --- effects on the window
    virtual void adjustLayoutBySpeechRunStat() = 0;
    virtual void setToolButtonsStyle(int type, bool active) = 0;
    virtual void onAudioInputStateChanged(bool hasInput) = 0;
    virtual void slot_deskshow2_syncPauseInput() = 0;
    virtual void setTestRadioButtonsEnabled(bool enabled) = 0;
    virtual void setDeskShowAudioInputSelectChanged(const QString &inputDeviceId, bool outputDeviceChecked) = 0;
    // The one-button prompt after the last automatic restart; its confirmation comes back as a user restart.
    virtual void showSpeechReconnectPrompt() = 0;
    // Closes that prompt when it is open.
    virtual void closeSpeechReconnectPrompt() = 0;

    // --- reports to the service
    virtual void updateMeetingSwitchRuntimeStatus(int meetingSwitch) = 0;
    virtual void updateMeetingSwitchAndSrtSwitchRuntimeStatus(int switchFlag) = 0;
    virtual void updateMeetingAudioTypeAndChannel(const QString &audioType, const QString &audioChannel) = 0;
};
