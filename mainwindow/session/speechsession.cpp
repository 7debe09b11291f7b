/*
 * Drives the speech recognition of the held class through a run state of 0 (off), 1 (running) or 2
 * (paused), which speechProcess turns into build, pause or resume. Build makes the driver through
 * the factory, configures it, makes the capture back end in stream mode, wires the driver's queued
 * signals to the recognition road and the speaker attribution, then starts it. A cancellation
 * tears down capture and driver, then either arms a reconnect or, once the retries are used up,
 * arms a prompt. Work armed through schedule is tied to the class epoch that classEnded advances.
 * The buttons, the remote meeting switch and device changes all route back into speechProcess or
 * startCapture.
 */
#include "speechsession.h"

#include "common.h"
#include "config.h"
#include "languagelistrules.h"
#include "mediabase.h"
#include "mylangcode.h"
#include "recognitionroad.h"
#include "speakerattribution.h"
#include "speechdriver.h"
#include "speechdriverobject.h"
#include "speechfactories.h"
#include "speechruncmd.h"
#include "speechsessionhost.h"
#include "speechsessionstate.h"
#include "timesource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QObject>
#include <QPointer>

namespace {

QDebug logInfo() { return qInfo().noquote().nospace(); }
QDebug logWarning() { return qWarning().noquote().nospace(); }
QDebug logCritical() { return qCritical().noquote().nospace(); }

bool isStreamMode()
{
    return Config::GetSpeechMediaSource() == QLatin1String("stream");
}

QString pointerText(const void *p)
{
    // A null pointer prints as "0", any other as "0x" followed by its address in lowercase hex,
    // for the log lines.
    return p ? QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(p), 16) : QStringLiteral("0");
}

} // namespace

// Driver connections use the owned m_driverLinks object as their context, so they are cut when the
// session is destroyed. A null TimeSource means the shared instance (see clock).
SpeechSession::SpeechSession(SpeechSessionHost &host, SpeechDriverFactory &drivers, CaptureFactory &captures,
                             TimeSource *time)
    : m_host(host)
    , m_drivers(&drivers)
    , m_captures(&captures)
    , m_time(time)
    , m_driverLinks(std::make_unique<QObject>())
{
}

void SpeechSession::setFactories(SpeechDriverFactory &drivers, CaptureFactory &captures)
{
    // Used by the next build only; a driver or back end already made is kept.
    m_drivers = &drivers;
    m_captures = &captures;
}

SpeechSession::~SpeechSession() = default;

// Read by connectDriver when a driver is wired, so these must be set before build. A later call
// only reaches the next driver made.
void SpeechSession::setRecognitionReceivers(RecognitionRoad *road, SpeakerAttribution *speakers)
{
    m_road = road;
    m_speakers = speakers;
}

void SpeechSession::connectDriver(SpeechDriverObject *driver)
{
    // All queued: the driver emits from its own threads, and its results are handled from the event loop.
    QObject *links = m_driverLinks.get();
    QObject::connect(driver, &SpeechDriverObject::s_cancel, links,
                     [this](int reason, int errorcode) { speechTsCancel(reason, errorcode); }, Qt::QueuedConnection);
    m_host.connectSpeechRunCmd(driver);
    // Copied into the lambda: this driver keeps the receiver set at wiring time, and a null one
    // just drops its results.
    RecognitionRoad *road = m_road;
    QObject::connect(driver, &SpeechDriverObject::s_recognizing, links,
                     [road](const QString &groupId, const QVariant &payload) {
                         if (road)
                             road->recognizing(groupId, payload);
                     },
                     Qt::QueuedConnection);
    SpeakerAttribution *speakers = m_speakers;
    QObject::connect(driver, &SpeechDriverObject::s_diarization, links,
                     [speakers](const QString &groupId, const QVariant &payload) {
                         if (speakers)
                             speakers->slot_speechDiarization(groupId, payload);
                     },
                     Qt::QueuedConnection);
    QObject::connect(driver, &SpeechDriverObject::s_updatedFromLanguages, links, [this] { updatedFromLanguages(); },
                     Qt::QueuedConnection);
}

SpeechInputSType SpeechSession::sourceType(bool testWavChecked)
{
    // Stream mode wins over the test-WAV choice; outside it, the test file takes the place of the
    // microphone.
    if (isStreamMode())
        return SpeechInputSType_STREAM;
    return testWavChecked ? SpeechInputSType_FILE : SpeechInputSType_MIC;
}

TimeSource *SpeechSession::clock() const
{
    // A TimeSource passed in at construction takes the place of the shared instance for every
    // timer here.
    return m_time ? m_time : TimeSource::instance();
}

bool SpeechSession::classHeld() const
{
    // A class counts as held while the host has a non-empty speech group id.
    return !m_host.speechGroupId().isEmpty();
}

void SpeechSession::schedule(int ms, const char *what, std::function<void()> fn)
{
    const quint64 epoch = m_classEpoch;
    const QString name = QString::fromLatin1(what);
    // Stamped with the epoch at arming time. classEnded bumps the epoch, so a reconnect or prompt
    // armed in an ended class only logs. For example, armed at epoch 3, the class ends (epoch 4),
    // and the timer fires and is dropped.
    clock()->singleShot(ms, m_host.speechReceiver(), [this, epoch, name, fn = std::move(fn)] {
        if (epoch != m_classEpoch) {
            logWarning() << name << " dropped, the class it was armed in has ended";
            return;
        }
        fn();
    });
}

void SpeechSession::reportMeetingSwitch(int value)
{
    // With pause input synced, the subtitle switch is reported along with the meeting switch;
    // otherwise only the meeting switch is.
    if (m_host.isSyncPauseInput())
        m_host.updateMeetingSwitchAndSrtSwitchRuntimeStatus(value);
    else
        m_host.updateMeetingSwitchRuntimeStatus(value);
}

// ---- the toggle ----

void SpeechSession::speechProcess()
{
    // Each call moves the state one step: 0 builds and becomes 1, 1 pauses and becomes 2, 2
    // resumes and becomes 1.
    switch (m_state.m_speechRunStat) {
    case 0:
        build();
        break;
    case 1:
        pause();
        break;
    case 2:
        resume();
        break;
    default:
        logWarning() << "slot_speechProcess, unknown m_speechRunStat:" << m_state.m_speechRunStat;
        break;
    }
}

QMap<QString, int> SpeechSession::targetLanguages()
{
    // Keys are text codes, values the table's language ids. The map is empty without a table.
    QMap<QString, int> targets;
    const MyLangCode *table = m_host.langTable();
    if (!table)
        return targets;
    // With incremental targets on and a stored list, the targets are that list plus the second
    // target language. Otherwise they are every table language that has a text code. Note that
    // this path appends to m_state.m_speechTarLangs itself.
    if (Config::GetSpeechTarLangsIncrementEnable() && !m_state.m_speechTarLangs.isEmpty()) {
        const int second = m_host.secondTarLangId();
        if (second > 0) {
            // Appended on every build; the map below keeps each code once. A language the table cannot
            // name has no code and would only give the driver an empty target.
            const QString code = table->getTextCode(second);
            if (!code.isEmpty())
                m_state.m_speechTarLangs.append(code);
        }
        for (const QString &code : qAsConst(m_state.m_speechTarLangs))
            targets[code] = table->getLangIdByTextCode(code);
        return targets;
    }
    for (const LangCodeItem &item : table->getLangCodeList())
        if (!item.textCode.isEmpty())
            targets[item.textCode] = item.langId;
    return targets;
}

void SpeechSession::build()
{
    // 1-2: the driver.
    const bool testWav = m_host.isTestWavChecked();
    const SpeechInputSType type = sourceType(testWav);
    const UserInfo &user = m_host.speechUserInfo();
    // Only reached from state 0. The whole configuration goes onto the driver before it is started
    // at the end.
    SpeechDriver *driver =
        m_drivers->create(type, user.speechRegion, user.speechToken, user.speakerDiarizationEnabled == 1);
    // A failed create leaves the state at 0 and nothing else touched.
    if (!driver) {
        logCritical() << "slot_speechProcess, no SpeechTrans could be made, type:" << int(type);
        return;
    }
    const MyLangCode *table = m_host.langTable();
    // Without a table every text code is empty.
    auto textCode = [table](int id) { return table ? table->getTextCode(id) : QString(); };

    // 3-8: its configuration, in this order.
    driver->setGroupId(m_host.speechGroupId());
    const int src = m_host.srcLangId();
    const int tar = m_host.tarLangId();
    driver->setSrcLang(QString::number(src), m_host.srcLangSpeechCode(), textCode(src), QString::number(tar),
                       m_host.tarLangSpeechCode(), textCode(tar));
    driver->setTargetLanguages(targetLanguages());
    driver->setPhrases(m_state.m_phrases);
    if (testWav)
        driver->setWavFilePath(QCoreApplication::applicationDirPath() + "/1.wav");
    const QVector<int> &fromLanguages = m_host.classState().currentFromLanguages;
    // The class's current detection languages, filtered through Common::isUnSupportDetectLang, as
    // a code map. The map is empty without a table.
    driver->setFromLanguages(table ? LanguageListRules::detectLanguageMap(fromLanguages, *table,
                                                                          &Common::isUnSupportDetectLang)
                                   : QMap<QString, int>());

    // 9
    m_state.m_speechTrans = driver;
    logInfo() << "slot_speechProcess create new SpeechTrans, obj=" << pointerText(driver);

    QObject *receiver = m_host.speechReceiver();
    SpeechDriverObject *driverObject = driver->driverObject();

    // 10: the capture back end of stream mode.
    int captureResult = 0;
    if (isStreamMode()) {
        // The mute choice of now goes into the constructor; reapplyMute below sets it again after
        // the back end has had time to run.
        MediaBase *media = m_captures->create(Config::GetSpeechWasMediaEnable(), m_state.m_bMuted);
        m_state.m_media = media;
        if (media) {
            // Raw files saved by a back end torn down in an earlier cancellation carry over into
            // this one.
            media->setRawFiles(m_state.m_rawFiles);
            media->setGroupId(m_host.speechGroupId());
            media->setToken(user.accessToken);
            // The start result is held back until the end of build, when the run state is already
            // 1.
            captureResult = startCapture();
            SpeechSessionHost *host = &m_host;
            QObject::connect(media, &MediaBase::audioInputStateChanged, receiver,
                             [host](bool hasInput) { host->onAudioInputStateChanged(hasInput); });
            // A QPointer lets the queued check in captureDeviceLost see that a cancellation has
            // deleted this back end in the meantime.
            QPointer<MediaBase> lost(media);
            QObject::connect(media, &MediaBase::s_captureDeviceLost, receiver,
                             [this, lost](int source, const QString &deviceId, int code) {
                                 captureDeviceLost(lost, source, deviceId, code);
                             });
            reapplyMute(kMuteAfterBuildMs, "slot_speechProcess, m_speechRunStat == 0, m_bMuted:");
            // Queued, so captured audio reaches slot_pushStream through the driver object's event
            // loop and is never called directly from the capture side.
            QObject::connect(media, &MediaBase::media_data, driverObject, &SpeechDriverObject::slot_pushStream,
                             Qt::QueuedConnection);
        } else {
            logCritical() << "slot_speechProcess, no capture back end could be made";
            // Treated at the end of build like a failed capture start.
            captureResult = -1;
        }
    }

    // 11
    m_host.setTestRadioButtonsEnabled(false);

    // 12
    connectDriver(driverObject);

    // 13-14
    m_drivers->start(driver);
    m_state.m_speechRunStat = 1;
    m_host.adjustLayoutBySpeechRunStat();
    m_host.setToolButtonsStyle(1, true);
    reportMeetingSwitch(1);

    // The state is already 1 here on purpose: speechTsCancel only tears down and reconnects a
    // running or paused session, so a capture failure gets the normal reconnect path.
    if (captureResult != 0)
        captureStartFailed("slot_speechProcess build", captureResult);
}

void SpeechSession::pause()
{
    logInfo() << "slot_speechProcess stop SpeechTrans, m_speechRunStat == 1, m_speechTrans="
              << pointerText(m_state.m_speechTrans);
    // The driver and the back end are stopped but kept, so resume can start the same objects
    // again.
    m_host.emitSpeechRunCmd(SpeechRunCmd_Stop);
    m_state.m_speechRunStat = 2;
    m_host.setToolButtonsStyle(1, false);
    // Nothing is captured while paused, so the microphone indicator is cleared.
    m_host.onAudioInputStateChanged(false);
    if (m_state.m_media)
        m_state.m_media->stop();
    reportMeetingSwitch(0);
}

void SpeechSession::resume()
{
    logInfo() << "slot_speechProcess run SpeechTrans, m_speechRunStat == 2, m_speechTrans="
              << pointerText(m_state.m_speechTrans) << ", starting....";
    m_host.emitSpeechRunCmd(SpeechRunCmd_Run);
    m_state.m_speechRunStat = 1;
    m_host.setToolButtonsStyle(1, true);
    int captureResult = 0;
    if (m_state.m_media) {
        // Started on the devices in the class state of now, which may have changed while paused.
        captureResult = startCapture();
        reapplyMute(0, "slot_speechProcess, m_speechRunStat == 2, m_bMuted:");
    }
    reportMeetingSwitch(1);
    logInfo() << "slot_speechProcess run SpeechTrans, m_speechRunStat=" << m_state.m_speechRunStat << ", started.";
    if (captureResult != 0)
        captureStartFailed("slot_speechProcess resume", captureResult);
}

void SpeechSession::reapplyMute(int ms, const char *logLine)
{
    // The back end takes the mute choice once it runs; the one of that moment, if it is still there.
    SpeechRunState *state = &m_state;
    // The state, not the back end, is captured. If a cancellation deleted the back end before the
    // timer fires, m_media is null and nothing is set. logLine is kept as a raw pointer until
    // then, so only string literals are passed.
    clock()->singleShot(ms, m_host.speechReceiver(), [state, logLine] {
        if (!state->m_media)
            return;
        logInfo() << logLine << state->m_bMuted;
        state->m_media->setMute(state->m_bMuted);
    });
}

int SpeechSession::startCapture()
{
    const ClassState &cls = m_host.classState();
    // m_media must be non-null. The result is the back end's start code, and callers treat
    // anything other than 0 as a failure.
    return m_state.m_media->start(static_cast<InputSoundSource>(cls.inputSoundSource), cls.inputDeviceId.toStdString(),
                                  cls.outputDeviceId.toStdString());
}

void SpeechSession::captureStartFailed(const char *where, int code)
{
    logCritical() << where << ", MediaBase::start failed, code:" << code << ", inputSoundSource:"
                  << m_host.classState().inputSoundSource << ", inputDeviceId:" << m_host.classState().inputDeviceId
                  << ", outputDeviceId:" << m_host.classState().outputDeviceId << ", handled as a cancellation";
    // A capture failure takes the same path as a driver cancel, with its own reason, so a running
    // session reconnects.
    speechTsCancel(kCancelReasonCaptureStart, code);
}

void SpeechSession::captureDeviceLost(QPointer<MediaBase> media, int source, const QString &deviceId, int code)
{
    logCritical() << "captureDeviceLost, source:" << source << ", deviceId:" << deviceId << ", code:" << code
                  << ", m_speechRunStat:" << m_state.m_speechRunStat;
    // Speech that looks as if it ran captures nothing: it is handled as a cancellation, which builds a new
    // back end on the devices there are. Not inside the back end's own signal, which the cancellation
    // deletes.
    clock()->singleShot(0, m_host.speechReceiver(), [this, media, code] {
        // Dropped when the back end is gone, has been replaced by a newer one, or speech is not
        // running.
        if (!media || media != m_state.m_media || m_state.m_speechRunStat != 1)
            return;
        speechTsCancel(kCancelReasonCaptureLost, code);
    });
}

// ---- cancellation and restart ----

void SpeechSession::speechTsCancel(int reason, int errorcode)
{
    // Taken before the state is set to 0 below; all that follows judges by the state the cancel
    // arrived in.
    const int stat = m_state.m_speechRunStat;
    logWarning() << "slot_speechTsCancel, m_speechRunStat:" << stat << ", reason:" << reason
                 << ", errorcode:" << errorcode << ", reconnectnum:" << m_state.m_speechReconeectNum;

    // Teardown only from running or paused. From 0 (nothing built, or a second cancel after the
    // first) it is skipped.
    if (stat == 1 || stat == 2) {
        if (isStreamMode() && m_state.m_media) {
            MediaBase *media = m_state.m_media;
            media->stop();
            // The last WAV is saved and the raw file list kept in state before the delete, so the
            // next back end continues from it.
            media->saveLastWavFile();
            m_state.m_rawFiles = media->getRawFiles();
            logInfo() << "slot_speechTsCancel, stop m_media:" << pointerText(media)
                      << ", getRawFiles rawFiles:" << m_state.m_rawFiles.size() << ", starting...";
            m_state.m_media = nullptr;
            delete media;
            logInfo() << "slot_speechTsCancel, stop m_media finished.";
            // Nothing is captured any more: the microphone button must not go on showing voice.
            m_host.onAudioInputStateChanged(false);
        }
        if (m_state.m_speechTrans) {
            // Exit makes the driver end its run and delete itself, so here the pointer is only
            // cleared, never deleted.
            m_host.emitSpeechRunCmd(SpeechRunCmd_Exit);
            m_state.m_speechTrans = nullptr;
        }
    }

    if (stat == 1) {
        // Only a cancel while running retries; a paused session just ends off. For example, with a
        // maximum of 3, retries are armed at counts 0, 1 and 2. The fourth cancel resets the count
        // and arms the prompt instead.
        if (m_state.m_speechReconeectNum < Config::GetSpeechMaxReConnectNum()) {
            schedule(kReconnectDelayMs, "slot_speechReconeect", [this] { speechReconeect(); });
            ++m_state.m_speechReconeectNum;
        } else {
            m_state.m_speechReconeectNum = 0;
            m_host.setToolButtonsStyle(1, false);
            // Speech has stopped for good until the user restarts it: the class must say so, or a later
            // remote switch would be judged against a "running" that is no longer true.
            reportMeetingSwitch(0);
            schedule(kPromptDelayMs, "slot_speechNode", [this] { speechNode(); });
        }
    }

    // Always off after a cancel, so a later speechProcess builds a new driver.
    m_state.m_speechRunStat = 0;

    // Moves the last offset past the newest one seen, by the reconnect count (already incremented)
    // plus kOffsetShift. For example, current 5000 and count 1 give 5001 + kOffsetShift. Nothing
    // changes while current is not past last.
    if (m_state.m_offsetCurrent > m_state.m_offsetLast) {
        m_state.m_offsetLast =
            m_state.m_offsetCurrent + static_cast<quint64>(m_state.m_speechReconeectNum) + kOffsetShift;
        logInfo() << "slot_speechTsCancel update last offset, m_speechRunStat:" << m_state.m_speechRunStat
                  << ", m_offsetCurrent:" << m_state.m_offsetCurrent << ", m_offsetLast:" << m_state.m_offsetLast
                  << ", m_speechReconeectNum:" << m_state.m_speechReconeectNum;
    }

    m_host.slot_deskshow2_syncPauseInput();
}

void SpeechSession::speechReconeect()
{
    logWarning() << "slot_speechReconeect, m_speechRunStat:" << m_state.m_speechRunStat
                 << ", reconnectnum:" << m_state.m_speechReconeectNum << ", starting....";
    // Only from off: if speech was already restarted before the timer fired, there is nothing to
    // do. The restart goes through the button path, so m_bT3Y1Started is set and the pause input
    // synced.
    if (m_state.m_speechRunStat == 0) {
        if (classHeld())
            toolButtonT3B1Clicked();
        else
            logWarning() << "slot_speechReconeect, no class is held, speech stays off";
    }
    logWarning() << "slot_speechReconeect, m_speechRunStat:" << m_state.m_speechRunStat
                 << ", reconnectnum:" << m_state.m_speechReconeectNum << ", finished.";
}

void SpeechSession::speechNode()
{
    if (!classHeld()) {
        logWarning() << "slot_speechNode, no class is held, no prompt";
        return;
    }
    m_host.showSpeechReconnectPrompt();
}

void SpeechSession::speechReconnect()
{
    // Restarts only from off, and only while a class is held.
    if (m_state.m_speechRunStat != 0)
        return;
    if (!classHeld()) {
        logWarning() << "slot_speechReconnect, no class is held, speech stays off";
        return;
    }
    logInfo() << "slot_speechReconnect, m_speechRunStat == 0, restarting....";
    toolButtonT3B1Clicked();
}

void SpeechSession::updatedFromLanguages()
{
    logInfo() << "slot_updatedFromLanguages";
    // The same shift as after a cancellation, without the reconnect count.
    if (m_state.m_offsetCurrent > m_state.m_offsetLast) {
        m_state.m_offsetLast = m_state.m_offsetCurrent + kOffsetShift;
        logWarning() << "slot_updatedFromLanguages update last offset, m_speechRunStat:" << m_state.m_speechRunStat
                     << ", m_offsetCurrent:" << m_state.m_offsetCurrent << ", m_offsetLast:" << m_state.m_offsetLast;
    }
}

// ---- buttons, the remote switch and the class end ----

void SpeechSession::toolButtonT3B1Clicked()
{
    // The first press marks the start as made; every press then steps the run state.
    if (!m_state.m_bT3Y1Started) {
        m_state.m_bT3Y1Started = true;
        logInfo() << "on_toolButtonT3B1_clicked, m_bT3Y1Started=" << m_state.m_bT3Y1Started;
    }
    speechProcess();
    m_host.slot_deskshow2_syncPauseInput();
}

void SpeechSession::pushButtonT3Y1StartClicked()
{
    // This button starts speech once. After that the toggle is used, and a second press here is
    // logged and ignored.
    if (m_state.m_bT3Y1Started) {
        logCritical() << "on_pushButtonT3Y1Start_clicked but m_bT3Y1Started=" << m_state.m_bT3Y1Started;
        return;
    }
    m_state.m_bT3Y1Started = true;
    toolButtonT3B1Clicked();
}

void SpeechSession::applyMeetingSwitch(int value)
{
    logInfo() << "applyMeetingSwitch, value=" << value << ", m_speechRunStat=" << m_state.m_speechRunStat;
    // Value 1 builds from off or resumes from paused, but does nothing while running. Value 0
    // pauses only a running session. Both use the same toggle as the button.
    if (value == 1) {
        if (m_state.m_speechRunStat == 1)
            return;
        if (!m_state.m_bT3Y1Started) {
            m_state.m_bT3Y1Started = true;
            logInfo() << "applyMeetingSwitch, m_bT3Y1Started=" << m_state.m_bT3Y1Started;
        }
    } else if (value == 0) {
        if (m_state.m_speechRunStat != 1)
            return;
    } else {
        logWarning() << "applyMeetingSwitch, value is neither 0 nor 1, ignored";
        return;
    }
    speechProcess();
    m_host.slot_deskshow2_syncPauseInput();
}

void SpeechSession::classEnded()
{
    // Every callback armed through schedule before this is dropped. reapplyMute and
    // captureDeviceLost use their own checks instead of the epoch.
    ++m_classEpoch;
    // The next class starts with a full set of retries.
    m_state.m_speechReconeectNum = 0;
    m_host.closeSpeechReconnectPrompt();
    logInfo() << "SpeechSession::classEnded, pending restarts dropped, reconnect count reset";
}

// ---- the capture source ----

void SpeechSession::audioInputSelectChanged(const QString &deviceId, bool outputDeviceChecked)
{
    logInfo() << "slot_audioInputSelectChanged, deviceId: " << deviceId
              << ", outputDeviceChecked: " << outputDeviceChecked;
    // An empty device id means no microphone, and with computer sound also off there would be
    // nothing to capture.
    if (deviceId.isEmpty() && !outputDeviceChecked) {
        logCritical() << "slot_audioInputSelectChanged, deviceId is empty and outputDeviceChecked is false, it is "
                         "invalid.";
        return;
    }

    const QString inputId = deviceId;
    QString outputId;
    if (outputDeviceChecked) {
        // Computer sound comes from the output device flagged as default, skipping the entry whose
        // id is "Default". If none is flagged, outputId stays empty.
        for (const am::DEVICE_AUDIOS &d : m_host.outputDevices()) {
            if (d.id == "Default")
                continue;
            if (d.is_default) {
                outputId = QString::fromStdString(d.id);
                break;
            }
        }
    }

    // An input id missing from the list keeps the name "Default" in the reports.
    QString inputName = QStringLiteral("Default");
    for (const am::DEVICE_AUDIOS &d : m_host.inputDevices()) {
        if (QString::fromStdString(d.id) == inputId) {
            inputName = QString::fromStdString(d.name);
            break;
        }
    }

    int source = 0;
    // For example, a microphone chosen plus a default output found gives Both. No microphone and
    // no default output returns below without changing anything.
    if (!inputId.isEmpty() && !outputId.isEmpty())
        source = InputSoundSourceBoth;
    else if (!inputId.isEmpty())
        source = InputSoundSourceMicrophone;
    else if (!outputId.isEmpty())
        source = InputSoundSourceSpeaker;
    else
        return; // computer sound wanted, but no default output device to take it from

    // The class state takes the new devices before any restart, since startCapture reads them from
    // there.
    m_host.setDeskShowAudioInputSelectChanged(inputId, outputDeviceChecked);
    m_host.classState().inputDeviceId = inputId;
    m_host.classState().outputDeviceId = outputId;
    m_host.classState().inputSoundSource = source;

    if (source == InputSoundSourceBoth)
        m_host.updateMeetingAudioTypeAndChannel("mixed", inputName);
    else if (source == InputSoundSourceSpeaker)
        m_host.updateMeetingAudioTypeAndChannel("computer", "none");
    else
        m_host.updateMeetingAudioTypeAndChannel("mic", inputName);

    MediaBase *media = m_state.m_media;
    if (!media)
        return;
    // A back end that is not started (paused, for example) uses the new devices at its next start.
    if (!media->isStarted()) {
        logWarning() << "slot_audioInputSelectChanged, media is not started, not need restart, m_speechRunStat: "
                     << m_state.m_speechRunStat << ", inputSoundSource: " << source << ", inputDeviceId: " << inputId
                     << ", outputDeviceId: " << outputId;
        return;
    }
    logInfo() << "slot_audioInputSelectChanged, media is started, need restart,  m_speechRunStat: "
              << m_state.m_speechRunStat << ", inputSoundSource: " << source << ", inputDeviceId: " << inputId
              << ", outputDeviceId: " << outputId;
    // The running back end is started again on the new devices. A failure is handled as a
    // cancellation only while speech is running.
    const int result = startCapture();
    reapplyMute(0, "slot_audioInputSelectChanged, m_bMuted:");
    if (result != 0 && m_state.m_speechRunStat == 1)
        captureStartFailed("slot_audioInputSelectChanged", result);
}
