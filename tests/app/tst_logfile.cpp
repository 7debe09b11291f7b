/*
 * Tests the file logger that outputMessage feeds: the line layout, the level filter, truncation of
 * long text, its use as Qt's message handler, appending and size rotation, failure to open or
 * write the file, and several threads logging first at once. The logger's state is global to the
 * process. init therefore resets it, restores the rotation limits, gives each test a fresh
 * temporary XDG_DATA_HOME and sets level 0, and cleanup resets it again. Contents are read through
 * fileContents, which flushes first, because buffered lines may not yet be in the file.
 */
#include "common.h"
#include "logfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Captures the thread id, level name, source file base name, line number and text, in that order;
// the text group takes the rest of the line, so any braces or quotes in the message land there.
const QRegularExpression kLine("^\\{\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3} \\[(\\d+)\\] \\[(\\w+)\\] "
                               "\\[([^\\]]*):(\\d+)\\]\\} - (.*)$");

// Passes a message straight to outputMessage with a made-up context, so tests do not depend on the
// installed handler; the full path lets lineFormat check that only the base name is written.
void emitMessage(QtMsgType type, const QString &text, const char *file = "/src/app/foo.cpp", int line = 42)
{
    QMessageLogContext context(file, line, "function", "default");
    outputMessage(type, context, text);
}
} // namespace

class TstLogFile : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;

    QByteArray fileContents()
    {
        flushLogFile();
        QFile f(logFilePath());
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }
    // Splits the file into lines and requires every one to end in CRLF. Any line that does not
    // turns the whole result into a single marker string, which makes the caller's count or text
    // check fail visibly.
    QStringList lines()
    {
        QStringList out;
        const QByteArray raw = fileContents();
        if (!raw.isEmpty() && !raw.endsWith("\r\n"))
            return {"<line end is not CRLF>"};
        for (QByteArray l : raw.split('\n')) {
            if (l.isEmpty())
                continue;
            if (!l.endsWith('\r'))
                return {"<line end is not CRLF>"};
            l.chop(1);
            out << QString::fromUtf8(l);
        }
        return out;
    }

private slots:
    void init()
    {
        resetLogFile();
        // 52428800 bytes is 50 MiB. The limits are set again here because rotation lowers them to
        // 4000 bytes and three files, and the setting would otherwise carry over.
        setLogRotation(52428800, 10);
        m_tmp.reset(new QTemporaryDir);
        QVERIFY(m_tmp->isValid());
        qputenv("XDG_DATA_HOME", m_tmp->path().toLocal8Bit());
        setLogLevel(0);
    }
    void cleanup() { resetLogFile(); }

    void lineFormat()
    {
        emitMessage(QtWarningMsg, "hello \"world\"");
        QVERIFY(logFileActive());
        // The file lies in the log folder of the application's data folder and is named with
        // today's date as yyyyMMdd.
        QVERIFY(logFilePath().endsWith("/Varnolt//log/log_" + QDate::currentDate().toString("yyyyMMdd") + ".txt"));
        const QByteArray raw = fileContents();
        QVERIFY2(raw.endsWith("\r\n"), raw.constData());
        QCOMPARE(raw.count('\n'), 1);
        const QString line = QString::fromUtf8(raw).trimmed();
        const QRegularExpressionMatch m = kLine.match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        // The thread id written is the kernel's gettid value for the logging thread, here the
        // test's own thread.
        QCOMPARE(m.captured(1).toLongLong(), static_cast<long long>(syscall(SYS_gettid)));
        QCOMPARE(m.captured(2), QString("warning"));
        QCOMPARE(m.captured(3), QString("foo.cpp"));
        QCOMPARE(m.captured(4), QString("42"));
        QCOMPARE(m.captured(5), QString("hello \"world\""));
    }

    void noSourceFile()
    {
        QMessageLogContext context;
        outputMessage(QtCriticalMsg, context, "toolkit says");
        QVERIFY2(lines().value(0).contains("[critical] [:0]} - toolkit says"), qPrintable(lines().value(0)));
    }

    void levelFilter_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written"); // level name written, empty when filtered out
        const QList<std::pair<int, const char *>> types = {{QtDebugMsg, "debug"},
                                                           {QtInfoMsg, "info"},
                                                           {QtWarningMsg, "warning"},
                                                           {QtCriticalMsg, "critical"},
                                                           {QtFatalMsg, "fatal"}};
        const char *names[] = {"", "info", "warning", "critical", "error"};
        for (int level = 0; level <= 5; ++level) {
            for (int t = 0; t < types.size(); ++t) {
                // debug never; info from 0-1; warning up to 2; critical up to 3; fatal (as error) up to 4.
                const int needs = t == 0 ? -1 : t;
                // Worked case: at level 3 a warning (index 2) gives qMax(3, 1) = 3 > 2, so it is
                // filtered, while a critical (index 3) passes. qMax makes levels 0 and 1 behave
                // alike, level 5 passes nothing, and fatal is written with the name error.
                const bool pass = needs > 0 && qMax(level, 1) <= needs;
                QTest::addRow("level %d %s", level, types[t].second)
                    << level << types[t].first << QString(pass ? names[t] : "");
            }
        }
    }
    void levelFilter()
    {
        QFETCH(int, level);
        QFETCH(int, type);
        QFETCH(QString, written);
        setLogLevel(level);
        emitMessage(static_cast<QtMsgType>(type), "payload");
        QVERIFY(QFile::exists(logFilePath())); // the first message creates the file, written or not
        const QStringList got = lines();
        if (written.isEmpty()) {
            QCOMPARE(got.size(), 0);
        } else {
            QCOMPARE(got.size(), 1);
            QCOMPARE(kLine.match(got[0]).captured(2), written);
        }
    }

    void truncation_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("cut");
        QTest::newRow("2047") << 2047 << false;
        // The limit is 2048 characters of text: exactly 2048 is kept whole, and anything longer
        // keeps the first 2048 followed by the marker.
        QTest::newRow("2048 whole") << 2048 << false;
        QTest::newRow("2049 cut") << 2049 << true;
        QTest::newRow("10000 cut") << 10000 << true;
    }
    void truncation()
    {
        QFETCH(int, length);
        QFETCH(bool, cut);
        QString text;
        // The text cycles through a to z, so a cut at the wrong place changes the compared string.
        for (int i = 0; i < length; ++i)
            text += QChar('a' + i % 26);
        emitMessage(QtInfoMsg, text);
        const QString written = kLine.match(lines().value(0)).captured(5);
        if (cut)
            QCOMPARE(written, text.left(2048) + " [TRUNCATED...]");
        else
            QCOMPARE(written, text);
    }

    // Non-ASCII text is written as UTF-8, and braces are not format directives.
    void textIsVerbatim()
    {
        emitMessage(QtInfoMsg, QString::fromUtf8("中文 {} {0} %1 %s"));
        QCOMPARE(kLine.match(lines().value(0)).captured(5), QString::fromUtf8("中文 {} {0} %1 %s"));
    }

    // Installed as the handler, the log writes Qt's messages from info up, and the default category no longer
    // makes debug messages that it would drop.
    void installedHandlerWritesMessagesAndTurnsDebugOff()
    {
        QLoggingCategory *category = QLoggingCategory::defaultCategory();
        installOutputMessage();
        qInfo() << "through the handler";
        qDebug() << "not made";
        // The handler is removed before any check, and the category's debug state is read and then
        // switched back on. A failing check returns at once, so this leaves no handler and no
        // disabled debug output behind for later tests.
        qInstallMessageHandler(nullptr);
        const bool debugOn = category->isDebugEnabled();
        const bool infoOn = category->isInfoEnabled();
        category->setEnabled(QtDebugMsg, true);
        QVERIFY(!debugOn);
        QVERIFY(infoOn);
        const QStringList got = lines();
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0].endsWith("through the handler"));
    }

    void appendsAcrossRuns()
    {
        emitMessage(QtInfoMsg, "first run");
        // resetLogFile drops the logger as a new run would; the second run must append to the same
        // day's file rather than truncate it.
        resetLogFile();
        emitMessage(QtInfoMsg, "second run");
        const QStringList got = lines();
        QCOMPARE(got.size(), 2);
        QVERIFY(got[0].endsWith("first run"));
        QVERIFY(got[1].endsWith("second run"));
    }

    void rotation()
    {
        setLogRotation(4000, 3);
        resetLogFile();
        // Each line is about 160 bytes, so 300 lines make roughly 48,000, many times the 4000-byte
        // limit. Only three rotated files, numbered 1 to 3 beside the live file, may remain, each
        // within the limit.
        const QString text(100, QChar('x'));
        for (int i = 0; i < 300; ++i)
            emitMessage(QtInfoMsg, text);
        flushLogFile();
        const QString base = logFilePath().chopped(4); // without ".txt"
        for (int i = 1; i <= 3; ++i) {
            const QString rotated = QString("%1.%2.txt").arg(base).arg(i);
            QVERIFY2(QFile::exists(rotated), qPrintable(rotated));
            QVERIFY(QFileInfo(rotated).size() <= 4000);
        }
        QVERIFY(!QFile::exists(QString("%1.4.txt").arg(base))); // the oldest is dropped
        QVERIFY(QFileInfo(logFilePath()).size() <= 4000);
    }

    // A data folder that cannot hold the log file: no file logging, no termination, one attempt.
    void unopenableFile()
    {
        const QString dataDir = Common::getAppDataPath();
        QFile blocker(dataDir + "/log");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // "log" is a file, so log/ cannot be made
        blocker.close();
        for (int i = 0; i < 20; ++i)
            emitMessage(QtCriticalMsg, "nowhere to go");
        QVERIFY(!logFileActive());
        // Twenty messages lead to a single creation attempt, so the failure is not retried for
        // each message.
        QCOMPARE(logFileCreationAttempts(), 1);
    }

    // A full disk: writes and flushes fail, the program goes on.
    void fullDisk()
    {
        QVERIFY(QDir().mkpath(QFileInfo(logFilePath()).path()));
        // /dev/full accepts the open but fails every write, so the logger stays active while its
        // writes and flushes fail.
        QVERIFY(QFile::link("/dev/full", logFilePath()));
        for (int i = 0; i < 200; ++i)
            emitMessage(QtCriticalMsg, QString(100, QChar('z'))); // critical is flushed at once
        flushLogFile();
        QVERIFY(logFileActive());
        QCOMPARE(logFileCreationAttempts(), 1);
    }

    // Several threads that log first: the logger is made once and no line is torn.
    void concurrentFirstMessages()
    {
        constexpr int threads = 8;
        constexpr int perThread = 50;
        std::atomic<bool> go{false};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&go, t] {
                while (!go.load()) {
                }
                for (int i = 0; i < perThread; ++i)
                    emitMessage(QtWarningMsg, QString("thread %1 line %2 ").arg(t).arg(i) + QString(200, QChar('y')));
            });
        }
        go.store(true);
        for (auto &th : pool)
            th.join();
        // Eight threads of fifty lines must give 400 lines, each matching the layout and ending in
        // its 200 y characters, so an interleaved or cut line fails.
        QCOMPARE(logFileCreationAttempts(), 1);
        const QStringList got = lines();
        QCOMPARE(got.size(), threads * perThread);
        for (const QString &l : got)
            QVERIFY2(kLine.match(l).hasMatch() && l.endsWith(QString(200, QChar('y'))), qPrintable(l));
    }
};

QTEST_GUILESS_MAIN(TstLogFile)
#include "tst_logfile.moc"
