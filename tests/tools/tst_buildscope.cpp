// What scripts/run and scripts/test ask the build for. Both scripts run with stand-ins for cmake (which
// writes down its command line and stops the script at the build) and for dpkg (every package reads as
// installed, so nothing is installed): scripts/run builds only the programs it starts, never the ~1,000 test
// and benchmark targets, and scripts/test builds everything; JOBS sets the parallel jobs of both.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QStringList kRunTargets{"varnolt", "clouddouble", "tour", "tourprobe", "genimages"};

bool writeScript(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write("#!/usr/bin/env bash\n" + text) < 0)
        return false;
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class TstBuildScope : public QObject
{
    Q_OBJECT

    // Runs a script of the repository with the stand-ins; returns the cmake command lines it gave.
    static QStringList cmakeCalls(const QString &script, const QStringList &args, const QByteArray &jobs, QString *out)
    {
        QTemporaryDir stubs;
        const QString log = stubs.filePath("cmake.log");
        if (!writeScript(stubs.filePath("cmake"), "echo \"$*\" >> \"$STUB_LOG\"\n"
                                                  "[ \"$1\" = --build ] && exit 42\nexit 0\n")
            || !writeScript(stubs.filePath("dpkg"), "echo 'Status: install ok installed'\n")
            || !writeScript(stubs.filePath("apt-get"), "echo 'apt-get must not run here' >&2\nexit 1\n")
            || !writeScript(stubs.filePath("sudo"), "echo 'sudo must not run here' >&2\nexit 1\n"))
            return {"<stand-ins not written>"};
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", stubs.path() + ":" + env.value("PATH"));
        env.insert("STUB_LOG", log);
        env.insert("BUILD_DIR", stubs.filePath("build"));
        if (jobs.isEmpty())
            env.remove("JOBS");
        else
            env.insert("JOBS", QString::fromLatin1(jobs));
        env.remove("DISPLAY");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("bash", QStringList{QStringLiteral(VARNOLT_SOURCE_DIR) + "/" + script} + args);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
        }
        *out = QString::fromUtf8(p.readAll());
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    void buildCommand_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("jobs");
        QTest::addColumn<QStringList>("targets"); // empty: everything
        QTest::newRow("run, guide") << "scripts/run" << QStringList() << QByteArray("3") << kRunTargets;
        QTest::newRow("run, tour") << "scripts/run" << QStringList{"--tour"} << QByteArray("2") << kRunTargets;
        QTest::newRow("test") << "scripts/test" << QStringList() << QByteArray("3") << QStringList();
        QTest::newRow("test, one label") << "scripts/test" << QStringList{"-L", "unit"} << QByteArray("5")
                                         << QStringList();
    }
    void buildCommand()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, jobs);
        QFETCH(QStringList, targets);
        QString out;
        const QStringList calls = cmakeCalls(script, args, jobs, &out);
        const QStringList builds = calls.filter(QRegularExpression("^--build "));
        QVERIFY2(builds.size() == 1, qPrintable(calls.join('\n') + "\n" + out));
        QStringList words = builds.first().split(' ', Qt::SkipEmptyParts);
        // --build DIR -j N [--target T...]
        QCOMPARE(words.value(2), QString("-j"));
        QCOMPARE(words.value(3), QString::fromLatin1(jobs));
        const int at = words.indexOf("--target");
        const QStringList asked = at < 0 ? QStringList() : words.mid(at + 1);
        QCOMPARE(QSet<QString>(asked.begin(), asked.end()), QSet<QString>(targets.begin(), targets.end()));
        QCOMPARE(asked.size(), targets.size());
        // The build folder was configured first.
        QVERIFY2(calls.first().startsWith("-S "), qPrintable(calls.join('\n')));
    }

    // Every target scripts/run asks for exists in this build, none is a test or benchmark, and every program
    // it starts from the build's bin folder is among them.
    void runTargetsAreTheProgramsItStarts()
    {
        for (const QString &target : kRunTargets) {
            QVERIFY2(!target.startsWith("tst_") && !target.startsWith("bench_") && !target.startsWith("fuzz_"),
                     qPrintable(target));
            QProcess ninja;
            ninja.start("ninja", {"-C", VARNOLT_BUILD_DIR, "-t", "query", target});
            QVERIFY(ninja.waitForFinished(60000));
            QVERIFY2(ninja.exitCode() == 0, qPrintable(target + ": " + ninja.readAllStandardError()));
        }
        QFile run(QStringLiteral(VARNOLT_SOURCE_DIR) + "/scripts/run");
        QVERIFY(run.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(run.readAll());
        QStringList started;
        auto it = QRegularExpression(R"(\$BIN/([A-Za-z0-9_]+)(?![\w.]))").globalMatch(text);
        while (it.hasNext())
            started << it.next().captured(1);
        started.removeDuplicates();
        QVERIFY2(started.contains("varnolt") && started.contains("clouddouble") && started.contains("tour"),
                 qPrintable(started.join(",")));
        for (const QString &program : started)
            QVERIFY2(kRunTargets.contains(program), qPrintable(program + " is started but not built"));
        // The tour loads the probe plugin from the build's plugins folder.
        QVERIFY(text.contains("$BUILD_DIR/plugins"));
    }
};

QTEST_GUILESS_MAIN(TstBuildScope)
#include "tst_buildscope.moc"
