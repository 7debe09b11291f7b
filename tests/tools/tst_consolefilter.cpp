// The filter that scripts/run puts between a program and the terminal (console_filter in scripts/lib.sh):
// every line goes to the file as soon as it is written, and only the warning and critical lines reach the
// terminal, named after the program; a program that goes on writing is not held back.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TstConsoleFilter : public QObject
{
    Q_OBJECT

    static QByteArray fileText(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void linesPassAsTheyCome_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("shown");
        QTest::newRow("plain") << QByteArray("[debug] Config::GetLogEnable: true") << false;
        QTest::newRow("info") << QByteArray("[info] MainWindow finished") << false;
        QTest::newRow("Qt warning") << QByteArray("[warning] QStandardPaths: XDG_RUNTIME_DIR not set") << true;
        QTest::newRow("Qt critical") << QByteArray("[critical] slot_loginTimeout") << true;
        QTest::newRow("recorder") << QByteArray("2026-12-13 01:00:08-429 [WARN] [am::record_audio_pulse] slow") << true;
        QTest::newRow("web engine") << QByteArray("[1213/010008.123:ERROR:gpu_init.cc(1)] Passthrough") << true;
    }
    void linesPassAsTheyCome()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        const QString file = dir.filePath("console.txt");
        QProcess filter;
        filter.start("bash", {"-c", QString("source '%1' && console_filter prog '%2'").arg(LIB_SH, file)});
        QVERIFY(filter.waitForStarted(10000));
        // The program is still running (its output stays open) while the line must already be through.
        QByteArray terminal;
        connect(&filter, &QProcess::readyReadStandardOutput, this, [&] { terminal += filter.readAllStandardOutput(); });
        filter.write(line + "\n");
        QTRY_VERIFY_WITH_TIMEOUT(fileText(file).contains(line), 10000);
        if (shown)
            QTRY_COMPARE_WITH_TIMEOUT(terminal, "[prog] " + line + "\n", 10000);
        filter.closeWriteChannel();
        QVERIFY(filter.waitForFinished(10000));
        terminal += filter.readAllStandardOutput();
        QCOMPARE(filter.exitCode(), 0);
        QCOMPARE(fileText(file), line + "\n");
        QCOMPARE(terminal, shown ? "[prog] " + line + "\n" : QByteArray());
    }
};

QTEST_GUILESS_MAIN(TstConsoleFilter)
#include "tst_consolefilter.moc"
