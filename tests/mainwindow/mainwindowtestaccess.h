#pragma once

#include "config.h"
#include "deskshow2.h"
#include "fontsubstitution.h"
#include "initresources.h"
#include "deskshow2full.h"
#include "detectlangsdialog.h"
#include "jsfunc.h"
#include "logagentcheck.h"
#include "mainwindow.h"
#include "quitgroupchoise.h"
#include "speechsession.h"
#include "toastinfodialog.h"

#include <QDebug>
#include <QList>
#include <QPropertyAnimation>
#include <QTemporaryDir>

// What the tests of the main window read and set that its later parts will fill (owned windows, class and
// speech state), through the window's friend declaration.
struct MainWindowTestAccess
{
    static bool &showLangCh2(MainWindow &w) { return w.m_bShowLangCh2; }
    static bool &showSpeakerColumn(MainWindow &w) { return w.m_bShowSpeaker; }
    static bool accurateTransMode(MainWindow &w) { return w.m_bAccurateTransMode; }
    static bool &fullDeskshow(MainWindow &w) { return w.m_bFullDeskshow; }

    static bool microphoneGranted(MainWindow &w) { return w.m_microphoneGranted; }
    static void setMicrophoneGranted(MainWindow &w, bool granted) { w.m_microphoneGranted = granted; }
    static const std::list<am::DEVICE_AUDIOS> &inputDevices(MainWindow &w) { return w.m_inputDevices; }
    static const std::list<am::DEVICE_AUDIOS> &outputDevices(MainWindow &w) { return w.m_outputDevices; }
    static UserInfo &userInfo(MainWindow &w) { return w.m_userInfo; }
    static MyLangCode *langCode(MainWindow &w) { return w.m_langCode; }
    static int textSize(MainWindow &w) { return w.m_textSize; }
    static bool firstShowAccurateTrans(MainWindow &w) { return w.m_bFirstShowAccurateTrans; }
    static QTimer *heartbeatTimer(MainWindow &w) { return w.m_heartbeatTimer; }
    static QTimer *mouseTimer(MainWindow &w) { return w.m_mouseTimer; }
    // The frameless window's drag, resize and full-screen state.
    static int edgeFlags(MainWindow &w) { return w.m_edgeFlags; }
    static bool dragging(MainWindow &w) { return w.m_bDragging; }
    static bool resizing(MainWindow &w) { return w.m_bResizing; }
    static bool &panelsShown(MainWindow &w) { return w.m_bPanelsShown; }
    // The bars' slides of full screen that have not stopped yet.
    static QList<QPropertyAnimation *> runningSlides(MainWindow &w)
    {
        QList<QPropertyAnimation *> out;
        for (QPropertyAnimation *a : w.findChildren<QPropertyAnimation *>()) {
            if (a->state() == QAbstractAnimation::Running)
                out << a;
        }
        return out;
    }
    static QList<QTimer *> queryTimers(MainWindow &w)
    {
        return {w.m_5minQueryTimer, w.m_10sQueryTimer, w.m_5sQueryTimer, w.m_1sQueryTimer};
    }
    static QThreadPool *threadPool(MainWindow &w) { return w.m_threadPool; }

    // Owned windows, as the page and overlay parts will make them.
    static void setDeskShow2(MainWindow &w, DeskShow2 *overlay) { w.m_deskshow2 = overlay; }
    static void setDeskShow2Full(MainWindow &w, DeskShow2Full *overlay) { w.m_deskshow2Full = overlay; }
    static void setQuitGroupChoise(MainWindow &w, QuitGroupChoise *chooser) { w.m_quitGroupChoise = chooser; }
    static void setToastInfoDialog(MainWindow &w, ToastInfoDialog *toast) { w.m_toastInfoDialog = toast; }
    static void setTransparentOverlay(MainWindow &w, QWidget *layer) { w.m_transparentOverlay = layer; }
    // A stand-in for a window class that is not built yet: any widget, held (and deleted) like the real one.
    template <typename T>
    static void setOwned(OwnedObject<T> &member, QWidget *window)
    {
        member.reset(window);
    }
    static void setOwnedStandIns(MainWindow &w, const QList<QWidget *> &windows)
    {
        // In the order of the destructor's own list, after the overlays and the chooser.
        int i = 0;
        auto next = [&]() { return i < windows.size() ? windows.at(i++) : nullptr; };
        setOwned(w.m_languageChoise2, next());
        setOwned(w.m_audioInputChoise, next());
        setOwned(w.m_userInfoDialog, next());
        setOwned(w.m_quotaPromptDialog, next());
        setOwned(w.m_accurateTransInfoDialog, next());
        setOwned(w.m_appUpgradeDialog, next());
        setOwned(w.m_appNoticeDialog, next());
        setOwned(w.m_appDownloadDialog, next());
        setOwned(w.m_detectLangsDialog, next());
        setOwned(w.m_meetingCodeDialog, next());
        setOwned(w.m_meetingSettingDialog, next());
        setOwned(w.m_deskSettingDialog, next());
    }
    static QWidget *appUpgradeDialog(MainWindow &w) { return w.m_appUpgradeDialog.widget(); }
    static QWidget *appNoticeDialog(MainWindow &w) { return w.m_appNoticeDialog.widget(); }
    static QWidget *appDownloadDialog(MainWindow &w) { return w.m_appDownloadDialog.widget(); }
    // The log-collection agent's check the window runs (made on first use; a test may put its own).
    static std::unique_ptr<LogAgentCheck> &logAgentCheck(MainWindow &w) { return w.m_logAgentCheck; }

    // The meeting page and the windows that createNonModelDialog makes.
    static bool &webPreLoaded(MainWindow &w) { return w.m_bWebPreLoaded; }
    static bool &webLoaded(MainWindow &w) { return w.m_bWebLoaded; }
    static bool &upgradeChecked(MainWindow &w) { return w.m_bUpgradeChecked; }
    static WebBrowser *webBrowser(MainWindow &w) { return w.m_webBrowser; }
    static JsFunc *jsFunc(MainWindow &w) { return w.m_jsFunc; }
    static QWebChannel *webChannel(MainWindow &w) { return w.m_webChannel; }
    static QVector<int> &webRecentlyUsedLangs(MainWindow &w) { return w.m_webRecentlyUsedLangs; }
    static QVector<QString> &notRemindAgainFlags(MainWindow &w) { return w.m_notRemindAgainFlags; }
    static DeskShow2 *deskShow2(MainWindow &w) { return w.m_deskshow2; }
    static DeskShow2Full *deskShow2Full(MainWindow &w) { return w.m_deskshow2Full; }
    static DetectLangsDialog *detectLangsDialog(MainWindow &w) { return w.m_detectLangsDialog; }
    static QWidget *toastInfoDialog(MainWindow &w) { return w.m_toastInfoDialog.widget(); }
    static QWidget *quitGroupChoise(MainWindow &w) { return w.m_quitGroupChoise.widget(); }
    static QWidget *transparentOverlay(MainWindow &w) { return w.m_transparentOverlay.widget(); }
    static bool &syncPauseInput(MainWindow &w) { return w.m_bSyncPauseInput; }
    // Connections of one of the window's signals, by its normalised signature.
    static int receivers(MainWindow &w, const char *signal)
    {
        return w.receivers(QByteArray("2") + QMetaObject::normalizedSignature(signal));
    }

    // Meeting control: account, class and language state, the periodic queries, the request sink.
    static QVector<int> &recentlyUsedLangs(MainWindow &w) { return w.m_recentlyUsedLangs; }
    static QVector<LanguageItemData> &langList(MainWindow &w) { return w.m_langList; }
    static QWidget *quotaPrompt(MainWindow &w) { return w.m_quotaPromptDialog.widget(); }
    static QTimer *timer5min(MainWindow &w) { return w.m_5minQueryTimer; }
    static QTimer *timer5s(MainWindow &w) { return w.m_5sQueryTimer; }
    static QTimer *timer10s(MainWindow &w) { return w.m_10sQueryTimer; }
    static QTimer *timer3s(MainWindow &w) { return w.m_1sQueryTimer; }
    static void logout(MainWindow &w) { w.slot_logout(0, 0, 0, 0); }
    static QMap<QString, SpeakerVoiceprintMatch> &speakerVoiceprintMap(MainWindow &w) { return w.m_speakerVoiceprintMap; }
    static QMap<QString, QString> &speakerRenameMap(MainWindow &w) { return w.m_speakerRenameMap; }
    static std::list<am::DEVICE_AUDIOS> &outputDevicesList(MainWindow &w) { return w.m_outputDevices; }
    static std::list<am::DEVICE_AUDIOS> &inputDevicesList(MainWindow &w) { return w.m_inputDevices; }
    static QWidget *audioInputChoise(MainWindow &w) { return w.m_audioInputChoise.widget(); }
    static bool &speakerSwitch(MainWindow &w) { return w.m_bSpeakerSwitch; }
    static bool &speakerSwitchClassEnded(MainWindow &w) { return w.m_bSpeakerSwitchClassEnded; }


    // Class start, runtime status and messaging.
    static RuntimeStatus &runtimeStatus(MainWindow &w) { return w.m_runtimeStatus; }
    static IMProcessor *imProcessor(MainWindow &w) { return w.m_imProcessor; }
    // Class end: the messaging wrapper and capture object a class would have, the end-or-leave guard.
    static void setImProcessor(MainWindow &w, IMProcessor *im) { w.m_imProcessor = im; }
    static const ClassEndGuard &classEnd(MainWindow &w) { return w.m_classEnd; }
    static const QVector<LibraryInfo> &hotWordLibraries(MainWindow &w) { return w.m_hotWordLibraries; }
    static const QVector<LibraryInfo> &termLibraries(MainWindow &w) { return w.m_termLibraries; }
    // The window's own sink (a ServiceI per call on its pool), for a recorder that hands calls on to it.
    static RequestSink *serviceSink(MainWindow &w)
    {
        w.requests();
        return w.m_serviceSink.get();
    }
};

// The form's controls by object name.
template <typename T>
QList<T *> formChildren(QWidget &window, const QString &name)
{
    // The transcript rows are built from a form of their own whose names (widget_2, textEdit_3, ...) the
    // main form uses too: a row's objects are not the form's.
    QList<T *> found;
    for (T *object : window.findChildren<T *>(name)) {
        bool inRow = false;
        for (QObject *o = object; o && !inRow; o = o->parent())
            inRow = o->inherits("TransSentenceItem");
        if (!inRow)
            found.append(object);
    }
    return found;
}

template <typename T>
T *control(QWidget &window, const char *name)
{
    const QList<T *> found = formChildren<T>(window, QString::fromLatin1(name));
    if (found.isEmpty()) {
        qWarning("control %s not found", name);
        return nullptr;
    }
    return found.first();
}

// What the program sets up before its window exists: resources and fonts; and a data folder, per-user
// folder and config.ini of the test's own, in tmp.
inline bool prepareMainWindowEnvironment(const QTemporaryDir &tmp)
{
    if (!tmp.isValid())
        return false;
    varnoltInitResources();
    platform::installFontSubstitutions();
    qputenv("XDG_DATA_HOME", tmp.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toLocal8Bit());
    Config::setPathOverride(tmp.filePath("config.ini"));
    return true;
}
