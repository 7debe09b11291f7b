// The compact subtitle window on a real X server (the test display, 1920 x 1080, no window manager): what
// the server holds for it (stay-on-top state, no decorations, a 32-bit visual), its default placement and a
// drag over a pane. Without a window manager nothing enforces the stacking, so the state is checked, not
// the stacking order.

#include "deskshow2.h"
#include "deskshow2testkit.h"
#include "initresources.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// Xlib defines macros that clash with Qt's names: after Qt's headers.
#include "x11windowreader.h"

#include <memory>

using namespace deskshow2kit;

class TstDeskShow2X11 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<DeskShow2> m_win;
    XWindowReader m_x;

    Window xid() const { return static_cast<Window>(m_win->winId()); }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY2(QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, 1920, 1080),
                 "run under a 1920 x 1080 display (xvfb-run -s \"-screen 0 1920x1080x24\")");
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        QVERIFY(m_x.ok());
        varnoltInitResources();
        fillLangList();

        m_main.reset(new QWidget);
        m_main->setGeometry(200, 150, 1000, 700);
        m_win.reset(new DeskShow2);
        m_win->setMainWindow(m_main.get());
        m_win->setSetting(settingWith({1, 2}));
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    }

    void cleanupTestCase()
    {
        m_win.reset();
        m_main.reset();
    }

    void placement()
    {
        QCOMPARE(m_win->geometry(), QRect(0, 827, 1920, 253));
        QTRY_COMPARE(m_x.rootPosition(xid()), QPoint(0, 827));
        QCOMPARE(m_x.size(xid()), QSize(1920, 253));
    }

    void staysOnTop()
    {
        QTRY_VERIFY2(m_x.atomList(xid(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"),
                     qPrintable(m_x.atomList(xid(), "_NET_WM_STATE").join(",")));
        // A top-level of its own: not a tool or utility window.
        const QStringList types = m_x.atomList(xid(), "_NET_WM_WINDOW_TYPE");
        QVERIFY2(!types.contains("_NET_WM_WINDOW_TYPE_UTILITY"), qPrintable(types.join(",")));
    }

    void noDecorations()
    {
        // flags, functions, decorations, input mode, status; bit 2 of flags: decorations given.
        const QVector<unsigned long> hints = m_x.cardinals(xid(), "_MOTIF_WM_HINTS");
        QVERIFY2(hints.size() >= 3, qPrintable(QString::number(hints.size())));
        QVERIFY(hints[0] & 2);
        QCOMPARE(hints[2], 0ul);
    }

    void translucentVisual()
    {
        QCOMPARE(m_x.depth(xid()), 32);
    }

    void dragOverPaneMovesWindow()
    {
        DeskShow2Item *pane = paneOf(*m_win, 2);
        QVERIFY(pane && pane->isVisible());
        Mouse mouse(*m_win);
        const QPoint onPane = centreOf(m_win.get(), pane);
        QVERIFY(pane->rect().contains(pane->mapFrom(m_win.get(), onPane)));
        mouse.drag(onPane, QPoint(-300, -400), 5);
        QTRY_COMPARE(m_x.rootPosition(xid()), QPoint(-300, 427));
        // The server's notices of the drag's moves come in behind it: an older one may still be on its way.
        QTRY_COMPARE(m_win->geometry().topLeft(), QPoint(-300, 427));
    }
};

QTEST_MAIN(TstDeskShow2X11)
#include "tst_deskshow2_x11.moc"
