/*
 * Checks what start-up learns about the display: the primary resolution when no X server answers,
 * the DPI of a window without a screen, the DPI worked out from an X server's resources and screen
 * size, and the CJK interface font. Each case calls the platform functions directly with its own
 * inputs, so none needs a real screen of a known size.
 */
#include "common.h"
#include "displayinfo.h"
#include "fontsubstitution.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtTest>

class TstPlatformDisplay : public QObject
{
    Q_OBJECT

private slots:
    // Without an X server the resolution is unknown: false and 0 x 0, never a crash.
    void resolutionWithoutDisplay()
    {
        const QByteArray saved = qgetenv("DISPLAY");
        // Points DISPLAY at a display number no server is expected to hold, so the connection
        // attempt fails.
        qputenv("DISPLAY", ":987654");
        // Starting both values at -1 shows that the call itself writes 0 when it fails, rather
        // than leaving them as they were.
        int width = -1;
        int height = -1;
        QVERIFY(!platform::primaryDisplayResolution(width, height));
        QCOMPARE(width, 0);
        QCOMPARE(height, 0);
        qputenv("DISPLAY", saved);
    }

    // 96 for a window without a screen (the real program is measured under X servers of various DPIs by
    // the end-to-end scale test).
    void dpiForWindowWithoutScreen() { QCOMPARE(platform::dpiForWindow(nullptr), 96); }

    // The X server's answer: its Xft.dpi resource when set, else its screen's pixels over millimetres.
    void dpiFromXServer_data()
    {
        QTest::addColumn<QByteArray>("resources");
        QTest::addColumn<int>("widthPx");
        QTest::addColumn<int>("heightPx");
        QTest::addColumn<int>("widthMm");
        QTest::addColumn<int>("heightMm");
        QTest::addColumn<int>("dpi");
        // The expected DPI is the screen's pixels per inch, for example 2560 px across 542 mm
        // gives 2560 × 25.4 / 542 ≈ 120. The height gives the same, 1600 × 25.4 / 339 ≈ 120.
        QTest::newRow("Xvfb -dpi 120") << QByteArray() << 2560 << 1600 << 542 << 339 << 120;
        QTest::newRow("Xvfb -dpi 96, size rounded by the server") << QByteArray() << 2560 << 1600 << 677 << 423 << 96;
        QTest::newRow("Xft.dpi wins") << QByteArray("Xft.antialias:\t1\nXft.dpi:\t144\n") << 2560 << 1600 << 677 << 423
                                      << 144;
        // A fractional Xft.dpi is expected to come back as a whole number: 120.4 gives 120.
        QTest::newRow("Xft.dpi fraction") << QByteArray("Xft.dpi: 120.4\n") << 1920 << 1080 << 508 << 286 << 120;
        // An Xft.dpi value that is not a number counts as unset, so the screen measure decides:
        // 1920 × 25.4 / 254 = 192.
        QTest::newRow("Xft.dpi unreadable") << QByteArray("Xft.dpi:\tlarge\n") << 1920 << 1080 << 254 << 143 << 192;
        QTest::newRow("other resources only") << QByteArray("Xcursor.size:\t24\n") << 1920 << 1080 << 508 << 286 << 96;
        // A screen size of zero millimetres gives no ratio, so the expected answer is the same 96
        // a window without a screen gets.
        QTest::newRow("no size in millimetres") << QByteArray() << 1920 << 1080 << 0 << 0 << 96;
    }
    void dpiFromXServer()
    {
        QFETCH(QByteArray, resources);
        QFETCH(int, widthPx);
        QFETCH(int, heightPx);
        QFETCH(int, widthMm);
        QFETCH(int, heightMm);
        QFETCH(int, dpi);
        QCOMPARE(platform::dpiFromXServer(resources, widthPx, heightPx, widthMm, heightMm), dpi);
    }

    void interfaceFontIsCjk()
    {
        const QString chosen = platform::installFontSubstitutions();
        QVERIFY2(!chosen.isEmpty(), "no CJK family installed (fonts-noto-cjk)");
        QVERIFY(QFontDatabase().families(QFontDatabase::SimplifiedChinese).contains(chosen));
        QCOMPARE(QFont::substitute(Common::getDefaultFontFamily()).toLower(), chosen.toLower());
        QCOMPARE(QFont::substitute("Microsoft YaHei").toLower(), chosen.toLower());
        const QFont font(Common::getDefaultFontFamily());
        QCOMPARE(QFontInfo(font).family(), chosen);
        QVERIFY(QFontMetrics(font).inFont(QChar(0x4E2D))); // 中
    }
};

QTEST_MAIN(TstPlatformDisplay)
#include "tst_platformdisplay.moc"
