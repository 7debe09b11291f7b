// The windows the main window builds once and keeps (the subtitle windows and their companions, the
// dimming layer), hiding its pop-ups, and the subtitle windows' language defaults at class start.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "detectlangsdialog.h"
#include "meetingsetting_dialog.h"
#include "mylangcode.h"
#include "quitgroupchoise.h"
#include "subtitlefeed.h"
#include "toastinfodialog.h"

#include <QDebug>
#include <QElapsedTimer>

namespace {

// One subtitle window's feed (its sentences from the subtitle feed, the rest from the main window) and the
// window's answers; all queued, so that a window always handles them from the event loop, and the main
// window the window's answers too.
void connectSubtitleWindow(MainWindow *mainWindow, SubtitleWindow *window, SubtitleFeed *feed,
                           void (SubtitleFeed::*textSignal)(QVariant), void (MainWindow::*cleanSignal)(int),
                           void (MainWindow::*pauseSignal)(int))
{
    // All eight connections share this queued type: the window's slots and the main window's
    // answer slots run later from the event loop, not inside the emit.
    const auto queued = Qt::QueuedConnection;
    // The caller picks the text signal, so each window gets only its own stream:
    // s_setDeskMultiTarText for the compact window, s_setDeskMultiTarTextFull for the full one.
    QObject::connect(feed, textSignal, window, &SubtitleWindow::slot_multiTarText, queued);
    // Clean and pause also come as a per-window signal pair from the caller, so the main window
    // can empty or pause one window without touching the other.
    QObject::connect(mainWindow, cleanSignal, window, &SubtitleWindow::slot_deskshow2_cleanContent, queued);
    QObject::connect(mainWindow, pauseSignal, window, &SubtitleWindow::slot_deskshow2_pauseInput, queued);
    // Both windows share the audio-input selection signal, so one emit reaches each connected
    // window.
    QObject::connect(mainWindow, &MainWindow::s_setDeskShowAudioInputSelectChanged, window,
                     &SubtitleWindow::slot_deskshow2_audioInputSelectChanged, queued);

    // Closing either window reaches slot_deskshow2_close, which empties both windows, clears the
    // shown languages and sends the class's target languages again.
    QObject::connect(window, &SubtitleWindow::s_close, mainWindow, &MainWindow::slot_deskshow2_close, queued);
    QObject::connect(window, &SubtitleWindow::s_settingChanged, mainWindow, &MainWindow::slot_deskshow2_setting_changed,
                     queued);
    // With bSyncPauseInput on, this answer drives speech itself rather than only the subtitle
    // switch.
    QObject::connect(window, &SubtitleWindow::s_pauseInputChanged, mainWindow,
                     &MainWindow::slot_deskshow2_pauseInputChanged, queued);
    QObject::connect(window, &SubtitleWindow::s_showAudioInputChoise, mainWindow,
                     &MainWindow::slot_deskshow2_showAudioInputChoise, queued);
    QObject::connect(window, &SubtitleWindow::s_hideAudioInputChoise, mainWindow,
                     &MainWindow::slot_deskshow2_hideAudioInputChoise, queued);
}

// Accepts a null pointer and an already hidden window alike, so callers can pass widgets that were
// never built.
void hideIfVisible(QWidget *window)
{
    if (window && window->isVisible())
        window->hide();
}

} // namespace

void MainWindow::createNonModelDialog()
{
    // The flag is set before anything is built, so a later call returns at once and the windows
    // and their connections are not made a second time.
    if (m_bNonModelDialogCreated)
        return;
    m_bNonModelDialogCreated = true;
    QElapsedTimer elapsed;
    elapsed.start();

    createDetectLangsDialog();

    // The toast starts hidden; the microphone button later sets its text and shows it.
    auto *toast = new ToastInfoDialog(this);
    toast->hide();
    m_toastInfoDialog = toast;

    auto *chooser = new QuitGroupChoise(this);
    m_quitGroupChoise = chooser;
    connect(chooser, &QuitGroupChoise::s_showQuitGroupChoise, this, &MainWindow::slot_showQuitGroupChoise,
            Qt::QueuedConnection);
    connect(chooser, &QuitGroupChoise::s_hide, this, &MainWindow::slot_hideQuitGroupChoise, Qt::QueuedConnection);
    chooser->hide();
    qInfo() << "MainWindow::createNonModelDialog m_quitGroupChoise, elapsedTime=" << elapsed.elapsed() << " ms";

    // Top-level windows without a parent: the destructor deletes them.
    auto *compact = new DeskShow2(nullptr);
    m_deskshow2 = compact;
    compact->setMainWindow(this);
    compact->setWindowTitle(QObject::tr("Quessant会议同传 - 桌面字幕"));
    compact->hide();
    // m_subtitleFeed is the sender of the text signal here, so it has to exist before this runs.
    connectSubtitleWindow(this, compact, m_subtitleFeed, &SubtitleFeed::s_setDeskMultiTarText,
                          &MainWindow::s_setDeskCleanContent, &MainWindow::s_setDeskPauseInput);
    qInfo() << "MainWindow::createNonModelDialog m_deskshow2 finished, elapsedTime=" << elapsed.elapsed() << " ms";

    auto *full = new DeskShow2Full(nullptr);
    m_deskshow2Full = full;
    full->setMainWindow(this);
    full->setWindowTitle(QObject::tr("Quessant会议同传 - 桌面字幕"));
    full->hide();
    // The full window gets the Full variants of the feed, clean and pause signals, mirroring the
    // compact window above.
    connectSubtitleWindow(this, full, m_subtitleFeed, &SubtitleFeed::s_setDeskMultiTarTextFull,
                          &MainWindow::s_setDeskCleanContentFull, &MainWindow::s_setDeskPauseInputFull);
    qInfo() << "MainWindow::createNonModelDialog m_deskshow2Full finished, elapsedTime=" << elapsed.elapsed()
            << " ms";
    qInfo() << "MainWindow::createNonModelDialog finished, total elapsedTime=" << elapsed.elapsed() << " ms";
}

void MainWindow::createTransparentOverlay()
{
    // The layer is built once; later calls keep the existing one.
    if (m_transparentOverlay.exists())
        return;
    auto *layer = new QWidget(this);
    layer->setObjectName("transparentOverlay");
    // Black at alpha 128 of 255 is about half see-through and dims the tabs under it.
    layer->setStyleSheet("#transparentOverlay { background-color: rgba(0, 0, 0, 128); }");
    // The size is taken from the tab widget as it is when the layer is built.
    layer->setGeometry(ui->tabWidget->geometry());
    // Mouse events on the layer do not pass on to the parent window.
    layer->setAttribute(Qt::WA_NoMousePropagation);
    layer->setWindowFlags(layer->windowFlags() | Qt::FramelessWindowHint);
    layer->hide();
    m_transparentOverlay = layer;
}

void MainWindow::hideNonModelDialogs()
{
    // The subtitle windows stay as they are: they belong to the desktop, not to this window.
    hideIfVisible(m_languageChoise2.widget());
    hideIfVisible(m_audioInputChoise.widget());
    hideIfVisible(m_meetingCodeDialog.widget());
    // Its pickers are windows of their own: hideAll takes them down with it.
    if (m_meetingSettingDialog)
        m_meetingSettingDialog->hideAll();
    hideIfVisible(m_deskSettingDialog.widget());
    hideIfVisible(m_accurateTransInfoDialog.widget());
    // Unlike the meeting settings, the language-detection dialog is taken down only when it is
    // showing.
    if (m_detectLangsDialog && m_detectLangsDialog->isVisible())
        m_detectLangsDialog->hideAll();
    hideIfVisible(m_userInfoDialog.widget());
    hideIfVisible(m_quotaPromptDialog.widget());
    hideIfVisible(m_toastInfoDialog.widget());
}

void MainWindow::initDeskShowLangSettings(bool isFullDeskshow)
{
    // Both windows must exist; otherwise no defaults are set and the sync switch is left as it is.
    if (!m_deskshow2.exists() || !m_deskshow2Full.exists())
        return;
    // These are the class's target languages, the same list that sendStudentTranLangsAnew reports.
    const QVector<int> ids = getAllLangIds(0);
    auto apply = [&](auto *window) {
        DeskShow2SettingInfo setting = window->getSetting();
        LangSettingInfo &langs = setting.langSetting;
        // Languages the user already arranged stay as they are.
        if (langs.langs.isEmpty()) {
            for (int id : ids) {
                OneLangSettingInfo one;
                one.langId = id;
                // Without a language-code object the name stays empty.
                one.langName = m_langCode ? m_langCode->getLangName(id, g_languageType) : QString();
                // Full-screen subtitles start larger: 24 against 20 on the compact window.
                one.fontSize = isFullDeskshow ? 24 : 20;
                one.isBoldFont = false;
                one.fontColor = QColor(Qt::white);
                // Each language inherits the list-wide show-name and highlight choices.
                one.isShowLangName = langs.isShowLangName;
                one.isEnableHighLightFont = langs.isEnableHighLightFont;
                langs.langs.append(one);
            }
            langs.isFull = isFullDeskshow;
        }
        setting.isFullDeskshow = isFullDeskshow;
        setting.logoSetting.isFull = isFullDeskshow;
        // After clearSetting, the built setting is both applied and stored as the window's
        // default.
        window->clearSetting();
        window->setSetting(setting);
        window->setDefaultSetting(setting);
    };
    // Only the window of the chosen mode gets defaults; the other keeps its setting.
    if (isFullDeskshow)
        apply(m_deskshow2Full.get());
    else
        apply(m_deskshow2.get());
    // Sync is switched on at each class start; the call writes it into both windows' settings and
    // matches their pause buttons to the speech state.
    m_bSyncPauseInput = true;
    slot_deskshow2_subtitleToggleSettingChanged(true);
}
