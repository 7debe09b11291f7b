/*
 * Runs each crash scenario in a child copy of this test binary, started with --crash-child and a
 * mode word, so the handlers from installCrashReports can end that process without ending the test
 * run. The parent points XDG_DATA_HOME at a temporary folder, and for the hang case also points
 * PATH at one. It then waits for the child and collects the one dump file and one stack-trace log
 * that the handler should leave there. The checks cover the exit by the original signal, the
 * dump's header and sections, frame numbering and source positions in the trace, a symboliser that
 * never answers, and a data folder where no file can be created.
 */
#include "crashreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>
#include <cstdlib>
#include <cstring>

// The child half: crashes in a known place after installing the handlers.
namespace {

// __LINE__ plus five lands on the write through target below. The segv row compares the trace
// against this value, so adding or removing lines between here and that write breaks the check.
constexpr int kCrashLine = __LINE__ + 5;
__attribute__((noinline)) void crashOnPurpose()
{
    // The pointer itself is volatile, so the compiler must load it at run time and cannot treat
    // the store as a known null write to drop or replace. The empty asm statements with a memory
    // clobber keep other memory accesses from moving across the store.
    int *volatile target = nullptr;
    asm volatile("" ::: "memory");
    *target = 42;
    asm volatile("" ::: "memory");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int overflowStack(int depth)
{
    // Each call keeps a kilobyte buffer live, and the result uses pad[0] after the recursive call
    // returns. The call therefore cannot become a loop, and every level takes fresh stack until
    // the stack runs out and SIGSEGV is raised.
    volatile char pad[1024];
    pad[0] = static_cast<char>(depth);
    return overflowStack(depth + 1) + pad[0];
}
#pragma GCC diagnostic pop

__attribute__((noinline)) void divideByZero()
{
    // A volatile divisor keeps the division from being folded at compile time, so the integer
    // division really runs and traps with SIGFPE.
    volatile int zero = 0;
    volatile int r = 10 / zero;
    (void)r;
}

// Several threads crash at once: one report, complete, and the process still ends by the signal.
__attribute__((noinline)) void crashInThreads()
{
    // Each thread spins on this flag so that all four reach the null write as close together as
    // possible; join is not expected to return, since the crash ends the whole process.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&go] {
            while (!go.load()) {
            }
            crashOnPurpose();
        });
    go.store(true);
    for (auto &t : threads)
        t.join();
}

// argv[1] is the --crash-child marker checked in main, and argv[2] picks the crash; with no mode
// word the child makes a null write.
__attribute__((noinline)) int crashChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray how = argc > 2 ? QByteArray(argv[2]) : QByteArray("segv");
    // "hang": the symboliser the report waits for never answers; the alarm is short so the test is too.
    installCrashReports(how == "hang" ? 1 : 20);
    if (how == "segv" || how == "hang")
        crashOnPurpose();
    else if (how == "abort")
        std::abort();
    else if (how == "fpe")
        divideByZero();
    else if (how == "threads")
        crashInThreads();
    else if (how == "overflow")
        return overflowStack(0);
    // Reached only for an unknown mode word; it gives a normal exit with code 3, which fails every
    // status check in the parent.
    return 3; // did not crash
}

} // namespace

class TstCrashReport : public QObject
{
    Q_OBJECT

private:
    // Holds what one child run left behind: how it ended, its stderr, and the full paths of the
    // dump and trace files found in its data folder. For a crash exit the tests compare exitCode
    // with the signal number.
    struct Result
    {
        QProcess::ExitStatus status;
        int exitCode;
        QByteArray stderrText;
        QStringList dumps;
        QStringList traces;
    };

    // Starts this same binary as a crash child with a private data home and waits up to 30
    // seconds, killing it if it is still running, so a hung handler fails the checks instead of
    // blocking the test. A missing output folder simply yields empty file lists.
    Result runChild(const QString &how, const QString &dataHome, const QString &pathFirst = QString())
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dataHome);
        // Placing pathFirst ahead of the inherited PATH makes a program in that folder win over
        // the system one of the same name.
        if (!pathFirst.isEmpty())
            env.insert("PATH", pathFirst + ":" + env.value("PATH"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--crash-child", how});
        Result r;
        if (!child.waitForFinished(30000)) {
            child.kill();
            child.waitForFinished();
        }
        r.status = child.exitStatus();
        r.exitCode = child.exitCode();
        r.stderrText = child.readAllStandardError();
        const QString data = dataHome + "/Varnolt";
        for (const QString &f : QDir(data).entryList({"crash_dump_*.dmp"}, QDir::Files))
            r.dumps << data + "/" + f;
        for (const QString &f : QDir(data + "/log").entryList({"log_*_stacktrace.txt"}, QDir::Files))
            r.traces << data + "/log/" + f;
        return r;
    }

    // Returns an empty array when the file cannot be opened, so the content checks that follow
    // fail rather than crash.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void crashWritesDumpAndTrace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("signalName");
        QTest::addColumn<QString>("innermostUserFrame");
        QTest::newRow("null write") << "segv" << SIGSEGV << "SIGSEGV" << "crashOnPurpose()";
        // abort is raised inside the C library, so the innermost frame from this file is
        // crashChild, which called it.
        QTest::newRow("abort") << "abort" << SIGABRT << "SIGABRT" << "crashChild";
        QTest::newRow("four threads at once") << "threads" << SIGSEGV << "SIGSEGV" << "crashOnPurpose()";
        QTest::newRow("divide by zero") << "fpe" << SIGFPE << "SIGFPE" << "divideByZero()";
        // Runs the handler on the alternate stack.
        QTest::newRow("stack overflow") << "overflow" << SIGSEGV << "SIGSEGV" << "overflowStack(int)";
    }

    void crashWritesDumpAndTrace()
    {
        QFETCH(QString, how);
        QFETCH(int, signal);
        QFETCH(QString, signalName);
        QFETCH(QString, innermostUserFrame);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const Result r = runChild(how, home.path());
        QCOMPARE(r.status, QProcess::CrashExit);
        QCOMPARE(r.exitCode, signal); // ended by the signal itself, after the report

        QCOMPARE(r.dumps.size(), 1);
        // Exactly one dump, named with a seventeen-digit number; for the threads row this shows
        // that simultaneous crashes produce a single report.
        QVERIFY(QRegularExpression("/crash_dump_\\d{17}\\.dmp$").match(r.dumps[0]).hasMatch());
        const QByteArray dump = read(r.dumps[0]);
        QVERIFY2(dump.startsWith("VARNOLT-CRASH-DUMP 1\nsignal: " + QByteArray::number(signal) + " "
                                 + signalName.toLatin1() + "\n"),
                 dump.left(200).constData());
        QVERIFY(dump.contains("\npid: "));
        QVERIFY(dump.contains("\nexecutable: " + QCoreApplication::applicationFilePath().toLocal8Bit() + "\n"));
        QVERIFY(dump.contains("\nregisters:\nrip 0x"));
        QVERIFY(QRegularExpression("\nframes: [1-9]\\d*\n0x[0-9a-f]{16}\n").match(QString::fromLatin1(dump)).hasMatch());
        QVERIFY(dump.contains("\nmaps:\n"));
        QVERIFY(dump.endsWith("\nend\n"));
        // Only the null write has a known fault address, zero, printed as sixteen hex digits.
        if (how == "segv")
            QVERIFY(dump.contains("\naddress: 0x0000000000000000\n"));

        QCOMPARE(r.traces.size(), 1);
        QVERIFY(QRegularExpression("/log/log_\\d{17}_stacktrace\\.txt$").match(r.traces[0]).hasMatch());
        const QString trace = QString::fromUtf8(read(r.traces[0]));
        QVERIFY2(trace.startsWith("Stack Trace:\n[0] "), qPrintable(trace));
        QVERIFY(trace.endsWith("\n\r\n"));
        // Drops the 13-character header "Stack Trace:" plus its newline, and the final carriage
        // return and newline, leaving one frame per line. Each frame must be numbered in order
        // from 0 and must be Unknown, a function with file and line, or a function whose line is
        // unknown.
        const QStringList frames = trace.mid(13, trace.size() - 13 - 2).split('\n', Qt::SkipEmptyParts);
        QVERIFY(frames.size() >= 3);
        QRegularExpression frameLine("^\\[(\\d+)\\] (Unknown|.+ at .+:\\d+|.+ \\(line info unknown\\))$");
        for (int i = 0; i < frames.size(); ++i) {
            const QRegularExpressionMatch m = frameLine.match(frames[i]);
            QVERIFY2(m.hasMatch(), qPrintable(frames[i]));
            QCOMPARE(m.captured(1).toInt(), i);
        }
        // Our own frames carry their source position.
        const QString self = QString("tst_crashreport.cpp:");
        bool found = false;
        for (const QString &f : frames) {
            // A frame counts only if it names the expected function and carries a position in this
            // file; for the segv row that position must be kCrashLine exactly.
            if (f.contains(innermostUserFrame) && f.contains(" at ") && f.contains(self)) {
                found = true;
                if (how == "segv")
                    QVERIFY2(f.endsWith(self + QString::number(kCrashLine)), qPrintable(f));
                break;
            }
        }
        QVERIFY2(found, qPrintable(trace));
        if (how != "overflow" && how != "threads") // no main() on those stacks
            QVERIFY2(trace.contains(QRegularExpression("\\] main at .*tst_crashreport\\.cpp:\\d+\n")), qPrintable(trace));
    }

    // The report waits for a child process (the symboliser) that never answers: the watchdog alarm still
    // ends the run, by the crash's own signal, and the child does not outlive it.
    void reportHangingInAChildStillEnds()
    {
        QTemporaryDir home;
        QTemporaryDir bin;
        const QString pidFile = bin.filePath("child.pid");
        QFile fake(bin.filePath("addr2line"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // The fake addr2line writes its own pid and then execs sleep, so the recorded pid stays
        // that of the hanging process.
        fake.write(QString("#!/bin/sh\necho $$ > %1\nexec sleep 600\n").arg(pidFile).toUtf8());
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QElapsedTimer t;
        t.start();
        const Result r = runChild("hang", home.path(), bin.path());
        // This is well under both the 30-second wait in runChild and the ten-minute sleep, so the
        // run can only have ended through the short alarm that the hang mode sets.
        QVERIFY2(t.elapsed() < 15000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(r.status, QProcess::CrashExit);
        QCOMPARE(r.exitCode, SIGSEGV);
        QCOMPARE(r.dumps.size(), 1); // written before the symboliser was asked
        // The hung child was taken down with the report.
        QTRY_VERIFY(QFile::exists(pidFile));
        QFile p(pidFile);
        QVERIFY(p.open(QIODevice::ReadOnly));
        const pid_t childPid = static_cast<pid_t>(p.readAll().trimmed().toInt());
        QVERIFY(childPid > 0);
        // kill with signal 0 only probes for the process. A zombie still answers that probe, so a
        // dead but unreaped child also counts as gone.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(childPid, 0) != 0 || isZombie(childPid), 5000);
    }

    // Reads the state field of /proc/<pid>/stat. The command name in parentheses may itself
    // contain ')', so the state is taken two characters after the last one: for "1234 (sleep) Z 1"
    // the last ')' is at 11 and index 13 holds Z. An unreadable file means the process no longer
    // exists.
    static bool isZombie(pid_t pid)
    {
        QFile f(QString("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return true;
        const QByteArray stat = f.readAll();
        const int close = stat.lastIndexOf(')');
        return close > 0 && stat.mid(close + 2, 1) == "Z";
    }

    // A data folder that cannot hold the files: the failures are reported, the process still ends.
    void unwritableDataFolder()
    {
        QTemporaryDir home;
        // The data folder exists but lies on a file system that takes no new files, even from root.
        QVERIFY(QFile::link("/proc", home.filePath("Varnolt")));
        const Result r = runChild("segv", home.path());
        QCOMPARE(r.status, QProcess::CrashExit);
        QCOMPARE(r.exitCode, SIGSEGV);
        // Both failed creations must be reported on stderr, and the process must still end with
        // SIGSEGV.
        QVERIFY2(r.stderrText.contains("Failed to create DMP file handle, error code:"), r.stderrText.constData());
        QVERIFY2(r.stderrText.contains("Failed to create log directory:"), r.stderrText.constData());
    }
};

int main(int argc, char **argv)
{
    // Dispatch happens before any QCoreApplication is made, because crashChild builds its own;
    // otherwise the test object runs normally.
    if (argc > 1 && std::strcmp(argv[1], "--crash-child") == 0)
        return crashChild(argc, argv);
    QCoreApplication app(argc, argv);
    TstCrashReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashreport.moc"
