// The real program under its own X server: it shows its window, keeps to one copy, recovers from a copy
// that was killed, and writes its start-up lines to the log.
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSharedMemory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "x11probe.h"

#include <sys/stat.h>

class TstE2eStartup : public QObject
{
    Q_OBJECT

private:
    QProcess m_xvfb;
    QByteArray m_display;
    QTemporaryDir m_tmp;
    QList<QProcess *> m_running;

    QString dataHome() const { return m_tmp.filePath("data"); }
    QString logFile() const
    {
        return dataHome() + "/Varnolt/log/log_" + QDate::currentDate().toString("yyyyMMdd") + ".txt";
    }

    void writeConfig(int logLevel, bool log, const QString &apiHost = QString())
    {
        QFile f(m_tmp.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("[app]\nversion=9.8.7\nhighDpiScalingEnable=true\n[debug]\nlog=%1\nlogLevel=%2\n"
                        "webEngineDisableGpu=true\n")
                    .arg(log ? "true" : "false")
                    .arg(logLevel)
                    .toUtf8());
        if (!apiHost.isEmpty())
            f.write(QString("[api]\nhost=%1\ntimeout=60\n").arg(apiHost).toUtf8());
    }

    // program: the executable to run; without a config override it reads the config.ini beside itself.
    // captureErrors: standard error is kept for the test to read instead of passed through.
    QProcess *startClient(const QString &program = QString::fromUtf8(VARNOLT_BIN), bool configOverride = true,
                          bool captureErrors = false)
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(m_display));
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_DATA_HOME", dataHome());
        env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_tmp.filePath("runtime"));
        // The single-instance key file lives in the temporary folder: this test's own.
        env.insert("TMPDIR", m_tmp.filePath("tmp"));
        if (configOverride)
            env.insert("VARNOLT_CONFIG", m_tmp.filePath("config.ini"));
        else
            env.remove("VARNOLT_CONFIG");
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(captureErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedErrorChannel);
        p->start(program, QStringList());
        if (p->waitForStarted(5000))
            registerChild(p->processId());
        m_running << p;
        return p;
    }

    QString readLog()
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        startWatchdog(170);
        QVERIFY(makeClientFolders(m_tmp));
        // Our own X server, with a display big enough for the high-DPI switch.
        m_display = startOwnXvfb(m_xvfb, "1920x1440x24");
        QVERIFY2(m_display.size() > 1, "Xvfb did not start or did not report its display");
        qputenv("TMPDIR", m_tmp.filePath("tmp").toLocal8Bit());
    }

    void cleanup()
    {
        for (QProcess *p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        m_running.clear();
    }

    void cleanupTestCase()
    {
        // Remove the segment the last killed copy left behind.
        QSharedMemory shared("Varnolt_client_2020");
        if (shared.attach())
            shared.detach();
        stopOwnXvfb(m_xvfb);
        s_finished.store(true);
    }

    void singleInstanceAndRecovery()
    {
        writeConfig(1, true);
        XProbe x(m_display);
        QVERIFY(x.ok());

        QProcess *first = startClient();
        QVERIFY(first->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(first->processId()).isEmpty(), 20000);
        const Window w = x.viewableWindowsOf(first->processId()).first();
        QVERIFY(!x.title(w).isEmpty());

        // A second copy exits at once with 0 and shows nothing.
        QProcess *second = startClient();
        QVERIFY(second->waitForFinished(15000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);

        // The three start-up warnings reach the log (of both copies); the periodic flush writes them.
        QTRY_VERIFY_WITH_TIMEOUT(readLog().count("appDirPath:") >= 2, 8000);
        const QString log = readLog();
        QVERIFY2(log.contains("appVersion: \"9.8.7\" , buildTime: \""), qPrintable(log));
        QVERIFY2(log.contains("System display resolution width: 1920 , height: 1440 , highDpiEnabled: true , "
                              "highDpiSupport: true"),
                 qPrintable(log));
        QVERIFY(log.contains("WebEngine GPU disabled."));
        QVERIFY(log.contains(QRegularExpression("\\[warning\\] \\[startup\\.cpp:\\d+\\]\\} - appDirPath:")));

        // Killed outright: its segment stays behind, and the next copy still starts.
        ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(!QDir(m_tmp.filePath("tmp")).entryList({"qipc_sharedmemory_*"}, QDir::Files).isEmpty());
        QProcess *third = startClient();
        QVERIFY(third->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(third->processId()).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(readLog().contains("taking over the segment of a copy that did not end normally"), 8000);

        // And it holds the instance properly.
        QProcess *fourth = startClient();
        QVERIFY(fourth->waitForFinished(15000));
        QCOMPARE(fourth->exitCode(), 0);
        QCOMPARE(third->state(), QProcess::Running);

        // Closing the window ends the run normally and releases the segment.
        x.requestClose(x.viewableWindowsOf(third->processId()).first());
        QVERIFY(third->waitForFinished(15000));
        QCOMPARE(third->exitStatus(), QProcess::NormalExit);
        QCOMPARE(third->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(readLog().contains("~MainWindow end"), 5000);
        QProcess *fifth = startClient();
        QVERIFY(fifth->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(fifth->processId()).isEmpty(), 20000);
        x.requestClose(x.viewableWindowsOf(fifth->processId()).first());
        QVERIFY(fifth->waitForFinished(15000));
        QCOMPARE(fifth->exitCode(), 0);
    }

    // Level 3 keeps the start-up warnings out; with logging off no file is made at all.
    void logSwitches_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("fileExpected");
        QTest::newRow("level 3") << true << 3 << true;
        QTest::newRow("log off") << false << 1 << false;
    }
    void logSwitches()
    {
        QFETCH(bool, log);
        QFETCH(int, level);
        QFETCH(bool, fileExpected);
        QDir(dataHome() + "/Varnolt").removeRecursively();
        writeConfig(level, log);
        XProbe x(m_display);
        QProcess *client = startClient();
        QVERIFY(client->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(client->processId()).isEmpty(), 20000);
        x.requestClose(x.viewableWindowsOf(client->processId()).first());
        QVERIFY(client->waitForFinished(15000));
        QCOMPARE(client->exitCode(), 0);
        QCOMPARE(QFile::exists(logFile()), fileExpected);
        QVERIFY(!readLog().contains("appDirPath:"));
    }

    // The web engine's GPU switch is read before the application object exists, from the config.ini beside
    // the program (found from the program's own path), not from a file at the root.
    // Also when started through a link in another folder, as the installed package's /usr/bin/varnolt.
    void gpuSwitchFromTheConfigBesideTheProgram_data()
    {
        QTest::addColumn<bool>("disable");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("disabled") << true << false;
        QTest::newRow("enabled") << false << false;
        QTest::newRow("disabled, started through a link") << true << true;
    }
    void gpuSwitchFromTheConfigBesideTheProgram()
    {
        QFETCH(bool, disable);
        QFETCH(bool, throughLink);
        const QString appDir = m_tmp.filePath("app");
        const QString program = appDir + "/varnolt";
        if (!QFile::exists(program)) {
            QVERIFY(QDir().mkpath(appDir));
            QVERIFY(QFile::copy(QString::fromUtf8(VARNOLT_BIN), program));
        }
        const QString linkDir = m_tmp.filePath("bin");
        const QString link = linkDir + "/varnolt";
        if (throughLink && !QFileInfo(link).isSymLink()) {
            QVERIFY(QDir().mkpath(linkDir));
            QVERIFY(QFile::link("../app/varnolt", link));
        }
        QFile f(appDir + "/config.ini");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QString("[debug]\nlog=true\nlogLevel=1\nwebEngineDisableGpu=%1\n").arg(disable ? "true" : "false").toUtf8());
        f.close();
        QDir(dataHome() + "/Varnolt/log").removeRecursively();
        XProbe x(m_display);
        QProcess *client = startClient(throughLink ? link : program, false);
        QVERIFY(client->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(client->processId()).isEmpty(), 20000);
        x.requestClose(x.viewableWindowsOf(client->processId()).first());
        QVERIFY(client->waitForFinished(15000));
        QCOMPARE(client->exitCode(), 0);
        const QString log = readLog();
        QVERIFY2(log.contains("appDirPath: \"" + appDir + "\""), qPrintable(log));
        QVERIFY2(log.contains(disable ? "WebEngine GPU disabled." : "WebEngine GPU enabled."), qPrintable(log));
        QVERIFY(!log.contains(disable ? "WebEngine GPU enabled." : "WebEngine GPU disabled."));
    }

    // A config.ini that cannot be used is named, with why, in one line on standard error; when logging is
    // on all the same (the keys before an open section header are still read) the log has the line too.
    // Whatever the umask the client was started with, what it makes in the data home is the user's alone.
    void unusableConfigIsSaid_data()
    {
        QTest::addColumn<QString>("kind"); // what stands at the config path: none, folder, file
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason"); // empty: the file is fine
        QTest::addColumn<bool>("logged");
        const QByteArray fine("[app]\nversion=9.8.7\n[debug]\nlog=true\nlogLevel=1\nwebEngineDisableGpu=true\n");
        QTest::newRow("missing") << "none" << QByteArray() << "missing" << false;
        QTest::newRow("a folder") << "folder" << QByteArray() << "unreadable (a folder, not a file)" << false;
        QTest::newRow("open section header")
            << "file" << QByteArray("[debug]\nlog=true\nlogLevel=1\nwebEngineDisableGpu=true\n[app\nversion=9.8.7\n")
            << "not parsed (line 5: a section header without its closing \"]\")" << true;
        QTest::newRow("fine") << "file" << fine << "" << true;
    }
    void unusableConfigIsSaid()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(bool, logged);
        const QString path = m_tmp.filePath("config.ini");
        auto cleanUp = qScopeGuard([path] { QDir(path).removeRecursively(); });
        QFile::remove(path);
        if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        QDir(dataHome() + "/Varnolt").removeRecursively();
        QDir(dataHome() + "/varnolt").removeRecursively();
        const mode_t umaskBefore = ::umask(022);
        XProbe x(m_display);
        QProcess *client = startClient(QString::fromUtf8(VARNOLT_BIN), true, true);
        ::umask(umaskBefore);
        QVERIFY(client->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(client->processId()).isEmpty(), 20000);
        x.requestClose(x.viewableWindowsOf(client->processId()).first());
        QVERIFY(client->waitForFinished(15000));
        QCOMPARE(client->exitCode(), 0);

        const QString expected =
            "config.ini cannot be used: " + path + " is " + reason + "; settings that cannot be read take their defaults";
        const QStringList said = QString::fromLocal8Bit(client->readAllStandardError()).split('\n').filter("config.ini cannot be used");
        QCOMPARE(said, reason.isEmpty() ? QStringList() : QStringList{expected});
        const QString log = readLog();
        QCOMPARE(QFile::exists(logFile()), logged);
        if (logged) {
            QVERIFY2(log.contains("appDirPath:"), qPrintable(log));
            QCOMPARE(log.count("config.ini cannot be used"), reason.isEmpty() ? 0 : 1);
            if (!reason.isEmpty())
                QVERIFY2(log.contains(QRegularExpression("\\[warning\\] \\[startup\\.cpp:\\d+\\]\\} - "
                                                         + QRegularExpression::escape(expected) + "\r\n")),
                         qPrintable(log));
        }

        QStringList open;
        QDirIterator it(dataHome(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            struct stat st;
            QVERIFY(::lstat(QFile::encodeName(entry).constData(), &st) == 0);
            if (!S_ISLNK(st.st_mode) && (st.st_mode & 077) != 0)
                open << QString::number(st.st_mode & 07777, 8) + " " + entry;
        }
        QVERIFY2(QFileInfo(dataHome() + "/Varnolt").isDir(), "no data folder");
        QVERIFY2(open.isEmpty(), qPrintable(open.join("\n")));
    }

    // Asked to end by a signal (logout, kill, Ctrl-C, a closed terminal), the program ends the normal way:
    // exit code 0 within seconds, its last lines on disk, its single-instance segment released.
    void terminationSignalEndsNormally_data()
    {
        QTest::addColumn<int>("sig");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
    }
    void terminationSignalEndsNormally()
    {
        QFETCH(int, sig);
        QFETCH(QString, name);
        writeConfig(1, true);
        QDir(dataHome() + "/Varnolt/log").removeRecursively();
        XProbe x(m_display);
        QProcess *client = startClient();
        QVERIFY(client->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(client->processId()).isEmpty(), 20000);
        ::kill(static_cast<pid_t>(client->processId()), sig);
        QVERIFY2(client->waitForFinished(5000), "did not end within 5 s");
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
        // Read at once: the lines written last are on disk, not lost in a buffer.
        const QString log = readLog();
        QVERIFY2(log.contains("Received " + name + " , quitting"), qPrintable(log));
        QVERIFY2(log.trimmed().endsWith("~MainWindow end"), qPrintable(log.right(300)));
        // Nothing left behind for the next copy to clear.
        QSharedMemory shared("Varnolt_client_2020");
        QVERIFY(!shared.attach());
        QProcess *next = startClient();
        QVERIFY(next->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(next->processId()).isEmpty(), 20000);
        x.requestClose(x.viewableWindowsOf(next->processId()).first());
        QVERIFY(next->waitForFinished(15000));
        QCOMPARE(next->exitCode(), 0);
        QVERIFY(!readLog().contains("taking over the segment"));
    }

    // Asked to end while a call to the meeting service waits for an answer that does not come: the call is
    // aborted, the program still ends within seconds, and nothing is logged after the window's last line.
    void terminationWhileACallWaits()
    {
        QTcpServer silent; // takes the connection and never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *s = silent.nextPendingConnection())
                held << s;
        });
        writeConfig(1, true, QString("http://127.0.0.1:%1").arg(silent.serverPort()));
        QDir(dataHome() + "/Varnolt/log").removeRecursively();
        XProbe x(m_display);
        QProcess *client = startClient();
        QVERIFY(client->waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(client->processId()).isEmpty(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!held.isEmpty(), 20000); // the log-settings call is out
        QTest::qWait(200);
        ::kill(static_cast<pid_t>(client->processId()), SIGTERM);
        QVERIFY2(client->waitForFinished(5000), "did not end within 5 s");
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
        const QString log = readLog();
        QVERIFY2(log.contains("ServiceI::get cancelled"), qPrintable(log.right(2000)));
        QVERIFY2(log.trimmed().endsWith("~MainWindow end"), qPrintable(log.right(600)));
        qDeleteAll(held);
    }
};

QTEST_GUILESS_MAIN(TstE2eStartup)
#include "tst_e2e_startup.moc"
