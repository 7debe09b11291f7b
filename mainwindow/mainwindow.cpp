// Construction, reset and teardown of the main window.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "config.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "groupmessagerouter.h"
#include "livetextboxes.h"
#include "logagentcheck.h"
#include "mainwindowstyles.h"
#include "mediabase.h"
#include "mylangcode.h"
#include "placeholdercolor.h"
#include "recordingcleanup.h"
#include "sentencestore.h"
#include "recognitionroad.h"
#include "speakerattribution.h"
#include "speechdriver.h"
#include "speechdriverobject.h"
#include "speechfactories.h"
#include "speechruncmd.h"
#include "speechsession.h"
#include "timsdk.h"
#include "transcriptmerger.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QNetworkProxyFactory>
#include <QTabBar>
#include <QThreadPool>
#include <QTimer>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    m_constructionTimer.start();

    // 1. Members take their declared values; the periodic queries get their intervals and slots at log-in.
    m_bWebPreLoaded = !Config::GetWebURLPreLoad();
    m_5minQueryTimer = new QTimer(this);
    m_10sQueryTimer = new QTimer(this);
    m_5sQueryTimer = new QTimer(this);
    m_1sQueryTimer = new QTimer(this);

    // 2-3
    qInfo() << "MainWindow::MainWindow";
    cleanupMediaRecorderFiles();

    // 4. The form, in the interface font everywhere.
    QFont font;
    font.setFamily(Common::getDefaultFontFamily());
    ui->setupUi(this);
    Common::setWidgetFont(this, font);
    qInfo() << "MainWindow::MainWindow, font set for all children, elapsedTime=" << m_constructionTimer.elapsed()
            << " ms";

    // 5. A frameless window that draws its own background.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_QuitOnClose);
    setMouseTracking(true);
    centralWidget()->setMouseTracking(true);

    // 6. Which bands of the bare areas are window edges; pages are switched in code, not by tabs.
    ui->widgetTop2->setEdgeRows(1, 1, 0);
    ui->tab1->setEdgeRows(0, 1, 1);
    ui->tab2->setEdgeRows(0, 1, 1);
    ui->widgetT3Bottom2->setEdgeRows(0, 1, 1);
    ui->widgetT3Mid->setEdgeRows(0, 1, 0);
    ui->tabWidget->tabBar()->hide();

    // 7-9
    m_threadPool = new QThreadPool(this);
    m_threadPool->setMaxThreadCount(10);
    // The speech session holds the speech state the layout reads from here on.
    initSpeechSession();
    m_langCode = new MyLangCode();
    Common::getLocalMacAndIp(m_localMac, m_localIP);
    qInfo() << "MainWindow::MainWindow, localMac=" << m_localMac << " localIP=" << m_localIP;

    // 10-11
    resetUserInfo();
    ui->labelT1UserRet->hide();
    ui->labelT1PasswdRet->hide();
    ui->pushButtonT1Enter->setEnabled(false);
    setTabOrder(ui->lineEditT1User, ui->lineEditT1Passwd);
    setTabOrder(ui->lineEditT1Passwd, ui->pushButtonT1Enter);
    // The hints stay grey whatever colour the field's style sheet gives its text.
    keepPlaceholderColor(ui->lineEditT1User, QColor(168, 171, 178));
    keepPlaceholderColor(ui->lineEditT1Passwd, QColor(168, 171, 178));

    // 12-13. The process ignores the system proxy settings; then the meeting page.
    qInfo() << "MainWindow::MainWindow, start webEngine init";
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    initWebPage();

    // 14-16
    m_mouseTimer = new QTimer(this);
    connect(m_mouseTimer, &QTimer::timeout, this, &MainWindow::slot_timerMouse);
    m_mouseTimer->setInterval(200);
    initToolButtonStyles();
    m_heartbeatTimer = new QTimer(this);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &MainWindow::slot_timerHearbeat, Qt::QueuedConnection);
    m_heartbeatTimer->setInterval(10000);

    // 17. The live text boxes lose their design filler and take the live colour.
    for (DynamicTextEdit2 *edit : {ui->textEdit_1, ui->textEdit_2, ui->textEdit_3}) {
        edit->clear();
        edit->setTextColor(QColor(102, 36, 230, 255));
    }

    // 18. The configured interface language: checking its button runs the switch at once.
    g_languageType = Config::GetDefaultLanguage().toInt();
    const QString defaultLanguage = Config::GetDefaultLanguage();
    if (defaultLanguage == "2")
        ui->radioButtonT1EN->setChecked(true);
    else
        ui->radioButtonT1CN->setChecked(true);

    // 19
    m_textSize = 16;
    ui->listWidget->setTextSize(m_textSize);
    for (DynamicTextEdit2 *edit : {ui->textEdit_1, ui->textEdit_2, ui->textEdit_3})
        edit->changeTextSize(m_textSize);

    // 20. Only logged.
    const QString localeName = QLocale::system().name();
    QString languageTag;
    if (localeName.startsWith("zh"))
        languageTag = "zh_CN";
    else if (localeName.startsWith("en"))
        languageTag = "en_US";
    else
        languageTag = QString("other(%1)").arg(localeName);
    qInfo() << "System locale:" << localeName << ", Language type:" << languageTag;

    // 21-22
    ui->widgetT2TopTest->hide();
    ui->groupBoxT3ButtonTest->hide();
    tabChange(ui->tab1, true);

    // 23
    const QString account = loadLoginAccount();
    if (!account.isEmpty())
        ui->lineEditT1User->setText(account);

    // 24. The log-in card is painted by the window itself. These widgets are not polished yet, and their
    // first polish would reuse what the style-sheet engine parsed of the form's sheets while the form was laid
    // out in the application font: the form's white title bar over the card's picture until some later
    // repolish. Polished first, they take the new sheet at once.
    for (QWidget *w : {static_cast<QWidget *>(ui->widgetTop2), static_cast<QWidget *>(ui->widgetTop),
                       static_cast<QWidget *>(ui->tab1), static_cast<QWidget *>(ui->tabWidget)}) {
        w->ensurePolished();
        w->setStyleSheet("background: transparent;");
    }

    // 25-27
    qInfo() << "TIMGetSDKVersion:" << TIMGetSDKVersion();
    m_bFirstShowAccurateTrans = loadFirstShowAccurateTransFlag();
    adjustLayoutBySpeechRunStat();

    // 28-29
    do_getLogConfig();
    // The sentence store and the merge rules; the list's removal notice reaches the store.
    initSentenceModel();
    // The road of the session's recognitions, over the store and the requests.
    initRecognitionRoad();

    // 30-31
    initMainWindow();
    qInfo() << "MainWindow::MainWindow finished, elapsedTime=" << m_constructionTimer.elapsed() << " ms";
}

MainWindow::~MainWindow()
{
    qInfo() << "~MainWindow start...";
    m_heartbeatTimer->stop();
    // A running speech driver holds a worker of the pool, which waits for it when it is deleted: the exit
    // goes to the driver at once, since no event loop will deliver a queued command any more.
    if (speechState().m_speechTrans) {
        QMetaObject::invokeMethod(speechState().m_speechTrans->driverObject(), "slot_setRunCmd", Qt::DirectConnection,
                                  Q_ARG(int, SpeechRunCmd_Exit));
        speechState().m_speechTrans = nullptr;
    }
    delete m_langCode;
    m_langCode = nullptr;
    m_jsFunc.destroy();

    // The windows it owns, each only when it exists; the overlays are top-level and die only here.
    m_deskshow2.destroy();
    m_deskshow2Full.destroy();
    m_languageChoise2.destroy();
    m_audioInputChoise.destroy();
    m_userInfoDialog.destroy();
    m_quotaPromptDialog.destroy();
    m_toastInfoDialog.destroy();
    m_accurateTransInfoDialog.destroy();
    m_appUpgradeDialog.destroy();
    m_appNoticeDialog.destroy();
    m_appDownloadDialog.destroy();
    m_detectLangsDialog.destroy();
    m_quitGroupChoise.destroy();

    shutDownMessaging();
    delete speechState().m_media;
    speechState().m_media = nullptr;
    m_transparentOverlay.destroy();

    // Nothing of the window's may run on its pool once it is gone: the meeting-service calls in flight are
    // aborted and every worker is waited for here, so that none logs after the last line below or replies
    // to a window that no longer exists.
    const int poolStopMs = 5000;
    if (m_serviceSink && !m_serviceSink->shutdown(poolStopMs))
        qWarning() << "~MainWindow, meeting-service calls still running after" << poolStopMs << "ms";
    else if (!m_threadPool->waitForDone(poolStopMs))
        qWarning() << "~MainWindow, the thread pool is still busy after" << poolStopMs << "ms";

    delete ui;
    ui = nullptr;
    qInfo() << "~MainWindow end";
}

void MainWindow::initMainWindow()
{
    qInfo() << "MainWindow::initMainWindow starting...";
    m_class.bClassStarted = false;
    m_bUpgradeChecked = false;
    speechState().m_offsetCurrent = 0;
    speechState().m_offsetLast = 0;
    clearSentenceStores();

    setSecondTargetColumnShown(false);

    m_bShowSpeaker = false;
    ui->listWidget->showSpeaker(false);
    ui->widget_15->hide();
    ui->widget_23->hide();
    adjustLayoutBySpeechRunStat();

    m_termLibraries.clear();
    m_hotWordLibraries.clear();
    m_optimizeLibraries.clear();
    m_sensitiveLibraries.clear();
    qInfo() << "MainWindow::initMainWindow finished";
}

void MainWindow::initToolButtonStyles()
{
    struct Row
    {
        MyToolButton *button;
        const char *image;
    };
    const Row rows[] = {
        {ui->toolButtonT3B0, "t3mutilrecog"}, {ui->toolButtonT3B2, "t3microphone_normal"},
        {ui->toolButtonT3B3, "t3tstext"},     {ui->toolButtonT3B4, "t3deskshow"},
        {ui->toolButtonT3B5, "t3classcode"},  {ui->toolButtonT3B6, "t3fontsize"},
        {ui->toolButtonT3B7, "t3fullscreen"}, {ui->toolButtonT3B9, "t3clear"},
        {ui->toolButtonT3B8, "t3setting"},
    };
    for (const Row &row : rows) {
        const QString base = QString(":/resources/images/%1").arg(row.image);
        const bool menu = row.button == ui->toolButtonT3B3;
        row.button->setHoverStyleAndIcon(menu ? MainWindowStyles::kCaptionActiveMenu : MainWindowStyles::kCaptionActive,
                                         base + "_hover@2x.png");
        row.button->setNormalStyleAndIcon(menu ? MainWindowStyles::kCaptionNormalMenu : MainWindowStyles::kCaptionNormal,
                                          base + "@2x.png");
    }
}

void MainWindow::cleanupMediaRecorderFiles()
{
    const QString dir = QDir::cleanPath(Common::getAppDataPath() + "/mediarecorder");
    const RecordingCleanupResult result =
        removeExpiredRecordings(dir, QDateTime::currentDateTime().addDays(-15));
    if (!result.dirExists)
        return;
    qInfo() << "cleanupMediaRecorderFiles finished, dir:" << dir << ", fileCount:" << result.fileCount
            << ", removedCount:" << result.removedCount;
}
