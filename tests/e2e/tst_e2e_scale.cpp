// The scale factors the real program records at start, on X servers of the test's own with the screens
// and DPIs of real desktops, with Qt's high-DPI scaling switched on (a display of at least 1920 x 1440) and
// off. The factor is the desktop's DPI over 96, whatever Qt itself then scales by.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include "x11probe.h"

class TstE2eScale : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    // The client's XDG_DATA_HOME; its log folder lives below it.
    QString dataHome() const { return m_tmp.filePath("data"); }
    // The file name depends only on today's date, so a missing file yields an empty string, and
    // the checks below then fail with that empty log printed.
    QString readLog() const
    {
        QFile f(dataHome() + "/Varnolt/log/log_" + QDate::currentDate().toString("yyyyMMdd") + ".txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        startWatchdog(220);
        QVERIFY(makeClientFolders(m_tmp));
        QFile f(m_tmp.filePath("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written once for all rows: high-DPI scaling is asked for in every row, and the screen
        // size decides whether it takes effect (the 1920x1080 rows expect false). Logging is on so
        // the start-up lines reach the file.
        f.write("[app]\nhighDpiScalingEnable=true\n[debug]\nlog=true\nlogLevel=1\nwebEngineDisableGpu=true\n"
                "weburlpreload=false\n");
    }

    void cleanupTestCase() { s_finished.store(true); }

    void scaleFactorsFromTheDesktopDpi_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("xftDpi"); // 0: not set, the server's -dpi tells
        QTest::addColumn<bool>("highDpi");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("ceil");
        // Worked factors: 96/96 = 1 with ceiling 1; 120/96 = 1.25 with ceiling 2; 192/96 = 2 with
        // ceiling 2; and Xft.dpi 144 gives 144/96 = 1.5 with ceiling 2.
        QTest::newRow("96 DPI, high-DPI on") << "2560x1600x24" << 96 << 0 << true << "1" << "1";
        QTest::newRow("120 DPI, high-DPI on") << "2560x1600x24" << 120 << 0 << true << "1.25" << "2";
        QTest::newRow("192 DPI, high-DPI on") << "2560x1600x24" << 192 << 0 << true << "2" << "2";
        QTest::newRow("96 DPI, high-DPI off") << "1920x1080x24" << 96 << 0 << false << "1" << "1";
        QTest::newRow("120 DPI, high-DPI off") << "1920x1080x24" << 120 << 0 << false << "1.25" << "2";
        QTest::newRow("192 DPI, high-DPI off") << "1920x1080x24" << 192 << 0 << false << "2" << "2";
        // A desktop's own setting (Xft.dpi) wins over the screen's physical size.
        QTest::newRow("Xft.dpi 144 on a 96 DPI screen, high-DPI on") << "2560x1600x24" << 96 << 144 << true << "1.5" << "2";
    }
    void scaleFactorsFromTheDesktopDpi()
    {
        QFETCH(QString, screen);
        QFETCH(int, dpi);
        QFETCH(int, xftDpi);
        QFETCH(bool, highDpi);
        QFETCH(QString, scale);
        QFETCH(QString, ceil);
        QProcess xvfb;
        // Each row gets its own server with the row's screen and DPI; the scope guard stops it on
        // every exit, including a failed QVERIFY's early return.
        const QByteArray display = startOwnXvfb(xvfb, screen, dpi);
        auto stopX = qScopeGuard([&xvfb] { stopOwnXvfb(xvfb); });
        QVERIFY2(display.size() > 1, "Xvfb did not start");
        if (xftDpi > 0)
            QVERIFY(setXResources(display, QString("Xft.dpi:\t%1\n").arg(xftDpi).toUtf8()));
        // The log file is named only by date, so earlier rows' lines are removed first; otherwise
        // the match below could find a previous row's factors.
        QDir(dataHome() + "/Varnolt/log").removeRecursively();

        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display));
        env.remove("QT_QPA_PLATFORM");
        // Qt's scaling variables from the test's environment would override the factor, so only
        // the server's DPI, Xft.dpi and config.ini decide it.
        env.remove("QT_SCALE_FACTOR");
        env.remove("QT_SCREEN_SCALE_FACTORS");
        env.remove("QT_AUTO_SCREEN_SCALE_FACTOR");
        env.insert("XDG_DATA_HOME", dataHome());
        env.insert("XDG_CONFIG_HOME", m_tmp.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", m_tmp.filePath("runtime"));
        env.insert("TMPDIR", m_tmp.filePath("tmp"));
        env.insert("VARNOLT_CONFIG", m_tmp.filePath("config.ini"));
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        client.setProcessEnvironment(env);
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QString::fromUtf8(VARNOLT_BIN), QStringList());
        QVERIFY(client.waitForStarted(5000));
        registerChild(client.processId());
        XProbe x(display);
        QTRY_VERIFY_WITH_TIMEOUT(!x.viewableWindowsOf(client.processId()).isEmpty(), 20000);
        // The window is closed as soon as it appears; the factors are written at start-up, so
        // nothing else needs to happen first.
        x.requestClose(x.viewableWindowsOf(client.processId()).first());
        QVERIFY(client.waitForFinished(15000));
        QCOMPARE(client.exitCode(), 0);

        const QString log = readLog();
        QVERIFY2(log.contains(QString("highDpiSupport: %1").arg(highDpi ? "true" : "false")), qPrintable(log));
        // Both factors are captured as printed text and compared as strings, so "1.25" must appear
        // exactly in that form, not merely as an equal number.
        const QRegularExpression line("MainWindow screen logical DPI, curScaleFactor: (\\S+) , curCeilScaleFactor: (\\S+)");
        const QRegularExpressionMatch m = line.match(log);
        QVERIFY2(m.hasMatch(), qPrintable(log));
        QCOMPARE(m.captured(1), scale);
        QCOMPARE(m.captured(2), ceil);
    }
};

QTEST_GUILESS_MAIN(TstE2eScale)
#include "tst_e2e_scale.moc"
