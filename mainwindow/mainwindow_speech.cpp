// The speech session in the window: the start and pause buttons, the toggle and its cancellation and
// restarts, the prompt after the last automatic restart, the change of capture source, the clear button,
// and the subtitle windows' pause state. The session's logic is SpeechSession's; the window is its host.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "confirmdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "mainwindowstyles.h"
#include "recognitionroad.h"
#include "sentencestore.h"
#include "speechdriver.h"
#include "speechdriverobject.h"
#include "speechfactories.h"
#include "speechruncmd.h"
#include "speechsession.h"

#include <QDebug>

// The factories are built before the session because it keeps references to them. The window owns
// the defaults, and m_speechDrivers and m_captures point at them until setSpeechFactories replaces
// them.
void MainWindow::initSpeechSession()
{
    m_ownSpeechDrivers = std::make_unique<SpeechTransFactory>(m_threadPool);
    m_ownCaptures = std::make_unique<MediaCaptureFactory>();
    m_speechDrivers = m_ownSpeechDrivers.get();
    m_captures = m_ownCaptures.get();
    m_speechSession = std::make_unique<SpeechSession>(*this, *m_speechDrivers, *m_captures);
}

void MainWindow::initRecognitionRoad()
{
    // This dereferences the session, the sentence store and the transcript merger, so it must run
    // after initSpeechSession and initSentenceModel.
    m_recognitionRoad = std::make_unique<RecognitionRoad>(m_speechSession->state(), *this, *m_sentenceStore,
                                                          *m_transcriptMerger, requests());
    // The driver's recognitions and speaker-attributed results go straight to the road and the speakers.
    m_speechSession->setRecognitionReceivers(m_recognitionRoad.get(), m_speakerAttribution.get());
}

void MainWindow::setSpeechFactories(SpeechDriverFactory *drivers, CaptureFactory *captures)
{
    // A null argument falls back to the window's own factory. Because the owned factories are
    // never released here, passing nullptr restores the defaults.
    m_speechDrivers = drivers ? drivers : m_ownSpeechDrivers.get();
    m_captures = captures ? captures : m_ownCaptures.get();
    m_speechSession->setFactories(*m_speechDrivers, *m_captures);
}

// ---- the buttons ----

void MainWindow::on_toolButtonT3B1_clicked()
{
    m_speechSession->toolButtonT3B1Clicked();
}

void MainWindow::on_pushButtonT3Y1Start_clicked()
{
    m_speechSession->pushButtonT3Y1StartClicked();
}

void MainWindow::applyMeetingSwitch(int value)
{
    m_speechSession->applyMeetingSwitch(value);
}

void MainWindow::speechClassEnded()
{
    m_speechSession->classEnded();
}

// ---- the session's slots ----

void MainWindow::slot_speechProcess()
{
    m_speechSession->speechProcess();
}

void MainWindow::slot_speechTsCancel(int reason, int errorcode)
{
    m_speechSession->speechTsCancel(reason, errorcode);
}

void MainWindow::slot_speechReconeect()
{
    m_speechSession->speechReconeect();
}

void MainWindow::slot_speechNode()
{
    m_speechSession->speechNode();
}

void MainWindow::slot_speechReconnect(bool)
{
    // The bool carried by the confirmation signal is ignored; every restart goes the same way.
    m_speechSession->speechReconnect();
}

void MainWindow::slot_updatedFromLanguages()
{
    m_speechSession->updatedFromLanguages();
}

void MainWindow::slot_audioInputSelectChanged(QString deviceId, bool outputDeviceChecked)
{
    m_speechSession->audioInputSelectChanged(deviceId, outputDeviceChecked);
}

// ---- the clear button and its confirmation ----

void MainWindow::on_toolButtonT3B9_clicked()
{
    // The dialog's parent is the window. Its success signal is wired in the callback that
    // showConfirmDialog receives.
    auto *dialog = new ConfirmDialog(this);
    showConfirmDialog(dialog, QObject::tr("当前所有字幕中的历史记录将全部清空。\n确认清屏吗?"), QObject::tr(" 清屏 "),
                      QObject::tr("取消"), [this, dialog] {
                          // Queued, so the clearing runs in a later turn of the event loop, after
                          // the dialog's emission has returned.
                          connect(dialog, &ConfirmDialog::s_success, this, &MainWindow::slot_tsclear, Qt::QueuedConnection);
                      });
}

void MainWindow::slot_tsclear(bool)
{
    // This clears the stored sentences, the list and all three live boxes. Then only the subtitle
    // window of the current mode is emptied, and only if it is shown. For example, in full mode
    // with the full window hidden, neither subtitle window is touched.
    clearTranscript();
    if (m_bFullDeskshow) {
        if (DeskShow2Full *full = m_deskshow2Full; full && full->isVisible())
            full->cleanContent();
    } else if (DeskShow2 *compact = m_deskshow2; compact && compact->isVisible()) {
        compact->cleanContent();
    }
}

// ---- the window as the session's host ----

void MainWindow::emitSpeechRunCmd(int cmd)
{
    emit s_speechRunCmd(cmd);
}

void MainWindow::connectSpeechRunCmd(SpeechDriverObject *driver)
{
    // Queued: every later command is posted to the thread the driver object lives in and is never
    // run inside emitSpeechRunCmd.
    connect(this, &MainWindow::s_speechRunCmd, driver, &SpeechDriverObject::slot_setRunCmd, Qt::QueuedConnection);
}

bool MainWindow::isTestWavChecked() const
{
    return ui->radioButtonT3BTest2->isChecked();
}

bool MainWindow::findSpeakerMapping(const QString &speakerId, SpeakerVoiceprintMatch &mapping) const
{
    // A missing id returns false and leaves the argument as it was; a hit copies the stored match
    // into it.
    const auto it = m_speakerVoiceprintMap.constFind(speakerId);
    if (it == m_speakerVoiceprintMap.constEnd())
        return false;
    mapping = it.value();
    return true;
}

bool MainWindow::findSpeakerRename(const QString &speakerId, QString &name) const
{
    // Same contract as findSpeakerMapping: false leaves the name unchanged.
    const auto it = m_speakerRenameMap.constFind(speakerId);
    if (it == m_speakerRenameMap.constEnd())
        return false;
    name = it.value();
    return true;
}

void MainWindow::setTestRadioButtonsEnabled(bool enabled)
{
    for (QWidget *w : {ui->radioButtonT3BTest1, ui->radioButtonT3BTest2, ui->radioButtonT3BTest3})
        w->setEnabled(enabled);
}

void MainWindow::setDeskShowAudioInputSelectChanged(const QString &inputDeviceId, bool outputDeviceChecked)
{
    emit s_setDeskShowAudioInputSelectChanged(inputDeviceId, outputDeviceChecked);
}

void MainWindow::showSpeechReconnectPrompt()
{
    // At most one prompt: while one is held, a second call only logs.
    if (m_speechReconnectPrompt) {
        qWarning() << "slot_speechNode, the prompt is already open";
        return;
    }
    auto *dialog = new ConfirmDialog(this);
    m_speechReconnectPrompt = dialog;
    // An empty cancel text is passed, so only the restart choice is offered.
    showConfirmDialog(dialog, QObject::tr("语音采集已中断，请重新开始"), QObject::tr("重新开始"), QString(), [this, dialog] {
        connect(dialog, &ConfirmDialog::s_success, this, &MainWindow::slot_speechReconnect, Qt::QueuedConnection);
    });
}

void MainWindow::closeSpeechReconnectPrompt()
{
    // Without an open prompt this does nothing.
    if (ConfirmDialog *dialog = m_speechReconnectPrompt) {
        qInfo() << "closeSpeechReconnectPrompt, the class ended while the prompt was open";
        dialog->close();
    }
}

void MainWindow::onAudioInputStateChanged(bool hasInput)
{
    qDebug() << "Audio input state changed:" << hasInput;
    if (speechState().m_bMuted)
        return;
    const QString image = hasInput ? "t3microphone_speaking" : "t3microphone_normal";
    ui->toolButtonT3B2->setHoverStyleAndIcon(MainWindowStyles::kCaptionActive,
                                             QString(":/resources/images/%1_hover@2x.png").arg(image));
    ui->toolButtonT3B2->setNormalStyleAndIcon(MainWindowStyles::kCaptionNormal,
                                              QString(":/resources/images/%1@2x.png").arg(image));
}

SpeechRunState &MainWindow::speechState()
{
    // The run state lives in the session, so both accessors are valid only after
    // initSpeechSession.
    return m_speechSession->state();
}

const SpeechRunState &MainWindow::speechState() const
{
    return m_speechSession->state();
}
