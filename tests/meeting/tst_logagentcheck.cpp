// The log-collection agent's check on temporary agent files, a fake service probe (a shell line) and a
// recording elevation: the decision chain, the service query's outcomes, and the script's arguments.

#include "../common/logcatcher.h"
#include "../common/recordingelevation.h"
#include "logagentcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The line runs under sh -c, so whatever it prints is the service state the check reads. timeoutMs
// bounds how long that query may take.
LogAgentCheck::Probe shellProbe(const QString &line, int timeoutMs = 2000)
{
    LogAgentCheck::Probe p;
    p.program = "sh";
    p.arguments = QStringList{"-c", line};
    p.timeoutMs = timeoutMs;
    return p;
}

// Region, user id and identify, in the order the script receives them as arguments.
const LogAgentCheck::Identity kIdentity{"cn-local-internet", "u1001", "varnolt-demo"};

} // namespace

// Each test gets fresh agent and app folders and a fresh log catcher from init. The recording
// elevation is installed so that a reinstall is recorded rather than run.
class TstLogAgentCheck : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_agent;
    // Holds the installer subfolder in which reinstall looks for its script.
    std::unique_ptr<QTemporaryDir> m_app;
    // Recreated per test and reset in cleanup, so each test counts only its own lines.
    std::unique_ptr<LogCatcher> m_log;
    // Lives across tests, which is why init clears its calls.
    RecordingElevation m_elevation;

    // Writes into the agent folder under the names the check reads. A failed open marks the test
    // failed but returns only from this helper.
    void write(const QString &name, const QByteArray &text)
    {
        QFile f(m_agent->filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Creates the installer folder and a script at the exact path reinstall checks. Its content is
    // never run, since the recording elevation takes the call.
    void writeScript()
    {
        QVERIFY(QDir(m_app->path()).mkpath("loongcollector_installer"));
        QFile f(m_app->filePath("loongcollector_installer/iLoongcollector_Reload.bat"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("rem reload\n");
    }
    LogAgentCheck check(const LogAgentCheck::Probe &probe) const
    {
        return LogAgentCheck(m_agent->path(), m_app->path(), probe);
    }
    // What the log configuration's reply runs: the decision, then the script when it says so.
    void runChain(const LogAgentCheck &c, const LogAgentCheck::Identity &identity)
    {
        // Reinstall follows only when the decision asks for it, as the reply path does.
        if (c.checkReinstall(identity))
            c.reinstall(identity);
    }

private slots:
    // The instance is set before every test because cleanup, and elevationRefusedByDefault, set it
    // to null.
    void init()
    {
        m_agent = std::make_unique<QTemporaryDir>();
        m_app = std::make_unique<QTemporaryDir>();
        m_log = std::make_unique<LogCatcher>();
        m_elevation.calls.clear();
        platform::Elevation::setInstance(&m_elevation);
    }
    void cleanup()
    {
        platform::Elevation::setInstance(nullptr);
        // Dropping the catcher here ends its capture before the next init makes another.
        m_log.reset();
    }

    void chain_data()
    {
        QTest::addColumn<QByteArray>("region");   // null: no file
        QTest::addColumn<QByteArray>("ids");      // null: no file
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("scriptRuns");
        QTest::addColumn<QString>("why");
        // The match is on the third line, so the id file is searched line by line rather than read
        // from its first line only.
        const QByteArray ids = "other-group\nsecond\nvarnolt-demo\n";
        QTest::newRow("all match, service running") << QByteArray("cn-local-internet\n") << ids << "echo running"
                                                    << false << "LoongCollectorDaemon service is running";
        // Any state other than running, such as "dead", sends the chain on to the script.
        QTest::newRow("all match, service stopped") << QByteArray("cn-local-internet\n") << ids << "echo dead" << true
                                                    << "LoongCollectorDaemon service is not running";
        // The running state is read regardless of letter case.
        QTest::newRow("service state in capitals") << QByteArray("cn-local-internet\n") << ids << "echo RUNNING"
                                                   << false << "LoongCollectorDaemon service is running";
        QTest::newRow("other region") << QByteArray("cn-other-internet\n") << ids << "echo running" << true
                                      << "checkReinstallLoongCollector, logtailRegion not match, line=cn-other-internet";
        // The region must equal the whole line: "cn-local" without "-internet" still mismatches.
        QTest::newRow("region without the mode") << QByteArray("cn-local\n") << ids << "echo running" << true
                                                 << "logtailRegion not match";
        QTest::newRow("no region file") << QByteArray() << ids << "echo running" << true
                                        << "checkReinstallLoongCollector, regionFilePath not exists";
        QTest::newRow("no identity file") << QByteArray("cn-local-internet\n") << QByteArray() << "echo running"
                                          << true << "machineIdGroupFilePath not exists";
        // QByteArray("") is empty but not null, so the file exists with no lines, unlike the null
        // rows where no file is written.
        QTest::newRow("empty identity file") << QByteArray("cn-local-internet\n") << QByteArray("") << "echo running"
                                             << true << ", lines is empty";
        QTest::newRow("identity not listed") << QByteArray("cn-local-internet\n") << QByteArray("a\nb\n")
                                             << "echo running" << true
                                             << "checkReinstallLogtail, logtailIdentify not found, logtailIdentify=varnolt-demo";
        // A query that times out leaves the service treated as running, so no script runs.
        QTest::newRow("query hangs") << QByteArray("cn-local-internet\n") << ids << "sleep 5" << false
                                     << "Failed to execute 'sh -c sleep 5': Process timed out";
    }
    void chain()
    {
        QFETCH(QByteArray, region);
        QFETCH(QByteArray, ids);
        QFETCH(QString, probe);
        QFETCH(bool, scriptRuns);
        QFETCH(QString, why);
        if (!region.isNull())
            write("user_defined_region", region);
        if (!ids.isNull())
            write("user_defined_id", ids);
        writeScript();
        // A loaded machine may take its time to start the shell: a query that answers gets all the time it
        // needs, and the hanging one still runs out of its time before its sleep ends.
        const LogAgentCheck c = check(shellProbe(probe, probe.startsWith("sleep ") ? 3000 : 30000));
        runChain(c, kIdentity);
        // why need only appear in one line; on failure every caught line is printed.
        QVERIFY2(!m_log->matching(why).isEmpty(), qPrintable(m_log->lines().join("\n")));
        QCOMPARE(m_elevation.calls.size(), scriptRuns ? 1 : 0);
        if (scriptRuns) {
            // The single call carries the script's full path, the three identity values in order,
            // and the installer folder as working directory.
            const RecordingElevation::Call call = m_elevation.calls.first();
            QCOMPARE(call.program, m_app->filePath("loongcollector_installer/iLoongcollector_Reload.bat"));
            QCOMPARE(call.arguments, (QStringList{"cn-local-internet", "u1001", "varnolt-demo"}));
            QCOMPARE(call.workingDirectory, m_app->filePath("loongcollector_installer"));
            // Exactly one line names the folder, and another shows the three values joined by
            // spaces.
            QCOMPARE(m_log->matching("reinstallLoongCollector, sei.lpDirectory=").size(), 1);
            QVERIFY(!m_log->matching("params=cn-local-internet u1001 varnolt-demo").isEmpty());
        }
    }

    // A different region is decided on at once: the identity file is not read.
    void regionMismatchReadsNoIdentity()
    {
        // The id file holds the matching identity, so only the region can decide. The decision is
        // true with no line from reading the id file and no service query.
        write("user_defined_region", "cn-other-internet\n");
        write("user_defined_id", "varnolt-demo\n");
        QVERIFY(check(shellProbe("echo running")).checkReinstall(kIdentity));
        QVERIFY(m_log->matching("checkReinstallLoongCollector, line=").isEmpty());
        QVERIFY(m_log->matching("isLoongCollectorDaemonRunning").isEmpty());
    }

    // A probe that cannot start is as good as a running service: no script on no evidence.
    void probeThatCannotStart()
    {
        // A program path that does not exist under the app folder, with the default arguments and
        // timeout; the check reports running and logs one failure line.
        LogAgentCheck::Probe p;
        p.program = m_app->filePath("no-such-program");
        QVERIFY(check(p).isDaemonRunning());
        QCOMPARE(m_log->matching("Failed to execute '").size(), 1);
    }

    void defaultProbeAndFolder()
    {
        // A default Probe asks systemctl for the SubState value of the daemon's unit, with a 2000
        // ms limit.
        const LogAgentCheck::Probe p;
        QCOMPARE(p.program, QString("systemctl"));
        QCOMPARE(p.arguments, (QStringList{"show", "--property=SubState", "--value", "LoongCollectorDaemon"}));
        QCOMPARE(p.timeoutMs, 2000);
        // When set, the environment variable replaces the fixed folder. It is unset before and
        // after so no other test sees it.
        qunsetenv("VARNOLT_LOGTAIL_DIR");
        QCOMPARE(LogAgentCheck::defaultAgentDir(), QString("/etc/LogtailData"));
        qputenv("VARNOLT_LOGTAIL_DIR", m_agent->path().toUtf8());
        QCOMPARE(LogAgentCheck::defaultAgentDir(), m_agent->path());
        qunsetenv("VARNOLT_LOGTAIL_DIR");
        // The two-argument constructor takes the default probe. The two file paths are fixed names
        // under the agent folder.
        const LogAgentCheck c(m_agent->path(), m_app->path());
        QCOMPARE(c.regionFilePath(), m_agent->filePath("user_defined_region"));
        QCOMPARE(c.machineIdGroupFilePath(), m_agent->filePath("user_defined_id"));
    }

    void scriptMissing()
    {
        // No script was written in this test, so reinstall logs a critical line and asks for no
        // elevation.
        check(shellProbe("echo dead")).reinstall(kIdentity);
        QCOMPARE(m_log->linesOf(QtCriticalMsg).filter("reinstallLoongCollector, batPath not exists, batPath=").size(), 1);
        QVERIFY(m_elevation.calls.isEmpty());
    }

    // The three values reach a command line run with administrator rights: only plain words pass.
    void arguments_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("identify");
        QTest::addColumn<bool>("runs");
        // As the rows show, letters, digits, hyphen, underscore and dot pass. A space, &, $( ), a
        // quote, a semicolon, a slash, a line break anywhere including at the end, or an empty
        // value each refuse the call.
        QTest::newRow("plain words") << "cn-local-internet" << "u_1001" << "group.1" << true;
        QTest::newRow("space") << "cn-local internet" << "u1001" << "g" << false;
        QTest::newRow("command in the user id") << "cn-local-internet" << "u1001&calc" << "g" << false;
        QTest::newRow("substitution") << "cn-local-internet" << "u1001" << "$(reboot)" << false;
        QTest::newRow("quote") << "cn\"x" << "u1001" << "g" << false;
        QTest::newRow("semicolon") << "cn" << "u1001" << "g;rm" << false;
        QTest::newRow("path") << "cn" << "../u" << "g" << false;
        QTest::newRow("empty identity") << "cn" << "u1001" << "" << false;
        QTest::newRow("line break") << "cn" << "u1001\nx" << "g" << false;
        QTest::newRow("final line feed") << "cn" << "u1001" << "g\n" << false;
    }
    void arguments()
    {
        QFETCH(QString, region);
        QFETCH(QString, userId);
        QFETCH(QString, identify);
        QFETCH(bool, runs);
        writeScript();
        // A single refused value stops the call and gives one warning line.
        check(shellProbe("echo dead")).reinstall({region, userId, identify});
        QCOMPARE(m_elevation.calls.size(), runs ? 1 : 0);
        QCOMPARE(m_log->linesOf(QtWarningMsg).filter("reinstallLoongCollector, argument refused").size(), runs ? 0 : 1);
    }

    // Without a recording one, elevation is refused here: the failure line is logged and nothing runs.
    void elevationRefusedByDefault()
    {
        // Replaces the instance set by init; with none installed, the refusal and a critical
        // failure line are both logged.
        platform::Elevation::setInstance(nullptr);
        writeScript();
        check(shellProbe("echo dead")).reinstall(kIdentity);
        QCOMPARE(m_log->matching("Elevation refused").size(), 1);
        QCOMPARE(m_log->linesOf(QtCriticalMsg).filter("reinstallLoongCollector, ShellExecuteEx failed with error").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstLogAgentCheck)
#include "tst_logagentcheck.moc"
