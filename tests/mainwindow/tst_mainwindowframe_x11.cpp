// The frameless main window on an X server of its own (no window manager), driven by mouse and key events
// through its native window: a press on the 8-pixel border resizes and one pixel further in drags, a corner
// resizes two sides, a double-click of the title band maximises and restores (not on the log-in page), Escape
// only ever leaves full screen, full screen from the tool bar with its bars sliding in and out, and the
// title bar's maximise and close buttons.
#include "../common/logcatcher.h"
#include "../common/windowmouse.h"
#include "../common/xcompositor.h"
#include "logoutflag.h"
#include "mainwindow.h"
#include "mainwindowtestaccess.h"
#include "quitgroupchoise.h"
#include "recordingcomposition.h"
#include "recordingrequestsink.h"

#include "apicodes.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

using A = MainWindowTestAccess;

namespace {

// The window, noting how the window's own key handler left each Escape.
class KeyProbeWindow : public MainWindow
{
public:
    int escapes = 0;
    bool escapeAccepted = false;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        MainWindow::keyPressEvent(event);
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
            escapeAccepted = event->isAccepted();
        }
    }
};

} // namespace

class TstMainWindowFrameX11 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_tmp;
    std::unique_ptr<KeyProbeWindow> m_w;

    // The window on a page at a geometry, shown, active; false when it did not get there.
    bool show(const char *page, const QRect &geometry = QRect())
    {
        m_w = std::make_unique<KeyProbeWindow>();
        if (QByteArray(page) != "tab1")
            m_w->tabChange(control<QWidget>(*m_w, page), true);
        if (geometry.isValid())
            m_w->setGeometry(geometry);
        m_w->show();
        m_w->activateWindow();
        if (!QTest::qWaitForWindowActive(m_w.get()))
            return false;
        return !geometry.isValid() || QTest::qWaitFor([&] { return m_w->geometry() == geometry; });
    }

    QPoint global(const QPoint &windowPos) const { return m_w->mapToGlobal(windowPos); }

    // Full screen through the tool-bar button, as the user enters it.
    void enterFullScreen()
    {
        QTest::mouseClick(control<QWidget>(*m_w, "toolButtonT3B7"), Qt::LeftButton);
        QTRY_VERIFY(m_w->isFullScreen());
    }

    // The cursor near the top edge: the poll slides the bars in; their slides run to the end.
    void barsIn()
    {
        QCursor::setPos(global(QPoint(m_w->width() / 2, 20)));
        QTRY_VERIFY(A::panelsShown(*m_w));
        QTRY_VERIFY(A::runningSlides(*m_w).isEmpty());
        QVERIFY(control<QWidget>(*m_w, "widgetTop2")->isVisible());
    }

private slots:
    void initTestCase() { QVERIFY(prepareMainWindowEnvironment(m_tmp)); }
    void cleanup()
    {
        m_w.reset();
        // Out of the way of the next window.
        QCursor::setPos(QPoint(1919, 1079));
    }

    // --- border or drag

    void pressOnBorderOrInside_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        // A 1300 x 800 class page at (200, 150).
        QTest::newRow("8 px from the left resizes") << QPoint(8, 400) << QPoint(-40, 0) << QRect(160, 150, 1340, 800);
        QTest::newRow("9 px from the left drags") << QPoint(9, 400) << QPoint(-40, 0) << QRect(160, 150, 1300, 800);
        QTest::newRow("8 px from the right resizes") << QPoint(1292, 400) << QPoint(40, 0)
                                                     << QRect(200, 150, 1340, 800);
        QTest::newRow("9 px from the right drags") << QPoint(1291, 400) << QPoint(40, 0) << QRect(240, 150, 1300, 800);
        QTest::newRow("8 px from the top resizes") << QPoint(650, 8) << QPoint(0, -30) << QRect(200, 120, 1300, 830);
        QTest::newRow("9 px from the top drags") << QPoint(650, 9) << QPoint(0, -30) << QRect(200, 120, 1300, 800);
        QTest::newRow("8 px from the bottom resizes") << QPoint(650, 792) << QPoint(0, 30)
                                                      << QRect(200, 150, 1300, 830);
        QTest::newRow("top-left corner resizes two sides") << QPoint(3, 3) << QPoint(-30, -20)
                                                           << QRect(170, 130, 1330, 820);
        QTest::newRow("bottom-right corner resizes two sides") << QPoint(1296, 796) << QPoint(30, 20)
                                                               << QRect(200, 150, 1330, 820);
        QTest::newRow("left border at the minimum stops") << QPoint(4, 400) << QPoint(150, 0)
                                                          << QRect(300, 150, 1200, 800);
        QTest::newRow("title band drags") << QPoint(650, 30) << QPoint(70, 50) << QRect(270, 200, 1300, 800);
    }
    void pressOnBorderOrInside()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        QVERIFY(show("tab3", QRect(200, 150, 1300, 800)));
        KeyProbeWindow &w = *m_w;
        WindowMouse mouse(w);
        mouse.drag(press, delta, 4);
        QTRY_COMPARE(w.geometry(), expected);
        QCOMPARE(w.frameGeometry(), expected); // no frame of the system's
        QVERIFY(!A::dragging(w) && !A::resizing(w));
    }

    // --- double-click

    void doubleClick_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("class page, title band") << "tab3" << QPoint(600, 20) << true;
        QTest::newRow("class page, last row of the title band") << "tab3" << QPoint(600, 53) << true;
        QTest::newRow("class page, below the title band") << "tab3" << QPoint(600, 58) << false;
        QTest::newRow("web page, title band") << "tab2" << QPoint(600, 20) << true;
        QTest::newRow("log-in page, title band") << "tab1" << QPoint(230, 20) << false;
    }
    void doubleClick()
    {
        QFETCH(QString, page);
        QFETCH(QPoint, pos);
        QFETCH(bool, toggles);
        QVERIFY(show(qPrintable(page)));
        KeyProbeWindow &w = *m_w;
        const QRect before = w.geometry();
        LogCatcher log;
        WindowMouse mouse(w);
        QTest::mouseDClick(mouse.handle(), Qt::LeftButton, Qt::NoModifier, pos);
        QTRY_COMPARE(w.isMaximized(), toggles);
        QCOMPARE(log.count("mouseDoubleClickEvent, screen:"), toggles ? 1 : 0);
        if (!toggles) {
            QTest::qWait(50);
            QVERIFY(!w.isMaximized());
            QCOMPARE(w.geometry(), before);
            return;
        }
        QTRY_VERIFY(control<QPushButton>(w, "pushButtonMax")->styleSheet().contains("t0default"));
        QTest::mouseDClick(mouse.handle(), Qt::LeftButton, Qt::NoModifier, pos);
        QTRY_VERIFY(!w.isMaximized());
        QTRY_VERIFY(control<QPushButton>(w, "pushButtonMax")->styleSheet().contains("t0max"));
        QVERIFY(!w.isFullScreen());
    }

    // A double-click of the title band in full screen leaves full screen the one way it is left: the bars
    // back, the poll stopped, the button saying "全屏" again; never a maximised window without its bars.
    void doubleClickInFullScreen()
    {
        QVERIFY(show("tab3"));
        KeyProbeWindow &w = *m_w;
        enterFullScreen();
        barsIn();
        WindowMouse mouse(w);
        QTest::mouseDClick(mouse.handle(), Qt::LeftButton, Qt::NoModifier, QPoint(w.width() / 2, 20));
        QTRY_VERIFY(!w.isFullScreen());
        QVERIFY(!w.isMaximized());
        QVERIFY(!A::mouseTimer(w)->isActive());
        QCOMPARE(control<QToolButton>(w, "toolButtonT3B7")->text(), QString("全屏"));
        QVERIFY(control<QWidget>(w, "widgetTop2")->isVisible());
        QVERIFY(control<QWidget>(w, "widgetT3Bottom2")->isVisible());
    }

    // --- keys

    // Escape in a normal window is taken by the window and changes nothing.
    void escapeInNormalWindow()
    {
        QVERIFY(show("tab3", QRect(200, 150, 1300, 800)));
        KeyProbeWindow &w = *m_w;
        auto *button = control<QWidget>(w, "toolButtonT3B7");
        button->setFocus();
        QTRY_VERIFY(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Escape);
        QCOMPARE(w.escapes, 1);
        QVERIFY(w.escapeAccepted);
        QTest::qWait(50);
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowState(), Qt::WindowNoState);
        QCOMPARE(w.geometry(), QRect(200, 150, 1300, 800));
        // Another key goes on to the base class, which does not take it.
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&w, &other);
        QVERIFY(!other.isAccepted());
    }

    // --- full screen

    void fullScreenFromToolBar()
    {
        RecordingComposition composition;
        QVERIFY(show("tab3", QRect(200, 150, 1300, 800)));
        KeyProbeWindow &w = *m_w;
        auto *button = control<QToolButton>(w, "toolButtonT3B7");
        QCOMPARE(button->text(), QString("全屏"));
        enterFullScreen();
        QCOMPARE(button->text(), QString("还原"));
        QVERIFY(button->styleSheet().contains("color: rgb(66, 67, 86)"));
        QVERIFY(!control<QWidget>(w, "widgetTop2")->isVisible());
        QVERIFY(!control<QWidget>(w, "widgetT3Bottom2")->isVisible());
        QVERIFY(A::mouseTimer(w)->isActive());
        QCOMPARE(A::mouseTimer(w)->interval(), 200);
        QVERIFY(!A::panelsShown(w));
        QCOMPARE(composition.borderCalls.size(), 1);
        QCOMPARE(composition.borderCalls.first().window.data(), w.windowHandle());
        QVERIFY(composition.borderCalls.first().border);

        // The bars slide in at the top edge and out in the middle of the screen.
        barsIn();
        QVERIFY(control<QWidget>(w, "widgetT3Bottom2")->isVisible());
        QCursor::setPos(global(QPoint(w.width() / 2, w.height() / 2)));
        QTRY_VERIFY(!A::panelsShown(w));
        QTRY_VERIFY(!control<QWidget>(w, "widgetTop2")->isVisible());
        QTRY_VERIFY(!control<QWidget>(w, "widgetT3Bottom2")->isVisible());

        // Escape leaves it: both bars back in place, the poll stopped.
        QTest::keyClick(&w, Qt::Key_Escape);
        QTRY_VERIFY(!w.isFullScreen());
        QVERIFY(w.escapeAccepted);
        QCOMPARE(w.windowState(), Qt::WindowNoState);
        QCOMPARE(button->text(), QString("全屏"));
        QVERIFY(!A::mouseTimer(w)->isActive());
        QVERIFY(!A::panelsShown(w));
        QCOMPARE(composition.borderCalls.size(), 2);
        QVERIFY(!composition.borderCalls.last().border);
        for (const char *name : {"widgetTop2", "widgetT3Bottom2"}) {
            QVERIFY2(control<QWidget>(w, name)->isVisible(), name);
            QTRY_COMPARE(control<QWidget>(w, name)->pos(), QPoint(0, 0));
        }
        QTRY_COMPARE(w.geometry(), QRect(200, 150, 1300, 800));
    }

    // Escape while the bars slide out: the slide stops, both bars are shown where they belong.
    void escapeDuringSlideOut()
    {
        QVERIFY(show("tab3"));
        KeyProbeWindow &w = *m_w;
        enterFullScreen();
        barsIn();
        // Each slide-out the poll starts is held half-way, so that Escape comes during it.
        QList<QPointer<QPropertyAnimation>> held;
        QObject context;
        connect(A::mouseTimer(w), &QTimer::timeout, &context, [&] {
            for (QPropertyAnimation *a : A::runningSlides(w)) {
                a->pause();
                a->setCurrentTime(150);
                held << a;
            }
        });
        QCursor::setPos(global(QPoint(w.width() / 2, w.height() / 2)));
        QTRY_COMPARE(held.size(), 2);
        QVERIFY(!A::panelsShown(w));
        QVERIFY(control<QWidget>(w, "widgetTop2")->pos().y() < 0);
        QTest::keyClick(&w, Qt::Key_Escape);
        QTRY_VERIFY(!w.isFullScreen());
        // Stopped, and so deleted: none is left to hide a bar when it would have ended.
        QTRY_VERIFY(!held.at(0) && !held.at(1));
        for (const char *name : {"widgetTop2", "widgetT3Bottom2"}) {
            QVERIFY2(control<QWidget>(w, name)->isVisible(), name);
            QTRY_COMPARE(control<QWidget>(w, name)->pos(), QPoint(0, 0));
        }
    }

    // The maximise button leaves full screen for the normal window.
    void maxButtonLeavesFullScreen()
    {
        QVERIFY(show("tab3", QRect(200, 150, 1300, 800)));
        KeyProbeWindow &w = *m_w;
        enterFullScreen();
        barsIn();
        QTest::mouseClick(control<QWidget>(w, "pushButtonMax"), Qt::LeftButton);
        QTRY_VERIFY(!w.isFullScreen());
        QVERIFY(!w.isMaximized());
        QVERIFY(!A::mouseTimer(w)->isActive());
        QCOMPARE(control<QToolButton>(w, "toolButtonT3B7")->text(), QString("全屏"));
        QTRY_COMPARE(w.geometry(), QRect(200, 150, 1300, 800));
        QVERIFY(control<QPushButton>(w, "pushButtonMax")->styleSheet().contains("t0max"));
    }

    // --- close

    // Without a class the close button signs out and closes the window; during a class it opens the
    // leave-or-end choice beside the button and the window stays.
    void closeButton_data()
    {
        QTest::addColumn<bool>("classOpen");
        QTest::newRow("no class") << false;
        QTest::newRow("class open") << true;
    }
    void closeButton()
    {
        QFETCH(bool, classOpen);
        LogCatcher log;
        QVERIFY(show("tab3"));
        KeyProbeWindow &w = *m_w;
        RecordingRequestSink sink;
        w.setRequestSink(&sink);
        A::userInfo(w).isLogin = true;
        auto *chooser = new QuitGroupChoise(&w);
        chooser->hide();
        A::setQuitGroupChoise(w, chooser);
        if (classOpen)
            w.classState().groupID = "g-close";
        QTest::mouseClick(control<QWidget>(w, "pushButtonClose"), Qt::LeftButton);
        if (classOpen) {
            QTRY_VERIFY(chooser->isVisible());
            QVERIFY(w.isVisible());
            QCOMPARE(log.matching("closeEvent, isReservation=").size(), 1);
            QVERIFY(!sink.ops().contains(API_UserInfo_Logout));
            QVERIFY(!LogoutFlag::isSet());
        } else {
            QTRY_VERIFY(!w.isVisible());
            QVERIFY(!chooser->isVisible());
            QCOMPARE(log.count("closeEvent, not class is started, set logoutFlag to false"), 1);
            QCOMPARE(sink.ops().count(API_UserInfo_Logout), 1);
            QVERIFY(!A::userInfo(w).isLogin);
        }
        w.setRequestSink(nullptr);
    }

    // This X server runs no compositing manager: the transparent corners of the log-in card would show
    // black, so the card is square there, its corners as light as the rest of it.
    void logInCardWithoutCompositingManager()
    {
        QVERIFY(!platform::CompositingManager::instance().isRunning(nullptr));
        QVERIFY(show("tab1"));
        const QImage shot = screenCapture(m_w.get());
        QVERIFY(!shot.isNull());
        const int w = shot.width();
        const int h = shot.height();
        for (const QPoint &corner : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
            const QRgb p = shot.pixel(corner);
            QVERIFY2(qRed(p) + qGreen(p) + qBlue(p) > 3 * 180,
                     qPrintable(QString("corner (%1,%2) is dark: %3").arg(corner.x()).arg(corner.y()).arg(QColor(p).name())));
        }
    }
};

QTEST_MAIN(TstMainWindowFrameX11)
#include "tst_mainwindowframe_x11.moc"
