// The frameless window under a window manager (openbox, on the test's own X server), through the real
// window against the double: after a sign-in into a running class, a drag of the title band moves the
// window, a drag of the left border resizes it and stops at the minimum size without moving, a double-click
// of the title band maximises it to the screen and a second restores it, and full screen covers the screen
// with the bars sliding in at the top edge. Where the window is and how large comes from the X server.
// Screenshots of the maximised class page (third column shown, microphone muted) and of full screen with
// the bars out and in, in both interface languages.

#include "classwindowfixture.h"
#include "../common/windowmouse.h"

#include "initresources.h"

#include <httplib.h>

#include <QCursor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPropertyAnimation>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window manager's name as it announces itself on the root window; empty while none runs.
QString windowManagerName(Display *dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    Window wm = 0;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data)
            == Success
        && data) {
        if (count == 1)
            wm = *reinterpret_cast<Window *>(data);
        XFree(data);
    }
    if (!wm)
        return QString();
    const Atom name = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    QString text;
    if (XGetWindowProperty(dpy, wm, name, 0, 64, False, utf8, &type, &format, &count, &after, &data) == Success
        && data) {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(count));
        XFree(data);
    }
    return text.isEmpty() ? QString("unnamed") : text;
}

} // namespace

class TstE2eWindowManager : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    Display *m_dpy = nullptr;

    // The window's place and size on the X server, in root coordinates.
    QRect onServer()
    {
        XSync(m_dpy, False);
        const Window win = static_cast<Window>(m_w->winId());
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(m_dpy, win, &attrs))
            return QRect();
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_dpy, win, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
        return QRect(x, y, attrs.width, attrs.height);
    }

    // The server has the window where expected, and the window has heard so (a press takes its geometry
    // from the window, which learns of the window manager's moves after them).
    void settledAt(const QRect &expected)
    {
        QTRY_COMPARE(onServer(), expected);
        QTRY_COMPARE(m_w->geometry(), expected);
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        initCapture();
        m_dpy = XOpenDisplay(nullptr);
        QVERIFY(m_dpy);
        QTRY_VERIFY_WITH_TIMEOUT(!windowManagerName(m_dpy).isEmpty(), 15000);
        qInfo() << "window manager:" << windowManagerName(m_dpy);
    }
    void cleanupTestCase()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
        endCapture();
    }
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    void windowHandling_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh") << "zh";
        QTest::newRow("en") << "en";
    }
    void windowHandling()
    {
        QFETCH(QString, language);
        httplib::Client control("127.0.0.1", m_double->httpPort());
        auto opened = control.Post("/_control/meeting/class",
                                   QJsonDocument(QJsonObject{{"username", "demo"},
                                                             {"groupId", "g-wm"},
                                                             {"srcLang", "1"},
                                                             {"tarLang", "2"}})
                                       .toJson()
                                       .toStdString(),
                                   "application/json");
        QVERIFY(opened && opened->status == 200);
        if (language == "en") {
            QTest::mouseClick(child<QRadioButton>("radioButtonT1EN"), Qt::LeftButton);
            QTRY_VERIFY(child<QRadioButton>("radioButtonT1EN")->isChecked());
        }
        typeAndSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(m_w->classState().groupID, QString("g-wm"), 20000);
        QCOMPARE(currentTab(), QString("tab3"));
        QTRY_VERIFY_WITH_TIMEOUT(A::toastInfoDialog(*m_w), 10000);
        const QRect screen = m_w->screen()->geometry();
        QCOMPARE(screen.size(), QSize(1920, 1080));
        QTRY_COMPARE(onServer().size(), QSize(1200, 750));
        QTRY_COMPARE(onServer(), m_w->geometry());
        const QRect start = onServer();
        settledAt(start);
        WindowMouse mouse(*m_w);

        // A drag of the title band moves the window, size unchanged.
        mouse.drag(QPoint(600, 30), QPoint(-150, 90), 6);
        settledAt(start.translated(-150, 90));
        const QRect moved = onServer();

        // The left border: wider to the left, then back past the minimum, where it stops and stays put.
        mouse.drag(QPoint(4, 30), QPoint(-100, 0), 4);
        settledAt(moved.adjusted(-100, 0, 0, 0));
        mouse.drag(QPoint(4, 30), QPoint(250, 0), 5);
        settledAt(moved);
        mouse.drag(QPoint(4, 30), QPoint(150, 0), 5);
        QTest::qWait(200);
        QCOMPARE(onServer(), moved);
        QCOMPARE(m_w->geometry(), moved);

        // A double-click of the title band maximises to the screen; the class page with its third column
        // and the microphone off, for the screenshots.
        QTest::mouseDClick(mouse.handle(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 30));
        QTRY_VERIFY(m_w->isMaximized());
        QTRY_COMPARE(onServer(), screen);
        QTest::mouseClick(child<QWidget>("toolButtonT3B3"), Qt::LeftButton);
        QTest::mouseClick(child<QWidget>("toolButtonT3B2"), Qt::LeftButton);
        QVERIFY(m_w->speechSession().state().m_bMuted);
        QTRY_VERIFY(A::toastInfoDialog(*m_w)->isVisible());
        QTest::qWait(100);
        screenshot(m_w.get(), "mainwindow_maximised_" + language);
        screenshot(A::toastInfoDialog(*m_w), "mainwindow_muted_toast_" + language);
        QTest::mouseDClick(mouse.handle(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 30));
        QTRY_VERIFY(!m_w->isMaximized());
        settledAt(moved);

        // Full screen covers the screen with the bars out; at the top edge they slide in.
        QTest::mouseClick(child<QWidget>("toolButtonT3B7"), Qt::LeftButton);
        QTRY_VERIFY(m_w->isFullScreen());
        QTRY_COMPARE(onServer(), screen);
        QTRY_COMPARE(m_w->geometry(), screen);
        QTest::qWait(100);
        screenshot(m_w.get(), "mainwindow_fullscreen_bars_out_" + language);
        QCursor::setPos(QPoint(960, 10));
        QTRY_VERIFY(A::panelsShown(*m_w));
        QTRY_VERIFY(A::runningSlides(*m_w).isEmpty());
        QVERIFY(child<QWidget>("widgetTop2")->isVisible());
        QVERIFY(child<QWidget>("widgetT3Bottom2")->isVisible());
        screenshot(m_w.get(), "mainwindow_fullscreen_bars_in_" + language);
        QTest::keyClick(m_w.get(), Qt::Key_Escape);
        QTRY_VERIFY(!m_w->isFullScreen());
        settledAt(moved);
        QCursor::setPos(QPoint(1919, 1079));
    }
};

QTEST_MAIN(TstE2eWindowManager)
#include "tst_e2e_windowmanager.moc"
