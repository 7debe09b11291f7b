/*
 * Tests the DPI handling of the desktop client: pure helpers that decide on high-DPI mode, format
 * the build time, compute the scale ratio and scale sizes, then a live MainWindow with a
 * DpiWatcher. The provider installed in initTestCase replaces the real DPI lookup, so a test sets
 * m_dpi before triggering a rescale and reads m_dpiReads and m_dpiAskedOf to learn when, and for
 * which window, the DPI was read. Scale factors live in Common and persist between tests, so the
 * icon test puts them back to 1.0 when it ends.
 */
#include "common.h"
#include "deskshow2.h"
#include "dpichange.h"
#include "mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

class TstDpiChange : public QObject
{
    Q_OBJECT

private:
    // The DPI the provider returns; 120 against the starting 96 gives a scale factor of 120 / 96 =
    // 1.25.
    int m_dpi = 96;
    // Counts provider calls, one per recomputation of the scale factors.
    int m_dpiReads = 0;
    QWidget *m_dpiAskedOf = nullptr; // the window whose DPI was read last

private slots:
    void initTestCase()
    {
        setDpiProvider([this](QWidget *window) {
            ++m_dpiReads;
            m_dpiAskedOf = window;
            return m_dpi;
        });
    }
    // Removes the provider so the lambda capturing this is not left installed after the tests.
    void cleanupTestCase() { setDpiProvider(nullptr); }

    // Rows mark the threshold: 1920x1440 qualifies, while one pixel less in width, 1080 in height,
    // a zero size or a disabled switch does not.
    void highDpi_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("wanted");
        QTest::newRow("1920x1440 qualifies") << true << 1920 << 1440 << true;
        QTest::newRow("3840x2160") << true << 3840 << 2160 << true;
        QTest::newRow("1920x1080") << true << 1920 << 1080 << false;
        QTest::newRow("2560x1080") << true << 2560 << 1080 << false;
        QTest::newRow("1919x1440") << true << 1919 << 1440 << false;
        QTest::newRow("switched off") << false << 3840 << 2160 << false;
        QTest::newRow("unreadable display") << true << 0 << 0 << false;
    }
    void highDpi()
    {
        QFETCH(bool, enabled);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, wanted);
        QCOMPARE(highDpiWanted(enabled, width, height), wanted);
    }

    // Dates use the __DATE__ layout, where a single-digit day is padded with a space; the last row
    // feeds the compiler's own macros, so only the shape of the result is checked.
    void buildTime_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("two-digit day") << "Sep 28 2026" << "17:37:58" << "2026-09-28 17:37:58";
        QTest::newRow("padded day") << "Sep  8 2026" << "07:03:09" << "2026-09-08 07:03:09";
        QTest::newRow("this build") << __DATE__ << __TIME__ << "";
    }
    void buildTime()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, text);
        const QString got = buildTimeText(date, time);
        if (text.isEmpty())
            QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(got).hasMatch());
        else
            QCOMPARE(got, text);
    }

    // The rows fit k = curCeil / lastCeil * last / cur: 96 -> 120 gives 2 / 1 * 1 / 1.25 = 1.6 and
    // 1000x600 becomes 1600x960. The last row shows rounding halves away from zero: 5 * 0.5 = 2.5
    // -> 3 and 3 * 0.5 = 1.5 -> 2.
    void scaleChangeAndSizes_data()
    {
        QTest::addColumn<double>("curCeil");
        QTest::addColumn<double>("lastCeil");
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("cur");
        QTest::addColumn<double>("k");
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("after");
        QTest::newRow("96 to 120") << 2.0 << 1.0 << 1.0 << 1.25 << 1.6 << QSize(1000, 600) << QSize(1600, 960);
        QTest::newRow("120 to 96") << 1.0 << 2.0 << 1.25 << 1.0 << 0.625 << QSize(1600, 960) << QSize(1000, 600);
        QTest::newRow("unchanged") << 1.0 << 1.0 << 1.0 << 1.0 << 1.0 << QSize(640, 480) << QSize(640, 480);
        QTest::newRow("halves away from zero") << 1.0 << 1.0 << 1.0 << 2.0 << 0.5 << QSize(5, 3) << QSize(3, 2);
    }
    void scaleChangeAndSizes()
    {
        QFETCH(double, curCeil);
        QFETCH(double, lastCeil);
        QFETCH(double, last);
        QFETCH(double, cur);
        QFETCH(double, k);
        QFETCH(QSize, before);
        QFETCH(QSize, after);
        const double got = scaleChange(curCeil, lastCeil, last, cur);
        // k comes from floating division, so it is compared fuzzily, and on failure the actual
        // value is printed.
        QVERIFY2(qFuzzyCompare(got, k), qPrintable(QString::number(got)));
        QCOMPARE(scaledSize(before, got), after);
    }

    // Three changes within 300 ms give one recomputation, 300 ms after the last, and 96 -> 120 DPI
    // scales the main window and the compact overlay by 1.6 while other windows fit their contents.
    void debouncedRescale()
    {
        m_dpi = 96;
        MainWindow window;
        DpiWatcher watcher(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The log-in page fixes the window's size: free it, as the class pages do.
        window.setMinimumSize(0, 0);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window.resize(1100, 700);
        DeskShow2 overlay; // the compact overlay is a top-level window of its own
        overlay.resize(800, 120);
        // Cleared so the next check shows which window the first update read its DPI from.
        m_dpiAskedOf = nullptr;
        watcher.updateScaleFactorsFromMainWindow();
        QCOMPARE(m_dpiAskedOf, &window); // the window start-up gave it
        QCOMPARE(Common::getCurScaleFactor(), 1.0);
        QCOMPARE(Common::getCurCeilScaleFactor(), 1.0);
        // From here on, the screen's DPI signal drives rescaling.
        watcher.watchScreenDpi(window.screen());

        // Not named like the main window or the overlay, so it is expected to fit its contents
        // rather than be multiplied by k.
        QWidget other; // a top-level window without a name, laid out by its contents
        auto *layout = new QVBoxLayout(&other);
        auto *label = new QLabel("some text for the size hint");
        layout->addWidget(label);
        other.resize(900, 900);
        other.setMinimumSize(50, 40);

        m_dpi = 120;
        m_dpiReads = 0;
        QElapsedTimer sinceLast;
        for (int i = 0; i < 3; ++i) {
            // The signal's argument is not used for the factors: the provider's 120 is what they
            // come from.
            emit window.screen()->logicalDotsPerInchChanged(110 + i);
            // Restarted at each emission, so elapsed time below counts from the last change only.
            sinceLast.start();
            QTest::qWait(60);
        }
        // One single-shot timer owned by the window is expected, restarted by every change; that
        // is what folds the burst into one recomputation.
        QTimer *timer = watcher.settleTimer();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), kDpiSettleMilliseconds);
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->parent(), &window);
        QCOMPARE(m_dpiReads, 0); // nothing recomputed during the burst

        // The unnamed QWidget is expected to log its adjustSize during the refresh.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^refreshAllWindows adjustSize, widget: \"QWidget\""));
        QTRY_COMPARE_WITH_TIMEOUT(m_dpiReads, 1, 2000);
        QCOMPARE(m_dpiAskedOf, &window);
        QVERIFY(sinceLast.elapsed() >= kDpiSettleMilliseconds);
        QCOMPARE(Common::getCurScaleFactor(), 1.25);
        // The ceiling of 1.25 is 2.
        QCOMPARE(Common::getCurCeilScaleFactor(), 2.0);
        // Both scaled by k = 1.6: 1100x700 becomes 1760x1120 and the 800x120 overlay becomes
        // 1280x192.
        QCOMPARE(window.size(), QSize(1760, 1120));
        QCOMPARE(overlay.size(), QSize(1280, 192));
        // The plain window takes its size hint, bounded below by its minimum, and keeps its limits
        // unchanged.
        QCOMPARE(other.size(), other.sizeHint().expandedTo(QSize(50, 40)));
        QCOMPARE(other.minimumSize(), QSize(50, 40));
        QCOMPARE(other.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // Waiting another full settle interval shows the timer did not fire a second time.
        QTest::qWait(kDpiSettleMilliseconds + 100);
        QCOMPARE(m_dpiReads, 1); // still one

        // And back again.
        m_dpi = 96;
        // 120 -> 96 gives k = 0.625, which brings 1760x1120 back to exactly 1100x700.
        emit window.screen()->logicalDotsPerInchChanged(96);
        QTRY_COMPARE_WITH_TIMEOUT(m_dpiReads, 2, 2000);
        QCOMPARE(window.size(), QSize(1100, 700));
        QCOMPARE(overlay.size(), QSize(800, 120));

        // A change that leaves the factors as they are: k = 1, sizes kept.
        emit window.screen()->logicalDotsPerInchChanged(96);
        // The DPI is still read, but with unchanged factors k = 1 and the size stays.
        QTRY_COMPARE_WITH_TIMEOUT(m_dpiReads, 3, 2000);
        QCOMPARE(window.size(), QSize(1100, 700));
    }

    // Every rescale gives the log-in fields the icons of the new ceiling, whichever way it went.
    void rescaleRedoesLoginIcons_data()
    {
        QTest::addColumn<double>("fromCeil");
        QTest::addColumn<double>("toCeil");
        QTest::addColumn<int>("iconPx");
        // Expected icon size is 18 px times the ceiling factor.
        QTest::newRow("up to double resolution") << 1.0 << 2.0 << 36;
        QTest::newRow("down to plain") << 2.0 << 1.0 << 18;
    }
    void rescaleRedoesLoginIcons()
    {
        QFETCH(double, fromCeil);
        QFETCH(double, toCeil);
        QFETCH(int, iconPx);
        MainWindow window;
        DpiWatcher watcher(&window);
        Common::setCurScaleFactor(fromCeil);
        Common::setCurCeilScaleFactor(fromCeil);
        // Icons are first made at fromCeil, so the style sheet holds the other size until the
        // refresh.
        window.addLoginLineEditIcons();
        auto *user = window.findChild<QLineEdit *>("lineEditT1User");
        auto *passwd = window.findChild<QLineEdit *>("lineEditT1Passwd");
        QVERIFY(user && passwd);
        const QString size = QString("qproperty-iconSize: %1px %1px;").arg(iconPx);
        QVERIFY(!user->styleSheet().contains(size));

        Common::setCurScaleFactor(toCeil);
        Common::setCurCeilScaleFactor(toCeil);
        // Called directly, this runs without the settle timer.
        watcher.refreshAllWindows();
        QVERIFY2(user->styleSheet().contains(size), qPrintable(user->styleSheet()));
        QVERIFY2(passwd->styleSheet().contains(size), qPrintable(passwd->styleSheet()));
        // One action on the user field and two on the password field show that a refresh replaces
        // icons rather than adding more.
        QCOMPARE(user->actions().size(), 1);
        QCOMPARE(passwd->actions().size(), 2);
        // Resets the shared factors so later tests start at 1.0.
        Common::setCurScaleFactor(1.0);
        Common::setCurCeilScaleFactor(1.0);
    }
};

// Widgets are created, so a full QApplication main is needed.
QTEST_MAIN(TstDpiChange)
#include "tst_dpichange.moc"
