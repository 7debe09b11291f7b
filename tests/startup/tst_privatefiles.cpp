// Who may read what the client keeps: its data and settings folders are the user's alone (0700) and so
// are its files (0600): the log and its rotations, the per-user store, raw and WAV recordings, the
// voiceprint copy, the messaging log and a stack trace. The process's umask is set lax (022) on purpose:
// each writer has to say so itself. Start-up then sets a strict umask and tightens what an older version
// (or a hand) left readable, never the program's own folder.

#include "common.h"
#include "crashreport.h"
#include "imsdkengine.h"
#include "logfile.h"
#include "mediabase.h"
#include "privatefiles.h"
#include "startup.h"
#include "usersettingsstore.h"
#include "voiceprintwav.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class SilentBackend : public MediaBase
{
public:
    using MediaBase::MediaBase;
    int start(InputSoundSource, std::string, std::string) override { return 0; }
    int stop() override { return 0; }
    void setMute(bool muted) override { m_bMuted = muted; }
    void feed(const QByteArray &chunk) { recordChunk(chunk); }
};

int modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every folder and file below root (root included), with its mode.
QMap<QString, int> modesBelow(const QString &root)
{
    QMap<QString, int> modes;
    modes.insert(root, modeOf(root));
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        modes.insert(path, modeOf(path));
    }
    return modes;
}

void writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(content);
}

} // namespace

class TstPrivateFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    mode_t m_umaskBefore = 0;

    QString dataHome() const { return m_tmp.filePath("home/data"); }
    QString configHome() const { return m_tmp.filePath("home/config"); }
    QString dataFolder() const { return dataHome() + "/Varnolt"; }
    QString storeFolder() const { return configHome() + "/" + UserSettingsStore::kOrganisation; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_umaskBefore = ::umask(022);
        // Neither home exists yet: the data home and the data folder are made by the client.
        qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_tmp.filePath("home/cache").toLocal8Bit());
        QVERIFY(QDir().mkpath(configHome()));
    }
    void cleanupTestCase() { ::umask(m_umaskBefore); }

    void whatTheClientWritesIsTheUsersAlone()
    {
        // The log, and a rotation of it.
        setLogLevel(1);
        setLogRotation(4096, 3);
        installOutputMessage();
        for (int i = 0; i < 80; ++i)
            qWarning() << "a line that fills the log until it rotates" << i;
        flushLogFile();
        qInstallMessageHandler(nullptr);
        resetLogFile();

        // The per-user store.
        UserSettingsStore::saveLoginAccount("demo");
        UserSettingsStore::saveNotRemindAgainFlags("demo", {"2.0.0"});

        // A recording: a raw file while the class runs, then the WAV at its end; a raw file of another
        // class stays; the voiceprint copy.
        {
            SilentBackend media(false);
            media.setGroupId("g1");
            media.feed(QByteArray(3200, '\1'));
            media.saveLastWavFile();
            QCOMPARE(media.getRawFiles().size(), 1);
            media.setGroupId("g2");
            media.feed(QByteArray(3200, '\2'));
            QVERIFY(media.FinishAndRawToWav(QString()));
            media.setGroupId("g3");
            media.feed(QByteArray(3200, '\3'));
            media.saveLastWavFile();
        }
        QVERIFY(VoiceprintWav::save(true, Common::getAppDataPath(), "g1", 0, 100, QByteArray(640, '\4')));

        // The messaging log (the endpoint is closed: only the log matters here).
        {
            imsdk::EngineSettings settings;
            settings.endpoint = QUrl("ws://127.0.0.1:9/v1/im");
            settings.sdkAppId = 1;
            settings.logFolder = Common::getAppDataPath() + "/imLog";
            imsdk::ImSdkEngine engine(settings);
            engine.start();
            engine.shutdown();
        }

        // A stack trace, as a crash writes it.
        refreshCrashReportPaths();
        saveStackTrace();

        const QMap<QString, int> data = modesBelow(dataHome());
        const QMap<QString, int> store = modesBelow(storeFolder());
        QStringList files;
        QStringList wrong;
        for (const auto *modes : {&data, &store}) {
            for (auto it = modes->cbegin(); it != modes->cend(); ++it) {
                const bool folder = QFileInfo(it.key()).isDir();
                if (!folder)
                    files << QDir(m_tmp.path()).relativeFilePath(it.key());
                if (it.value() != (folder ? 0700 : 0600))
                    wrong << QString("%1 %2").arg(it.value(), 4, 8, QChar('0')).arg(it.key());
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
        // And all of them were there to be looked at.
        const QString day = QDate::currentDate().toString("yyyyMMdd");
        for (const QString &expected :
             {"home/data/Varnolt/log/log_" + day + ".txt", "home/data/Varnolt/log/log_" + day + ".1.txt",
              QString("home/config/zembrin/Varnolt_demo.conf"), QString("home/data/Varnolt/mediarecorder/g2.wav"),
              "home/data/Varnolt/imLog/imsdk_" + day + ".log"})
            QVERIFY2(files.contains(expected), qPrintable(expected + " not among:\n" + files.join("\n")));
        QCOMPARE(files.filter(QRegularExpression("mediarecorder/g3_.*\\.raw$")).size(), 1);
        QCOMPARE(files.filter(QRegularExpression("mediarecorder/g1_0_100\\.wav$")).size(), 1);
        QCOMPARE(files.filter(QRegularExpression("log/log_\\d+_stacktrace\\.txt$")).size(), 1);
        QVERIFY(files.filter(QRegularExpression("zembrin/Varnolt_.*\\.conf$")).size() >= 2);
    }

    // What an older version or a hand left readable is tightened at start-up: folders and files of the
    // data folder, the store and the web engine's folders, however deep; links are not followed; the
    // program's own folder is never touched.
    void startUpTightensWhatIsThere()
    {
        QVERIFY(QDir().mkpath(dataFolder() + "/log"));
        QVERIFY(QDir().mkpath(dataFolder() + "/mediarecorder/old"));
        QVERIFY(QDir().mkpath(storeFolder()));
        const QString webData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(QDir().mkpath(webData + "/QtWebEngine/Default"));
        const QString outside = m_tmp.filePath("outside.txt");
        writeFile(outside);
        QVERIFY(::chmod(QFile::encodeName(outside).constData(), 0644) == 0);
        const QStringList folders = {dataFolder(), dataFolder() + "/log", dataFolder() + "/mediarecorder",
                                     dataFolder() + "/mediarecorder/old", storeFolder(), webData,
                                     webData + "/QtWebEngine/Default"};
        const QStringList files = {dataFolder() + "/log/log_20200101.txt",
                                   dataFolder() + "/mediarecorder/old/g_2020_01_01_00_00_00.raw",
                                   storeFolder() + "/Varnolt_old.conf", webData + "/QtWebEngine/Default/Cookies"};
        for (const QString &folder : folders)
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        for (const QString &file : files) {
            writeFile(file);
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        }
        QVERIFY(QFile::link(outside, dataFolder() + "/log/link.txt"));
        const QString appDir = QCoreApplication::applicationDirPath();
        const int appDirMode = modeOf(appDir);

        QVERIFY(ownFolders().contains(QDir::cleanPath(dataFolder())));
        QVERIFY(ownFolders().contains(QDir::cleanPath(storeFolder())));
        QVERIFY(!ownFolders().contains(QDir::cleanPath(appDir)));
        tightenOwnFolders();

        for (const QString &folder : folders)
            QVERIFY2(modeOf(folder) == 0700, qPrintable(QString::number(modeOf(folder), 8) + " " + folder));
        for (const QString &file : files)
            QVERIFY2(modeOf(file) == 0600, qPrintable(QString::number(modeOf(file), 8) + " " + file));
        QCOMPARE(modeOf(outside), 0644);
        QCOMPARE(modeOf(appDir), appDirMode);
    }

    // After start-up's first step, whatever in the process makes a file or folder makes it private.
    void newFilesAfterStartUp()
    {
        platform::restrictNewFilesToOwner();
        const mode_t strict = ::umask(022);
        QCOMPARE(int(strict), 077);
        platform::restrictNewFilesToOwner();
        const QString folder = m_tmp.filePath("later");
        QVERIFY(QDir().mkdir(folder));
        writeFile(folder + "/file");
        ::umask(022);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(folder + "/file"), 0600);
    }
};

QTEST_GUILESS_MAIN(TstPrivateFiles)
#include "tst_privatefiles.moc"
