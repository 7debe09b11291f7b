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
        qputenv("DISPLAY", ":987654");
        int width = -1;
        int height = -1;
        QVERIFY(!platform::primaryDisplayResolution(width, height));
        QCOMPARE(width, 0);
        QCOMPARE(height, 0);
        qputenv("DISPLAY", saved);
    }

    // The window's DPI is its screen's logical DPI; 96 for a window without a screen.
    void dpiForWindow()
    {
        QCOMPARE(platform::dpiForWindow(nullptr), 96);
        QWidget w;
        w.show();
        QVERIFY(w.windowHandle());
        QCOMPARE(platform::dpiForWindow(w.windowHandle()), qRound(w.windowHandle()->screen()->logicalDotsPerInch()));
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
