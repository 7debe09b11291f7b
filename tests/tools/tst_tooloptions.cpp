// The command lines of the programs under tools/: --help prints the usage and does nothing else; an unknown
// option or a wrong argument is refused with a message and a non-zero exit, and nothing is written.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each data row starts one tool binary with a command line and checks its exit code, the text
// expected on the matching stream, and that the working folder stays empty.
class TestToolOptions : public QObject
{
    Q_OBJECT

private slots:
    void commandLines_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("output"); // on standard output for --help, on standard error otherwise
        const QString genimages = GENIMAGES_BIN;
        const QString clouddouble = CLOUDDOUBLE_BIN;
        const QString copy = QWEBCHANNELCOPY_BIN;
        // Both help spellings are tried on genimages: one row looks for the argument name and the
        // other for an option in the usage text.
        QTest::newRow("genimages --help") << genimages << QStringList{"--help"} << true << "RESOURCES_DIR";
        QTest::newRow("genimages -h") << genimages << QStringList{"-h"} << true << "--sheet <FILE>";
        QTest::newRow("genimages --bogus") << genimages << QStringList{"--bogus"} << false << "Unknown option 'bogus'";
        // An unknown option after the positional folder must still be refused; the option's
        // position does not matter.
        QTest::newRow("genimages out --bogus") << genimages << QStringList{"out", "--bogus"} << false
                                               << "Unknown option 'bogus'";
        QTest::newRow("genimages, no folder") << genimages << QStringList{} << false << "give exactly one RESOURCES_DIR";
        QTest::newRow("genimages, two folders") << genimages << QStringList{"a", "b"} << false
                                                << "give exactly one RESOURCES_DIR";
        // --sheet is the last word, so it has no value to take.
        QTest::newRow("genimages --sheet, no file") << genimages << QStringList{"out", "--sheet"} << false
                                                    << "Missing value after '--sheet'";
        QTest::newRow("clouddouble --help") << clouddouble << QStringList{"--help"} << true << "--http-port <N>";
        QTest::newRow("clouddouble --bogus") << clouddouble << QStringList{"--bogus"} << false
                                             << "Unknown option 'bogus'";
        QTest::newRow("clouddouble, a word") << clouddouble << QStringList{"serve"} << false
                                             << "unexpected argument 'serve'";
        QTest::newRow("clouddouble, port not a number") << clouddouble << QStringList{"--http-port", "eighty"} << false
                                                        << "--http-port takes a port number (0-65535), not 'eighty'";
        // 70000 is above 65535; only the start of the message is given, since the check looks for
        // a substring.
        QTest::newRow("clouddouble, port too large") << clouddouble << QStringList{"--ws-port", "70000"} << false
                                                     << "--ws-port takes a port number";
        QTest::newRow("clouddouble, unknown recogniser") << clouddouble << QStringList{"--recognizer", "oracle"} << false
                                                         << "--recognizer takes script, vad or pocketsphinx";
        QTest::newRow("qwebchannelcopy --help") << copy << QStringList{"--help"} << true << "OUTPUT";
        QTest::newRow("qwebchannelcopy --bogus") << copy << QStringList{"--bogus"} << false << "Unknown option 'bogus'";
        QTest::newRow("qwebchannelcopy, no file") << copy << QStringList{} << false << "give exactly one OUTPUT";
    }
    void commandLines()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(bool, success);
        QFETCH(QString, output);
        // The temporary folder is the working directory, so anything a tool writes under a
        // relative name lands there and the last check finds it.
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        QVERIFY2(p.waitForFinished(60000), qPrintable(program));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // A crash also gives a non-zero code, so this keeps a crash from passing as a refusal.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // On failure the message shows the exit code followed by standard error.
        QVERIFY2(success ? p.exitCode() == 0 : p.exitCode() != 0, qPrintable(QString::number(p.exitCode()) + err));
        QVERIFY2((success ? out : err).contains(output), qPrintable("out: " + out + "\nerr: " + err));
        // A help run must also print the usage line, not just the expected word.
        if (success)
            QVERIFY2(out.contains("Usage: "), qPrintable(out));
        // Nothing written: no folder named after an option, no images, no script.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }
};

// No GUI application is needed; only child processes are started.
QTEST_GUILESS_MAIN(TestToolOptions)
#include "tst_tooloptions.moc"
