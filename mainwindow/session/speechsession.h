#pragma once

#include "speechinputstype.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CaptureFactory;
class MediaBase;
class QObject;
class RecognitionRoad;
class SpeakerAttribution;
class SpeechDriverFactory;
class SpeechDriverObject;
class SpeechSessionHost;
class TimeSource;
#include "speechsessionstate.h"

// The host's speech session: one toggle that builds a session (a speech driver on the pool and, in stream
// mode, a capture back end), pauses and resumes it; what happens when the speech service cancels
// recognition (the session is torn down and rebuilt 1 s later, up to app/speechmaxreconnectnum times in a
// row, then the user is asked); how the offset shift of the sentence keys moves past the last offset when
// recognition restarts; and the change of capture source while a class runs. It holds its run state
// (SpeechRunState), reads and writes the class through its host and acts on the window through
// SpeechSessionHost. GUI thread only.
//
// Besides the toggle it offers a desired-state entry for the class's "MEETING_SWITCH" report: a remote
// switch says whether speech should run, not that it should flip, so it must not depend on what was last
// reported (a cancellation reports nothing while it restarts).
class SpeechSession
{
public:
    static constexpr int kReconnectDelayMs = 1000;
    static constexpr int kPromptDelayMs = 100;
    static constexpr int kMuteAfterBuildMs = 1000;
    // 100 s in 100-ns ticks: how far past the last offset the shift moves when recognition restarts.
    static constexpr quint64 kOffsetShift = 1000000000ULL;
    // The cancellation reasons the session gives itself when capture could not be started, or its device
    // went away while speech ran.
    static constexpr int kCancelReasonCaptureStart = -100;
    static constexpr int kCancelReasonCaptureLost = -101;

    // time: the single-shot clock, TimeSource::instance() when null.
    SpeechSession(SpeechSessionHost &host, SpeechDriverFactory &drivers, CaptureFactory &captures,
                  TimeSource *time = nullptr);
    ~SpeechSession();

    // The run state: the session's own; the recognition road and the window read and write it here.
    SpeechRunState &state() { return m_state; }
    const SpeechRunState &state() const { return m_state; }
    // Where the next sessions' drivers and back ends come from; the run state stays.
    void setFactories(SpeechDriverFactory &drivers, CaptureFactory &captures);
    // Where a driver's recognitions and speaker-attributed results go; every driver built afterwards is
    // connected to them (queued). Either may be null: that kind of result is then dropped.
    void setRecognitionReceivers(RecognitionRoad *road, SpeakerAttribution *speakers);

    // The toggle, by run state: 0 builds a session, 1 pauses it, 2 resumes it.
    void speechProcess();
    // The driver reports that recognition was cancelled.
    void speechTsCancel(int reason, int errorcode);
    // The automatic restart, 1000 ms after a cancellation.
    void speechReconeect();
    // The prompt after the last automatic restart, 100 ms after the cancellation.
    void speechNode();
    // The prompt was confirmed: the user restarts speech.
    void speechReconnect();
    // The driver restarted recognition for new source languages: its offsets start again from 0.
    void updatedFromLanguages();
    // The user chose another capture source.
    void audioInputSelectChanged(const QString &deviceId, bool outputDeviceChecked);
    // The start/pause button: marks speech started in this class, toggles, aligns the subtitles' pause.
    void toolButtonT3B1Clicked();
    // The big start button of the class view: the first start only.
    void pushButtonT3Y1StartClicked();
    // A "MEETING_SWITCH" value: 1 starts or resumes speech unless it runs; 0 pauses it only while it runs.
    void applyMeetingSwitch(int value);
    // The class ended: a pending restart or prompt belongs to it and is dropped, an open prompt closes, and
    // the count of automatic restarts starts again.
    void classEnded();

    // The speech source for a new session: stream when app/speechMediaSource is "stream", else the WAV file
    // when the test button asks for it, else the default microphone.
    static SpeechInputSType sourceType(bool testWavChecked);

private:
    void build();
    // The driver's signals to the session, the road and the speaker attribution; the commands to the driver.
    void connectDriver(SpeechDriverObject *driver);
    void pause();
    void resume();
    // Starts the back end with the current choice; the result code (0 success).
    int startCapture();
    // ms later, the back end (if any) takes the mute choice; logLine is followed by the choice.
    void reapplyMute(int ms, const char *logLine);
    // A capture start failed while speech should run: handled as the service's cancellation.
    void captureStartFailed(const char *where, int code);
    void captureDeviceLost(QPointer<MediaBase> media, int source, const QString &deviceId, int code);
    QMap<QString, int> targetLanguages();
    void reportMeetingSwitch(int value);
    // Runs fn after ms unless the class it was armed in has ended meanwhile.
    void schedule(int ms, const char *what, std::function<void()> fn);
    bool classHeld() const;
    TimeSource *clock() const;

    SpeechRunState m_state;
    SpeechSessionHost &m_host;
    SpeechDriverFactory *m_drivers = nullptr;
    CaptureFactory *m_captures = nullptr;
    TimeSource *m_time = nullptr;
    RecognitionRoad *m_road = nullptr;
    SpeakerAttribution *m_speakers = nullptr;
    // The context of the driver connections: they end with the session.
    std::unique_ptr<QObject> m_driverLinks;
    // Counts class ends, so that a restart or prompt armed in one class never acts in the next.
    quint64 m_classEpoch = 0;
};
