// The full-screen subtitle window on an X server of its own with two X screens, as a machine with one X
// screen per monitor has them: screen 0 is 1920 x 1080, screen 1 is 1280 x 720 (see
// tests/common/run-on-own-x-server.sh --two-screens). What the server holds for the window (stay-on-top
// state, no decorations, a 32-bit visual, its place and size), and the window following the main window to
// the other X screen.

#include "deskshow2full.h"
#include "deskshow2testkit.h"
#include "initresources.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

// Xlib defines macros that clash with Qt's names: after Qt's headers.
#include "x11windowreader.h"

#include <memory>

using namespace deskshow2kit;

class TstDeskShow2FullX11 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<QWidget> m_main;
    std::unique_ptr<DeskShow2Full> m_win;
    XWindowReader m_x;

    Window xid() const { return static_cast<Window>(m_win->winId()); }
    QScreen *screen(int n) const { return QGuiApplication::screens().value(n); }

    // The main window on an X screen, shown there, and the subtitle window shown as a mode choice shows it.
    void showOn(int n)
    {
        m_main->hide();
        m_main->winId();
        m_main->windowHandle()->setScreen(screen(n));
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        QCOMPARE(m_main->screen(), screen(n));
        m_win->hide();
        m_win->cleanContent();
        m_win->resetPos();
        m_win->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY(m_x.ok());
        QVERIFY2(m_x.screenCount() == 2 && QGuiApplication::screens().size() == 2,
                 "run on two X screens (run-on-own-x-server.sh --two-screens)");
        QCOMPARE(screen(0)->geometry(), QRect(0, 0, 1920, 1080));
        QCOMPARE(screen(1)->geometry(), QRect(0, 0, 1280, 720));
        QVERIFY(m_tmp.isValid());
        qputenv("XDG_DATA_HOME", m_tmp.filePath("data").toLocal8Bit());
        varnoltInitResources();
        fillLangList();

        m_main.reset(new QWidget);
        m_main->resize(1000, 700);
        m_win.reset(new DeskShow2Full);
        m_win->setMainWindow(m_main.get());
        m_win->setSetting(fullSettingWith({1, 2}, Desk2ShowLayoutVertical));
    }

    void cleanupTestCase()
    {
        m_win.reset();
        m_main.reset();
    }

    void coversTheFirstScreen()
    {
        showOn(0);
        QCOMPARE(m_win->geometry(), QRect(0, 0, 1920, 1080));
        QCOMPARE(m_x.root(xid()), m_x.rootOfScreen(0));
        QTRY_COMPARE(m_x.positionOnRoot(xid()), QPoint(0, 0));
        QCOMPARE(m_x.size(xid()), QSize(1920, 1080));
        QTRY_VERIFY2(m_x.atomList(xid(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"),
                     qPrintable(m_x.atomList(xid(), "_NET_WM_STATE").join(",")));
        const QVector<unsigned long> hints = m_x.cardinals(xid(), "_MOTIF_WM_HINTS");
        QVERIFY2(hints.size() >= 3, qPrintable(QString::number(hints.size())));
        QVERIFY(hints[0] & 2);
        QCOMPARE(hints[2], 0ul);
        QCOMPARE(m_x.depth(xid()), 32);
    }

    // With the main window on the second X screen the window covers that screen, not the first; and it
    // comes back with the main window.
    void followsTheMainWindowsScreen()
    {
        showOn(1);
        QCOMPARE(m_win->windowHandle()->screen(), screen(1));
        QCOMPARE(m_win->geometry(), QRect(0, 0, 1280, 720));
        QCOMPARE(m_x.root(xid()), m_x.rootOfScreen(1));
        QTRY_COMPARE(m_x.positionOnRoot(xid()), QPoint(0, 0));
        QCOMPARE(m_x.size(xid()), QSize(1280, 720));
        QTRY_VERIFY(m_x.atomList(xid(), "_NET_WM_STATE").contains("_NET_WM_STATE_ABOVE"));
        QCOMPARE(m_x.depth(xid()), 32);
        // The panes came along and are laid out for the smaller screen.
        DeskShow2Item *pane = paneOf(*m_win, 2);
        QVERIFY(pane && pane->isVisible());
        QVERIFY(pane->mapTo(m_win.get(), QPoint(pane->width(), 0)).x() <= 1280);

        showOn(0);
        QCOMPARE(m_win->geometry(), QRect(0, 0, 1920, 1080));
        QCOMPARE(m_x.root(xid()), m_x.rootOfScreen(0));
        QCOMPARE(m_x.size(xid()), QSize(1920, 1080));
    }
};

QTEST_MAIN(TstDeskShow2FullX11)
#include "tst_deskshow2full_x11.moc"
