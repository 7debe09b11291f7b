#include "startup.h"

#include "common.h"
#include "config.h"
#include "crashreport.h"
#include "displayinfo.h"
#include "dpichange.h"
#include "fontsubstitution.h"
#include "fontweightfloor.h"
#include "initresources.h"
#include "logfile.h"
#include "mainwindow.h"
#include "privatefiles.h"
#include "sharedmemoryprobe.h"
#include "terminationsignals.h"
#include "translation.h"
#include "usersettingsstore.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTextCodec>

#include <cmath>
#include <cstdio>
#include <memory>

bool claimSingleInstance(QSharedMemory &shared)
{
    if (shared.attach(QSharedMemory::ReadWrite)) {
        // A System V segment outlives a copy that was killed: when nobody but us is attached, it is a
        // leftover, and detaching the last attachment removes it.
        if (platform::sharedMemoryAttachCount(shared) != 1) {
            shared.detach();
            return false;
        }
        qWarning() << "claimSingleInstance: taking over the segment of a copy that did not end normally";
        shared.detach();
    }
    return shared.create(1, QSharedMemory::ReadWrite);
}

QStringList ownFolders()
{
    QStringList candidates;
    candidates << QDir::cleanPath(Common::getAppDataPath());
    // The per-user store: QSettings keeps the organisation's files in one folder of the config home.
    candidates << QFileInfo(QSettings(QString::fromLatin1(UserSettingsStore::kOrganisation), "Varnolt").fileName())
                      .absolutePath();
    // The web engine keeps the page's cookies and storage, and its cache, under the application's name.
    candidates << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    candidates << QStandardPaths::writableLocation(QStandardPaths::CacheLocation);

    // Never the program's own folder (the data folder falls back to it), nor a folder that holds it, nor
    // the shared homes themselves.
    const QString appDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QStringList shared = {QDir::cleanPath(QDir::homePath()),
                                QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)),
                                QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
                                QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)),
                                QStringLiteral("/")};
    QStringList folders;
    for (const QString &candidate : qAsConst(candidates)) {
        const QString folder = QDir::cleanPath(candidate);
        if (candidate.isEmpty() || folders.contains(folder) || shared.contains(folder))
            continue;
        if (appDir == folder || appDir.startsWith(folder + "/"))
            continue;
        folders << folder;
    }
    return folders;
}

void tightenOwnFolders()
{
    for (const QString &folder : ownFolders()) {
        const QStringList changed = platform::tightenTree(folder);
        if (!changed.isEmpty())
            qWarning().noquote() << "tightenOwnFolders, readable by others until now, now for this user alone:"
                                        + folder + ", entries:" + QString::number(changed.size());
    }
}

namespace {

// The program's own folder before the application object exists (the folder applicationDirPath() gives
// later). Not argv[0]'s: started through a link (/usr/bin/varnolt) or found on PATH, that names another
// folder or none at all, and the settings beside the program would not be found.
QString programDir(int argc, char *argv[])
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return QFileInfo(self).absolutePath();
    return argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() : QString();
}

void disableWebEngineGpu()
{
    // Keep flags the environment already carries (--no-sandbox when running as root).
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--disable-gpu"))
        return;
    flags = flags.isEmpty() ? QByteArray("--disable-gpu") : flags + " --disable-gpu";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

int varnoltMain(int argc, char *argv[])
{
    // Before anything makes a file: what the client writes is for this user alone.
    platform::restrictNewFilesToOwner();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    installCrashReports();
    qDebug() << "Q_OS_other";

    int width = 0;
    int height = 0;
    if (!platform::primaryDisplayResolution(width, height)) {
        qWarning() << "Failed to get system display resolution.";
        width = 0;
        height = 0;
    }

    const QString appDirPath = programDir(argc, argv);
    const bool highDpiEnabled = Config::GetHighDpiScalingEnable(appDirPath);
    const bool highDpiSupport = highDpiWanted(highDpiEnabled, width, height);
    if (highDpiSupport) {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Ceil);
    }

    // Like the high-DPI switch, read before the application object exists: from the executable's folder.
    const bool gpuDisabled = Config::GetWebEngineDisableGpu(appDirPath);
    if (gpuDisabled)
        disableWebEngineGpu();

    const QString fontsConf = platform::installFontWeightFloor(appDirPath);

    // The meeting page's web engine shares its GL contexts with the widgets; it must be said before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Asked to end (session logout, kill, Ctrl-C): leave the event loop the normal way, so that the windows
    // close, the log is written out and the single-instance segment is released.
    platform::TerminationSignals termination;
    termination.install();
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &app, [](int sig) {
        qWarning() << "Received" << platform::TerminationSignals::signalName(sig) << ", quitting";
        QCoreApplication::quit();
    });
    refreshCrashReportPaths();
    varnoltInitResources();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

    // Without a usable config.ini every switch is off, logging too: say so where it can be seen.
    const QString configProblem = Config::fileProblemLine();
    if (!configProblem.isEmpty()) {
        std::fprintf(stderr, "%s\n", configProblem.toLocal8Bit().constData());
        std::fflush(stderr);
    }

    setLogLevel(Config::GetLogLevel());
    const bool logEnabled = Config::GetLogEnable();
    if (logEnabled) {
        const QString logDir = Common::getAppDataPath() + "/log";
        if (!Common::ensureDirExists(logDir))
            qWarning() << "create log dir failed.";
        installOutputMessage();
    }

    const QString buildTime = buildTimeText(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    qWarning() << "appDirPath:" << appDirPath << ", appDataDirPath:" << Common::getAppDataPath()
               << ", appVersion:" << Config::GetVersion() << ", buildTime:" << buildTime;
    qWarning() << "System display resolution width:" << width << ", height:" << height
               << ", highDpiEnabled:" << highDpiEnabled << ", highDpiSupport:" << highDpiSupport;
    qWarning() << (gpuDisabled ? "WebEngine GPU disabled." : "WebEngine GPU enabled.");
    if (logEnabled && !configProblem.isEmpty())
        qWarning().noquote() << configProblem;
    tightenOwnFolders();

    QPalette palette = QApplication::palette();
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(Qt::black));
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::black));
    palette.setBrush(QPalette::All, QPalette::ToolTipText, QBrush(Qt::black));
    QApplication::setPalette(palette);

    const QString cjkFamily = platform::installFontSubstitutions();
    qDebug() << "font substitution for" << Common::getDefaultFontFamily() << ":" << cjkFamily
             << ", fontconfig:" << (fontsConf.isEmpty() ? QStringLiteral("system") : fontsConf);
    QFont font;
    font.setFamily(Common::getDefaultFontFamily());
    QApplication::setFont(font);

    QSharedMemory shared(kSingleInstanceKey);
    if (!claimSingleInstance(shared))
        return 0;

    Translation::apply(Common::readLanguageType());

    int result = 0;
    {
        MainWindow mainWindow(nullptr);
        auto *dpiWatcher = new DpiWatcher(&mainWindow);
        mainWindow.show();

        QScreen *screen = mainWindow.screen();
        dpiWatcher->updateScaleFactorsFromMainWindow();
        qInfo() << "MainWindow screen logical DPI, curScaleFactor:" << Common::getCurScaleFactor()
                << ", curCeilScaleFactor:" << Common::getCurCeilScaleFactor();
        dpiWatcher->watchScreenDpi(screen);
        QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
        mainWindow.addLoginLineEditIcons();

        result = app.exec();
    }
    flushLogFile();
    shared.detach();
    return result;
}
