// The compact subtitle window on the offscreen 800 x 600 screen, the mouse sent through its QWindow:
// form, placement, edges, drag, lock, tool bar, pause, close, audio input, settings and height.

#include "../common/logcatcher.h"
#include "deskshow2.h"
#include "deskshow2horizontallayout.h"
#include "deskshow2langsetting.h"
#include "deskshow2settingdialog.h"
#include "deskshow2transshowsetting.h"
#include "languagechoise.h"
#include "deskshow2testkit.h"
#include "initresources.h"
#include "fontsubstitution.h"
#include "subtitlesettingsteps.h"
#include "translation.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace deskshow2kit;

// Tests for the compact subtitle window. init calls newWindow() before every test and cleanup
// calls dropWindow() after it. Tests reach the window as m_win, the mouse as m_mouse, the main
// window as m_main and a temporary folder as m_tmp. The screen is 800 x 600, so default and
// clamped geometries below are derived from those numbers.
class TstDeskShow2 : public QObject, public WindowFixture<DeskShow2>
{
    Q_OBJECT

private:
    // A top-level window's geometry is in screen coordinates, so the expected rects below are
    // screen positions.
    QRect geometry() const { return m_win->geometry(); }

private slots:
    void initTestCase() { setUpEnvironment(); }
    void init() { newWindow(); }
    void cleanup() { dropWindow(); }

    // ---- Form ----

    void construction()
    {
        // A frameless, always-on-top top-level window with a translucent background that still
        // takes mouse input, which it needs for drags, edges and the tool bar.
        QCOMPARE(m_win->objectName(), QString("DeskShow2"));
        QVERIFY(m_win->isWindow());
        QCOMPARE(m_win->windowType(), Qt::Window);
        QVERIFY(m_win->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_win->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!m_win->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(m_win->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!m_win->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(m_win->minimumWidth(), 200);
        QCOMPARE(m_win->maximumSize(), QSize(16777215, 16777215));

        // All 12 panes start hidden and let the mouse through, so a press over subtitle text
        // reaches the window and drags it (see dragOverPane).
        QCOMPARE(m_win->paneSet().panes().size(), 12);
        for (DeskShow2Item *pane : m_win->paneSet().panes()) {
            QVERIFY(pane->isHidden());
            QVERIFY(!pane->getIsFull());
            QVERIFY(pane->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
        QVERIFY(m_win->layoutWidget()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(m_win->layoutWidget()->parentWidget(), child("widgetBottom"));
        QCOMPARE(m_win->settingDialog()->parentWidget(), m_win.get());
        QVERIFY(m_win->settingDialog()->isHidden());
        QVERIFY(child("pushButtonLogo")->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(child("widgetLogo")->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Mouse tracking on these containers delivers moves with no button held, which the edge
        // cursors and the tool bar band depend on.
        for (const char *name : {"widget", "widgetTop", "widgetBottom", "widgetLogo", "widgetMain"})
            QVERIFY2(child(name)->hasMouseTracking(), name);

        // Default background is opaque black (alpha 255).
        QCOMPARE(child("widget")->styleSheet(), QString("background-color: rgba(0, 0, 0, 255);"));
        QCOMPARE(child("widgetTop")->height(), 24);
        QCOMPARE(button("pushButtonChoiceAudioInput")->size(), QSize(150, 22));
        QCOMPARE(button("pushButtonChoiceAudioInput")->text(), QString::fromUtf8("麦克风声音"));
        // findChildren recurses, so this also covers the setting dialog's buttons, since the
        // dialog is a child of the window.
        for (QPushButton *b : m_win->findChildren<QPushButton *>())
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(child<QLabel>("label")->size(), QSize(1, 16));
        QCOMPARE(child<QLabel>("label_2")->size(), QSize(1, 16));
    }

    // The tool bar row, left to right, with 8 pixels between neighbours, 4 after a separator and 8 at the
    // right.
    void toolBarRow()
    {
        // y 10 lies inside the band (rows 3 to 27) that shows the tool bar.
        showWindow();
        m_mouse->move(QPoint(400, 10));
        const QStringList order = {"pushButtonChoiceAudioInput", "pushButtonIncreaseFont", "pushButtonDecreaseFont",
                                   "label",                      "pushButtonTopup",        "pushButtonBottomup",
                                   "pushButtonAdaptWidth",       "label_2",                "pushButtonPauseInput",
                                   "pushButtonClearText",        "pushButtonLock",         "pushButtonSetting",
                                   "pushButtonClose"};
        QWidget *top = child("widgetTop");
        for (int i = 0; i < order.size(); ++i) {
            QWidget *w = child(qPrintable(order[i]));
            QVERIFY2(w->isVisible(), qPrintable(order[i]));
            // The audio input button is 150 x 22, so it is left out of the 22 x 22 and cursor
            // checks.
            if (order[i].startsWith("pushButton") && order[i] != "pushButtonChoiceAudioInput") {
                QCOMPARE(w->size(), QSize(22, 22));
                QCOMPARE(w->cursor().shape(), Qt::PointingHandCursor);
            }
            if (i == 0)
                continue;
            QWidget *prev = child(qPrintable(order[i - 1]));
            // QRect::right() is left + width - 1. For example, a previous button at x 10 with
            // width 22 has right 31, and a next left of 40 gives a gap of 8.
            const int gap = w->geometry().left() - prev->geometry().right() - 1;
            QCOMPARE(gap, order[i - 1].startsWith("label") ? 4 : 8);
        }
        // With widgetTop 800 wide, the close button's right pixel must be 791 to leave 8 pixels
        // free.
        QCOMPARE(top->width() - 1 - button("pushButtonClose")->geometry().right(), 8);
        QVERIFY(button("pushButtonPauseInput")->styleSheet().contains("t39deskshowpause.png"));
        QVERIFY(button("pushButtonPauseInput")->styleSheet().contains("t39deskshowpause_hover.png"));
    }

    // ---- Placement ----

    void posInit()
    {
        // Default placement is the bottom strip of the 800 x 600 screen: height 253, so y = 600 -
        // 253 = 347.
        QCOMPARE(geometry(), QRect(0, 347, 800, 253));
        const OtherSettingInfo d = m_win->defaultSetting().otherSetting;
        QCOMPARE(QRect(d.x, d.y, d.width, d.height), QRect(0, 347, 800, 253));

        // A saved size wins; the restore values still offer the bottom strip.
        DeskShow2SettingInfo s = settingWith({});
        // The fields are ordered width, height, x, y: {500, 200, 10, 20} becomes QRect(10, 20,
        // 500, 200).
        s.otherSetting = {500, 200, 10, 20};
        m_win->setSetting(s);
        m_win->resetPos();
        QCOMPARE(geometry(), QRect(10, 20, 500, 200));
        const OtherSettingInfo d2 = m_win->defaultSetting().otherSetting;
        QCOMPARE(QRect(d2.x, d2.y, d2.width, d2.height), QRect(0, 347, 800, 253));
    }

    // A width or height that is left out, zero or negative keeps the current 800 x 253 size; only
    // x and y always apply.
    void setPos_data()
    {
        QTest::addColumn<QList<int>>("args");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("x, y, width, height") << QList<int>{10, 20, 300, 150} << QRect(10, 20, 300, 150);
        QTest::newRow("x, y, width") << QList<int>{10, 20, 300} << QRect(10, 20, 300, 253);
        QTest::newRow("x, y") << QList<int>{10, 20} << QRect(10, 20, 800, 253);
        QTest::newRow("zero and negative keep the size") << QList<int>{5, 6, 0, -3} << QRect(5, 6, 800, 253);
    }
    void setPos()
    {
        QFETCH(QList<int>, args);
        QFETCH(QRect, expected);
        if (args.size() == 4)
            m_win->setPos(args[0], args[1], args[2], args[3]);
        else if (args.size() == 3)
            m_win->setPos(args[0], args[1], args[2]);
        else
            m_win->setPos(args[0], args[1]);
        QCOMPARE(geometry(), expected);
    }

    // Top, bottom and full width take the screen under the cursor and keep the height.
    void screenPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("top") << "pushButtonTopup" << QRect(0, 0, 800, 160);
        QTest::newRow("bottom") << "pushButtonBottomup" << QRect(0, 440, 800, 160);
        QTest::newRow("full width") << "pushButtonAdaptWidth" << QRect(0, 100, 800, 160);
    }
    void screenPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        showWindow();
        m_win->setPos(50, 100, 400, 160);
        m_win->updateOtherSetting();
        clickToolButton(qPrintable(name));
        // QTRY_COMPARE spins the event loop until the new geometry is in place, rather than
        // reading it once.
        QTRY_COMPARE(geometry(), expected);
        // The button's result is also written into the stored otherSetting.
        const OtherSettingInfo o = m_win->getSetting().otherSetting;
        QCOMPARE(QRect(o.x, o.y, o.width, o.height), expected);
    }

    // ---- Edges, drag, lock ----

    void edges_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QRect>("expected");
        // The window starts at (50, 100, 700, 200); the tool bar row's spacer leaves the top edge free left
        // of x 232.
        QTest::newRow("top-left corner") << QPoint(3, 3) << QPoint(-20, -10) << int(Qt::SizeFDiagCursor)
                                         << QRect(30, 90, 720, 210);
        QTest::newRow("bottom-right corner") << QPoint(696, 196) << QPoint(30, 15) << int(Qt::SizeFDiagCursor)
                                             << QRect(50, 100, 730, 215);
        QTest::newRow("top-right corner") << QPoint(697, 4) << QPoint(10, 10) << int(Qt::SizeBDiagCursor)
                                          << QRect(50, 110, 710, 190);
        QTest::newRow("bottom-left corner") << QPoint(6, 194) << QPoint(10, 10) << int(Qt::SizeBDiagCursor)
                                            << QRect(60, 100, 690, 210);
        QTest::newRow("left edge") << QPoint(1, 100) << QPoint(-15, 40) << int(Qt::SizeHorCursor)
                                   << QRect(35, 100, 715, 200);
        QTest::newRow("right edge") << QPoint(698, 100) << QPoint(-50, 40) << int(Qt::SizeHorCursor)
                                    << QRect(50, 100, 650, 200);
        QTest::newRow("top edge") << QPoint(180, 5) << QPoint(25, -30) << int(Qt::SizeVerCursor)
                                  << QRect(50, 70, 700, 230);
        QTest::newRow("bottom edge") << QPoint(200, 199) << QPoint(-5, 20) << int(Qt::SizeVerCursor)
                                     << QRect(50, 100, 700, 220);
        QTest::newRow("7 pixels in is a drag") << QPoint(7, 100) << QPoint(-15, 40) << int(Qt::ArrowCursor)
                                               << QRect(35, 140, 700, 200);
    }
    // The cursor shape is checked on hover, before any press, so it shows the resize kind the
    // position offers.
    void edges()
    {
        QFETCH(QPoint, pos);
        QFETCH(QPoint, delta);
        QFETCH(int, cursor);
        QFETCH(QRect, expected);
        showWindow();
        m_win->setPos(50, 100, 700, 200);
        m_mouse->move(pos);
        QCOMPARE(int(m_win->cursor().shape()), cursor);
        m_mouse->drag(pos, delta);
        QTRY_COMPARE(geometry(), expected);
        // The release stores the new geometry.
        const OtherSettingInfo o = m_win->getSetting().otherSetting;
        QCOMPARE(QRect(o.x, o.y, o.width, o.height), expected);
    }

    // Right edge 398 dragged by -201 asks for width 400 - 201 = 199, below the 200 minimum. Bottom
    // edge dragged by -97 asks for height 200 - 97 = 103, below the 104 minimum.
    void resizeBelowMinimumSkipped_data()
    {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QString>("logged");
        QTest::newRow("narrower than 200") << QPoint(398, 100) << QPoint(-201, 0)
                                           << "newGeometry=199 x 200, originalGeometry=400 x 200, minSize=200 x 104";
        QTest::newRow("lower than the minimum height") << QPoint(200, 199) << QPoint(0, -97)
                                                       << "newGeometry=400 x 103, originalGeometry=400 x 200, "
                                                          "minSize=200 x 104";
    }
    void resizeBelowMinimumSkipped()
    {
        QFETCH(QPoint, pos);
        QFETCH(QPoint, delta);
        QFETCH(QString, logged);
        showWindow();
        m_win->setPos(100, 100, 400, 200);
        // The built-in logo (80 high) needs 104.
        QCOMPARE(m_win->minimumHeight(), 104);
        LogCatcher log;
        m_mouse->press(pos);
        // The mouse moves with the button still down, so the skip is seen mid-drag: one log line
        // and an unchanged geometry before the release.
        m_mouse->moveGlobal(m_mouse->handle()->mapToGlobal(pos) + delta);
        QCOMPARE(log.matching("newGeometry size is smaller than minimum size, skip setting geometry, " + logged).size(), 1);
        QCOMPARE(geometry(), QRect(100, 100, 400, 200));
        m_mouse->release(pos);
    }

    // Panes for languages 1 and 2 are shown, and the press lands on a visible, non-empty pane.
    void dragOverPane()
    {
        m_win->setSetting(settingWith({1, 2}));
        showWindow();
        DeskShow2Item *pane = paneOf(*m_win, 2);
        QVERIFY(pane->isVisible());
        const QPoint onPane = centreOf(m_win.get(), pane);
        QVERIFY(!pane->geometry().isEmpty());

        QSignalSpy hide(m_win.get(), &DeskShow2::s_hideAudioInputChoise);
        const QRect before = geometry();
        // Each drag emits s_hideAudioInputChoise once with false, so the audio chooser closes when
        // the window moves.
        m_mouse->drag(onPane, QPoint(-40, -90), 4);
        QTRY_COMPARE(geometry(), before.translated(-40, -90));
        QCOMPARE(hide.size(), 1);
        QCOMPARE(hide.first().first().toBool(), false);

        // The second drag adds (10, 10) to the first: (-40 + 10, -90 + 10) = (-30, -80) from the
        // start.
        m_mouse->drag(onPane, QPoint(10, 10), 3);
        QTRY_COMPARE(geometry(), before.translated(-30, -80));
        QCOMPARE(hide.size(), 2);
    }

    // A lock blocks moving and resizing: both drags leave (100, 100, 400, 200), the corner keeps
    // an arrow cursor and no hide signal fires.
    void locked()
    {
        showWindow();
        m_win->setPos(100, 100, 400, 200);
        QSignalSpy hide(m_win.get(), &DeskShow2::s_hideAudioInputChoise);
        clickToolButton("pushButtonLock");
        QVERIFY(m_win->isLocked());
        QVERIFY(button("pushButtonLock")->styleSheet().contains("t39deskshowlock.png"));

        m_mouse->drag(QPoint(200, 100), QPoint(50, 50));
        QCOMPARE(geometry(), QRect(100, 100, 400, 200));
        m_mouse->drag(QPoint(396, 196), QPoint(50, 50));
        QCOMPARE(geometry(), QRect(100, 100, 400, 200));
        QCOMPARE(hide.size(), 0);
        m_mouse->move(QPoint(396, 196));
        QCOMPARE(m_win->cursor().shape(), Qt::ArrowCursor);

        // The tool bar still shows and works.
        clickToolButton("pushButtonTopup");
        // Topup still moves the locked window to the top: x 0, width 800, and the height of 200 is
        // kept.
        QTRY_COMPARE(geometry(), QRect(0, 0, 800, 200));

        clickToolButton("pushButtonLock");
        QVERIFY(!m_win->isLocked());
        QVERIFY(button("pushButtonLock")->styleSheet().contains("t39deskshowunlock.png"));
        // Once unlocked, a drag from window point (200, 100) by (20, 30) moves the window from (0,
        // 0) to (20, 30).
        m_mouse->drag(QPoint(200, 100), QPoint(20, 30));
        QTRY_COMPARE(geometry(), QRect(20, 30, 800, 200));
    }

    // ---- Tool bar ----

    void toolBarBand_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("shown");
        QTest::newRow("2") << 2 << false;
        QTest::newRow("3") << 3 << true;
        QTest::newRow("15") << 15 << true;
        QTest::newRow("27") << 27 << true;
        QTest::newRow("28") << 28 << false;
        QTest::newRow("150") << 150 << false;
    }
    void toolBarBand()
    {
        QFETCH(int, y);
        QFETCH(bool, shown);
        showWindow();
        QVERIFY(!m_win->isToolBarShown());
        m_mouse->move(QPoint(300, y));
        QCOMPARE(m_win->isToolBarShown(), shown);
        for (const char *name : {"label", "label_2", "pushButtonChoiceAudioInput", "pushButtonClose"})
            QCOMPARE(child(name)->isVisible(), shown);
        // The row itself stays, so the panes do not move.
        QVERIFY(child("widgetTop")->isVisible());
        // widgetTop keeps its 24-pixel height whether or not the tool bar shows.
        QCOMPARE(child("widgetTop")->height(), 24);
    }

    void toolBarHiddenOnLeave()
    {
        showWindow();
        m_mouse->move(QPoint(300, 10));
        QVERIFY(m_win->isToolBarShown());
        // The platform's leave as the window receives it (no private platform headers here).
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(m_win.get(), &leave);
        QVERIFY(!m_win->isToolBarShown());
    }

    // Escape neither closes nor hides the window; the key press is logged once as ignored.
    void escapeIgnored()
    {
        showWindow();
        LogCatcher log;
        QTest::keyClick(m_mouse->handle(), Qt::Key_Escape);
        QVERIFY(m_win->isVisible());
        QCOMPARE(log.matching("keyPressEvent, ignore Key_Escape, key:").size(), 1);
    }

    // ---- Pause, clear, close ----

    void pauseSlot()
    {
        QSignalSpy changed(m_win.get(), &DeskShow2::s_pauseInputChanged);
        m_win->slot_deskshow2_pauseInput(1);
        QVERIFY(m_win->isPauseInput());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toBool(), true);
        QVERIFY(button("pushButtonPauseInput")->styleSheet().contains("t39deskshowresume.png"));

        LogCatcher log;
        // Asking for the state already in force emits nothing and writes one log line.
        m_win->slot_deskshow2_pauseInput(1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(log.matching("slot_deskshow2_pauseInput, pauseInput=1 is same as m_bPauseInput=true").size(), 1);

        m_win->slot_deskshow2_pauseInput(0);
        QVERIFY(!m_win->isPauseInput());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().first().toBool(), false);
        QVERIFY(button("pushButtonPauseInput")->styleSheet().contains("t39deskshowpause.png"));

        // The main window's direct call stays silent when asked to.
        m_win->updatePauseInputStatus(true, false);
        QCOMPARE(changed.size(), 2);
    }

    // Each button click flips the pause state and emits the new value.
    void pauseButton()
    {
        showWindow();
        QSignalSpy changed(m_win.get(), &DeskShow2::s_pauseInputChanged);
        clickToolButton("pushButtonPauseInput");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.last().first().toBool(), true);
        clickToolButton("pushButtonPauseInput");
        QCOMPARE(changed.last().first().toBool(), false);
    }

    // In sentence(...), the second argument is the feed offset, and the map holds texts keyed by
    // language id. The clear button empties the panes and records 100 as the clear offset. A later
    // update of that same offset (third argument 3) then stays hidden.
    void clearButtonAndSlot()
    {
        m_win->setSetting(settingWith({1}));
        showWindow();
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "a"}})));
        QCOMPARE(textsOf(paneOf(*m_win, 1)), QStringList{"a"});
        clickToolButton("pushButtonClearText");
        QVERIFY(textsOf(paneOf(*m_win, 1)).isEmpty());
        QCOMPARE(m_win->feedFilter().offsets("host").lastTextClearSegOffset, 100);
        m_win->slot_multiTarText(variant(sentence("host", 100, 3, {{"1", "a"}})));
        QVERIFY(textsOf(paneOf(*m_win, 1)).isEmpty());

        m_win->slot_multiTarText(variant(sentence("host", 200, 2, {{"1", "b"}})));
        LogCatcher log;
        // The slot clears like the button, logs the value it received, and records 200, the offset
        // of the last sentence shown, as the clear offset.
        m_win->slot_deskshow2_cleanContent(7);
        QCOMPARE(log.matching("slot_deskshow2_cleanContent, cleanContent=7").size(), 1);
        QVERIFY(textsOf(paneOf(*m_win, 1)).isEmpty());
        QCOMPARE(m_win->feedFilter().offsets("host").lastTextClearSegOffset, 200);

        // cleanContent alone leaves the offsets.
        m_win->slot_multiTarText(variant(sentence("host", 300, 2, {{"1", "c"}})));
        QCOMPARE(m_win->cleanContent(), 12);
        QCOMPARE(m_win->feedFilter().offsets("host").lastTextClearSegOffset, 200);
        QCOMPARE(m_win->feedFilter().offsets("host").lastTextSegOffset, 300);
    }

    // Before the close, pause is on and a clear offset of 200 is held.
    void closeButton()
    {
        m_win->setSetting(settingWith({1}));
        showWindow();
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "a"}})));
        m_win->slot_deskshow2_cleanContent(1);
        m_win->slot_multiTarText(variant(sentence("host", 200, 2, {{"1", "b"}})));
        m_win->updatePauseInputStatus(true, false);
        QSignalSpy changed(m_win.get(), &DeskShow2::s_pauseInputChanged);
        QSignalSpy closed(m_win.get(), &DeskShow2::s_close);

        clickToolButton("pushButtonClose");
        // Close emits s_close once and resets pause without a s_pauseInputChanged signal. It hides
        // the window and the tool bar, empties the panes and zeroes the clear offset.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!m_win->isPauseInput());
        QVERIFY(m_win->isHidden());
        QVERIFY(!m_win->isToolBarShown());
        QVERIFY(textsOf(paneOf(*m_win, 1)).isEmpty());
        QCOMPARE(m_win->feedFilter().offsets("host").lastTextClearSegOffset, 0);
        // The clear no longer holds.
        m_win->slot_multiTarText(variant(sentence("host", 50, 2, {{"1", "again"}})));
        QCOMPARE(textsOf(paneOf(*m_win, 1)), QStringList{"again"});
    }

    // A clear at offset 9000 is followed by resetFeedOffsets, after which a sentence at the lower
    // offset 10 still shows.
    void classEndForgetsOffsets()
    {
        m_win->setSetting(settingWith({1}));
        m_win->slot_multiTarText(variant(sentence("host", 9000, 2, {{"1", "a"}})));
        m_win->slot_deskshow2_cleanContent(1);
        m_win->resetFeedOffsets();
        m_win->slot_multiTarText(variant(sentence("host", 10, 2, {{"1", "next class"}})));
        QCOMPARE(textsOf(paneOf(*m_win, 1)), QStringList{"next class"});
    }

    // ---- Feed ----

    void feedReachesPanes()
    {
        m_win->setSetting(settingWith({1, 2}));
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", QString::fromUtf8("你好")}, {"2", "hello"}})));
        QCOMPARE(textsOf(paneOf(*m_win, 1)), QStringList{QString::fromUtf8("你好")});
        QCOMPARE(textsOf(paneOf(*m_win, 2)), QStringList{"hello"});

        // The window's quick-translation switch steers the filter.
        DeskShow2SettingInfo s = settingWith({1, 2});
        s.transShowSetting.bShowQuickTrans = false;
        m_win->setSetting(s);
        // With quick translation off, the status-2 sentence's language 2 text shows as two spaces.
        m_win->slot_multiTarText(variant(sentence("host", 200, 2, {{"1", "zh"}, {"2", "en"}})));
        QCOMPARE(textsOf(paneOf(*m_win, 2)).last(), QString("  "));
        // The status-4 update of the same offset, which names language 2 in its last argument,
        // replaces the placeholder with the refined text.
        m_win->slot_multiTarText(variant(sentence("host", 200, 4, {{"1", "zh"}, {"2", "refined"}}, {2})));
        QCOMPARE(textsOf(paneOf(*m_win, 2)).last(), QString("refined"));
    }

    // ---- Audio input ----

    void audioInputTexts_data()
    {
        QTest::addColumn<int>("languageType");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<bool>("computerSound");
        QTest::addColumn<QString>("text");
        QTest::newRow("en, device") << 2 << "mic-1" << false << "Microphone Audio";
        QTest::newRow("en, device and sound") << 2 << "mic-1" << true << "Mixed Input";
        QTest::newRow("en, nothing") << 2 << "" << false << "Select";
        QTest::newRow("en, sound") << 2 << "" << true << "Computer Audio";
        QTest::newRow("zh, device") << 1 << "mic-1" << false << QString::fromUtf8("麦克风声音");
        QTest::newRow("zh, device and sound") << 1 << "mic-1" << true << QString::fromUtf8("混合输入");
        QTest::newRow("zh, nothing") << 1 << "" << false << QString::fromUtf8("请选择");
        QTest::newRow("zh, sound") << 1 << "" << true << QString::fromUtf8("电脑声音");
    }
    void audioInputTexts()
    {
        QFETCH(int, languageType);
        QFETCH(QString, deviceId);
        QFETCH(bool, computerSound);
        QFETCH(QString, text);
        g_languageType = languageType;
        m_win->slot_deskshow2_audioInputSelectChanged(deviceId, computerSound);
        QCOMPARE(button("pushButtonChoiceAudioInput")->text(), text);
    }

    // s_showAudioInputChoise carries false, then the button's global top-left with y moved down by
    // 8, then the button's size, 150 x 22.
    void audioChooserBelowButton()
    {
        showWindow();
        QSignalSpy show(m_win.get(), &DeskShow2::s_showAudioInputChoise);
        clickToolButton("pushButtonChoiceAudioInput");
        QCOMPARE(show.size(), 1);
        QPushButton *b = button("pushButtonChoiceAudioInput");
        const QPoint g = b->mapToGlobal(QPoint(0, 0));
        QCOMPARE(show.first(), (QList<QVariant>{false, g.x(), g.y() + 8, 150, 22}));
    }

    // ---- Settings ----

    void setSettingPlacesPanes()
    {
        m_win->setSetting(settingWith({3, 1, 2}));
        const QList<DeskShow2Item *> panes = m_win->paneSet().panes();
        QCOMPARE(panes[0]->getLangId(), 3);
        QCOMPARE(panes[1]->getLangId(), 1);
        QCOMPARE(panes[2]->getLangId(), 2);
        for (int i = 3; i < 12; ++i) {
            QCOMPARE(panes[i]->getLangId(), 0);
            QVERIFY(panes[i]->isHidden());
        }
        QCOMPARE(m_win->settingDialog()->getSetting().langSetting.langs.size(), 3);
        showWindow();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(panes[i]->isVisible());
            QVERIFY(m_win->layoutWidget()->isAncestorOf(panes[i]));
        }
        // Stacked top to bottom in the settings' order.
        QVERIFY(panes[0]->mapTo(m_win.get(), QPoint()).y() < panes[1]->mapTo(m_win.get(), QPoint()).y());
        QVERIFY(panes[1]->mapTo(m_win.get(), QPoint()).y() < panes[2]->mapTo(m_win.get(), QPoint()).y());
    }

    // clearSetting empties the stored languages in the window and in its dialog, but the panes
    // keep the ids they had.
    void clearAndDefaultSetting()
    {
        m_win->setSetting(settingWith({1, 2}));
        m_win->clearSetting();
        QVERIFY(m_win->getSetting().langSetting.langs.isEmpty());
        QVERIFY(m_win->settingDialog()->getSetting().langSetting.langs.isEmpty());
        // Nothing on screen changes.
        QCOMPARE(m_win->paneSet().panes()[0]->getLangId(), 1);

        DeskShow2SettingInfo d = settingWith({5});
        d.otherSetting = {10, 10, 1, 1};
        // The default keeps the given languages, but its otherSetting is replaced by the bottom
        // strip (0, 347, 800, 253), whatever was passed in. The dialog ends up with the same
        // default.
        m_win->setDefaultSetting(d);
        QCOMPARE(m_win->defaultSetting().langSetting.langs.size(), 1);
        const OtherSettingInfo o = m_win->defaultSetting().otherSetting;
        QCOMPARE(QRect(o.x, o.y, o.width, o.height), QRect(0, 347, 800, 253));
        QCOMPARE(m_win->settingDialog()->defaultSetting(), m_win->defaultSetting());
    }

    // OK through the dialog's own button; the window reads the record after the dialog has hidden.
    void okKeepsTexts_data()
    {
        QTest::addColumn<QVector<int>>("newLangs");
        QTest::addColumn<QVector<int>>("keepText");
        QTest::newRow("reordered") << QVector<int>{3, 1, 2} << QVector<int>{1, 2, 3};
        QTest::newRow("one added at the end") << QVector<int>{1, 2, 3, 4} << QVector<int>{1, 2, 3};
        QTest::newRow("one added at the front") << QVector<int>{4, 1, 2, 3} << QVector<int>{};
        QTest::newRow("one removed") << QVector<int>{1, 3} << QVector<int>{1, 3};
    }
    void okKeepsTexts()
    {
        QFETCH(QVector<int>, newLangs);
        QFETCH(QVector<int>, keepText);
        m_win->setSetting(settingWith({1, 2, 3}));
        showWindow();
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "t1"}, {"2", "t2"}, {"3", "t3"}})));

        DeskShow2SettingDialog *dialog = m_win->settingDialog();
        m_win->showSettingDialog();
        QVERIFY(dialog->isVisible());
        dialog->setSetting(settingWith(newLangs));
        QSignalSpy changed(m_win.get(), &DeskShow2::s_settingChanged);
        QTest::mouseClick(settingDialogButton(dialog, "pushButton1"), Qt::LeftButton);
        QVERIFY(dialog->isHidden());
        // s_settingChanged arrives once, after the click has returned, with false.
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toBool(), false);

        QVector<int> shown;
        // The panes that carry a language come out in the new setting's order.
        for (DeskShow2Item *pane : m_win->paneSet().panesWithLanguage())
            shown << pane->getLangId();
        QCOMPARE(shown, newLangs);
        for (int id : newLangs) {
            const QStringList texts = textsOf(paneOf(*m_win, id));
            if (keepText.contains(id))
                QCOMPARE(texts, QStringList{QString("t%1").arg(id)});
            else
                QVERIFY2(texts.isEmpty(), qPrintable(QString("lang %1").arg(id)));
        }
        QCOMPARE(m_win->getSetting().langSetting.langs.size(), newLangs.size());
    }

    // A finish code of 0 is not OK: the dialog's setting is dropped, no signal fires and pane 0
    // keeps language 1.
    void okOtherRet()
    {
        m_win->setSetting(settingWith({1}));
        m_win->settingDialog()->setSetting(settingWith({2}));
        QSignalSpy changed(m_win.get(), &DeskShow2::s_settingChanged);
        m_win->slot_deskshow2_setting_finish(0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(m_win->paneSet().panes()[0]->getLangId(), 1);
    }

    // Each step is 4, with 96 as the upper bound. Increasing takes 20 to 24, and 94 to 98, capped
    // at 96. Two decreases then give 24 → 20 → 16 and 96 → 92 → 88.
    void fontButtons()
    {
        DeskShow2SettingInfo s = settingWith({1, 2}, 20);
        s.langSetting.langs[1].fontSize = 94;
        m_win->setSetting(s);
        showWindow();
        clickToolButton("pushButtonIncreaseFont");
        QCOMPARE(m_win->getSetting().langSetting.langs[0].fontSize, 24);
        QCOMPARE(m_win->getSetting().langSetting.langs[1].fontSize, 96);
        QCOMPARE(m_win->settingDialog()->getSetting().langSetting.langs[0].fontSize, 24);
        QCOMPARE(paneOf(*m_win, 1)->getSetting().fontSize, 24);
        QCOMPARE(textOf(paneOf(*m_win, 2))->fontSize(), 96);
        // The height follows the larger text.
        QCOMPARE(m_win->minimumHeight(), 24 + 2 * m_win->paneSet().maxItemMinHeight());
        clickToolButton("pushButtonDecreaseFont");
        clickToolButton("pushButtonDecreaseFont");
        QCOMPARE(m_win->getSetting().langSetting.langs[0].fontSize, 16);
        QCOMPARE(m_win->getSetting().langSetting.langs[1].fontSize, 88);
    }

    // A font step changes the sizes in force and nothing else: a quick-translation switch the user turned
    // off in the dialog and then cancelled stays out, and the dialog keeps the user's edit with the new sizes.
    void fontStepLeavesCancelledEditsOut()
    {
        DeskShow2SettingInfo s = settingWith({1, 2}, 20);
        s.transShowSetting.isAccurateTransEnabled = true; // the quick-translation page shows
        m_win->setSetting(s);
        showWindow();
        DeskShow2SettingDialog *dialog = m_win->settingDialog();
        clickToolButton("pushButtonSetting");
        auto *quick = dialog->findChild<QPushButton *>("pushButtonEnableQuickShow");
        QVERIFY(quick->isVisible());
        QVERIFY(dialog->transShowPage()->isQuickShowEnabled());
        QTest::mouseClick(quick, Qt::LeftButton);
        QVERIFY(!dialog->transShowPage()->isQuickShowEnabled());
        QTest::mouseClick(settingDialogButton(dialog, "pushButton2"), Qt::LeftButton);
        QVERIFY(dialog->isHidden());

        // Decreasing 20 to 16 reaches the window and the dialog. The window keeps quick
        // translation on, while the dialog keeps the cancelled switch off, so the quick text still
        // shows in pane 2.
        clickToolButton("pushButtonDecreaseFont");
        QVERIFY(m_win->getSetting().transShowSetting.bShowQuickTrans);
        QCOMPARE(m_win->getSetting().langSetting.langs[1].fontSize, 16);
        QVERIFY(!dialog->getSetting().transShowSetting.bShowQuickTrans);
        QCOMPARE(dialog->getSetting().langSetting.langs[1].fontSize, 16);
        m_win->slot_multiTarText(variant(sentence("host", 100, 2, {{"1", "zh"}, {"2", "quick"}})));
        QCOMPARE(textsOf(paneOf(*m_win, 2)), QStringList{"quick"});
    }

    // transparency is a percentage of 255: 50 gives 255 * 50 / 100 = 127.5, written as 127.
    void background()
    {
        m_win->onBackgroundColorSetting(QColor(10, 20, 30), 50);
        QCOMPARE(child("widget")->styleSheet(), QString("background-color: rgba(10, 20, 30, 127);"));
        LogCatcher log;
        // 101 is outside 0 to 100. It is logged, and the colour is applied at alpha 255.
        m_win->onBackgroundColorSetting(QColor(1, 2, 3), 101);
        QCOMPARE(child("widget")->styleSheet(), QString("background-color: rgba(1, 2, 3, 255);"));
        QCOMPARE(log.matching("onBackgroundColorSetting Invalid transparency value:101, must be between 0 and 100.").size(), 1);
        // An invalid QColor leaves the style sheet as it was and logs one critical line.
        m_win->onBackgroundColorSetting(QColor(), 50);
        QCOMPARE(child("widget")->styleSheet(), QString("background-color: rgba(1, 2, 3, 255);"));
        QCOMPARE(log.linesOf(QtCriticalMsg).filter("onBackgroundColorSetting Invalid color:").size(), 1);
    }

    // A missing file falls back to the built-in 140 x 80. A 110-high image keeps its size. A
    // 1000-high image is capped at 540 high, with width 100 * 540 / 1000 = 54. A 10-high image is
    // raised to 24 high, with width 20 * 24 / 10 = 48.
    void logo_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QSize>("button");
        QTest::newRow("built-in") << QSize() << 100 << QSize(140, 80);
        QTest::newRow("110 high") << QSize(220, 110) << 100 << QSize(220, 110);
        QTest::newRow("1000 high") << QSize(100, 1000) << 100 << QSize(54, 540);
        QTest::newRow("10 high") << QSize(20, 10) << 100 << QSize(48, 24);
    }
    void logo()
    {
        QFETCH(QSize, image);
        QFETCH(int, ratio);
        QFETCH(QSize, button);
        LogoSettingInfo logo = Common::getDefaultSettingInfo(false).logoSetting;
        logo.logoRatio = ratio;
        if (image.isValid()) {
            logo.logoPath = m_tmp.filePath("logo.png");
            QImage img(image, QImage::Format_ARGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(logo.logoPath));
        } else {
            logo.logoPath = m_tmp.filePath("missing.png");
        }
        m_win->showLogo(logo);
        QCOMPARE(child("pushButtonLogo")->size(), button);
        // widgetLogo may be 12 pixels wider than the button: 152 for the built-in logo.
        QCOMPARE(child("widgetLogo")->maximumWidth(), button.width() + 12);
        // The logo stands on the background without a button's frame.
        QCOMPARE(child("pushButtonLogo")->styleSheet(),
                 QString("QPushButton { text-align: right; border: none; background: transparent; outline: none; }"));
        QVERIFY(!child("widgetLogo")->isHidden());
        // The window height is at least 75, or the logo height plus 24: 80 + 24 = 104 for the
        // built-in logo, and 540 + 24 = 564 for the tallest.
        QCOMPARE(m_win->recalcDeskShow2Height(), qMax(75, button.height() + 24));
    }

    // A disabled logo hides its widget, sets its width limit to 0 and drops the height back to the
    // 75 base.
    void logoDisabledAndUndecodable()
    {
        LogoSettingInfo logo = Common::getDefaultSettingInfo(false).logoSetting;
        logo.enable = false;
        m_win->showLogo(logo);
        QVERIFY(child("widgetLogo")->isHidden());
        QCOMPARE(child("widgetLogo")->maximumWidth(), 0);
        QCOMPARE(m_win->recalcDeskShow2Height(), 75);

        logo.enable = true;
        logo.logoPath = m_tmp.filePath("broken.png");
        QFile f(logo.logoPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an image");
        f.close();
        // A file that is not an image falls back to the built-in 140 x 80 button.
        m_win->showLogo(logo);
        QCOMPARE(child("pushButtonLogo")->size(), QSize(140, 80));
    }

    void reloadLang()
    {
        m_win->setSetting(settingWith({1, 2, 3}));
        QVector<LanguageItemData> offered = g_langList;
        LogCatcher log;
        // A list with every language in use changes nothing and returns false; the language page
        // logs the list's size.
        QVERIFY(!m_win->reloadLang(offered));
        // The language page has it, for its picker.
        QCOMPARE(log.matching(QString("DeskShow2LangSetting reloadLang, data.size:%1").arg(offered.size())).size(), 1);
        // Opening the add-language picker creates it, so its items can be checked after the
        // reload.
        QTest::mouseClick(m_win->settingDialog()->findChild<QPushButton *>("pushButtonAddLang"), Qt::LeftButton);
        QVERIFY(m_win->settingDialog()->langPage()->langChoise());
        offered.remove(1);
        // The list loses one of the three languages in use, so reloadLang returns true. The
        // picker, the setting and the panes all shrink to two.
        QVERIFY(m_win->reloadLang(offered));
        QCOMPARE(m_win->settingDialog()->langPage()->langChoise()->items().size(), offered.size());
        QCOMPARE(log.matching("DeskShow2 reloadLang, remove unavailable langs, old:3, new:2").size(), 1);
        QCOMPARE(m_win->getSetting().langSetting.langs.size(), 2);
        QCOMPARE(m_win->paneSet().countWithLanguage(), 2);
        // An empty list returns false and keeps both languages.
        QVERIFY(!m_win->reloadLang({}));
        QCOMPARE(m_win->getSetting().langSetting.langs.size(), 2);
    }

    // The dialog's width is kWidth, and it is centred on the main window by integer halves. Its
    // size page holds the window's current geometry.
    void settingDialogCentred()
    {
        showWindow();
        DeskShow2SettingDialog *dialog = m_win->settingDialog();
        clickToolButton("pushButtonSetting");
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->width(), DeskShow2SettingDialog::kWidth);
        const QPoint centre = m_main->geometry().center();
        QCOMPARE(dialog->pos(), QPoint(centre.x() - dialog->width() / 2, centre.y() - dialog->height() / 2));
        const OtherSettingInfo o = dialog->getSetting().otherSetting;
        QCOMPARE(QRect(o.x, o.y, o.width, o.height), geometry());
        m_win->hideSettingDialog();
        QVERIFY(dialog->isHidden());
    }

    // ---- Height ----

    void heightFollowsLanguages()
    {
        DeskShow2SettingInfo s = settingWith({1, 2, 3});
        s.logoSetting.enable = false;
        m_win->setSetting(s);
        const int pane = m_win->paneSet().maxItemMinHeight();
        QVERIFY(pane > 0);
        QCOMPARE(m_win->minimumHeight(), 24 + 3 * pane);
        s.langSetting.langs.clear();
        m_win->setSetting(s);
        QCOMPARE(m_win->minimumHeight(), 75);
    }

    // At the bottom strip the bottom edge stays on 600 and the top moves up: y = 600 - needed.
    void growsUpwardAtTheBottom()
    {
        showWindow();
        QCOMPARE(geometry(), QRect(0, 347, 800, 253));
        m_win->setSetting(settingWith({1, 2, 3}, 48, true));
        const int needed = 24 + 3 * m_win->paneSet().maxItemMinHeight();
        QVERIFY2(needed > 253 && needed < 600, qPrintable(QString::number(needed)));
        QCOMPARE(geometry(), QRect(0, 600 - needed, 800, needed));
    }

    // Away from the bottom, y 50 stays and the window grows downward.
    void growsDownwardElsewhere()
    {
        showWindow();
        m_win->setPos(0, 50, 700, 120);
        m_win->updateOtherSetting();
        m_win->setSetting(settingWith({1, 2, 3}, 48, true));
        const int needed = 24 + 3 * m_win->paneSet().maxItemMinHeight();
        QCOMPARE(geometry(), QRect(0, 50, 700, needed));
    }

    // Languages that need more than the screen: the window fills the screen's height and no more, and its
    // minimum stays within the screen.
    void tallerThanTheScreen()
    {
        showWindow();
        m_win->setSetting(settingWith({1, 2, 3, 4, 5, 6}, 96, true));
        QVERIFY(24 + 6 * m_win->paneSet().maxItemMinHeight() > 600);
        QCOMPARE(geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(m_win->minimumHeight(), 600);
    }

    // The size and position page takes effect on OK when the window is high enough.
    void savedSizeReturns()
    {
        showWindow();
        m_win->setSetting(settingWith({1}));
        DeskShow2SettingDialog *dialog = m_win->settingDialog();
        m_win->showSettingDialog();
        DeskShow2SettingInfo page = dialog->getSetting();
        page.otherSetting = {700, 300, 30, 40};
        dialog->setOtherSetting(page);
        QTest::mouseClick(settingDialogButton(dialog, "pushButton1"), Qt::LeftButton);
        QTRY_COMPARE(geometry(), QRect(30, 40, 700, 300));
    }

    // ---- Screenshots ----

    // The window after the dialog's OK: a larger font, a logo ratio, a transparency.
    void settingsScreenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("logoRatio");
        QTest::addColumn<int>("transparency");
        QTest::newRow("font") << "deskshow2-settings-font" << 36 << 100 << 100;
        QTest::newRow("logo") << "deskshow2-settings-logo" << 24 << 60 << 100;
        QTest::newRow("transparency") << "deskshow2-settings-transparency" << 24 << 100 << 40;
    }
    void settingsScreenshots()
    {
        QFETCH(QString, name);
        QFETCH(int, fontSize);
        QFETCH(int, logoRatio);
        QFETCH(int, transparency);
        const QSize backdropSize(1280, 720);
        m_win->setSetting(settingWith({1, 2}, 24, true));
        showWindow();
        // The window is made as wide as the 1280 x 720 backdrop, past the 800-pixel screen, and
        // its height is kept at 253.
        m_win->setPos(0, 0, backdropSize.width(), 253);
        m_win->updateOtherSetting();
        PaneClock clock;
        clock.attach(*m_win);
        m_win->slot_multiTarText(variant(sentence("host", 1000, 2, {{"1", QString::fromUtf8("大家好，欢迎来到今天的课程。")},
                                                                     {"2", "Hello everyone, and welcome to today's class."}})));
        clock.settle(*m_win);

        DeskShow2SettingInfo pages = m_win->getSetting();
        for (OneLangSettingInfo &lang : pages.langSetting.langs)
            lang.fontSize = fontSize;
        pages.langSetting.langs[1].fontColor = QColor(255, 221, 87);
        pages.logoSetting.logoRatio = logoRatio;
        pages.bgSetting.transparency = transparency;
        DeskShow2SettingDialog *dialog = m_win->settingDialog();
        m_win->showSettingDialog();
        dialog->setSetting(pages);
        QSignalSpy changed(m_win.get(), &DeskShow2::s_settingChanged);
        QTest::mouseClick(settingDialogButton(dialog, "pushButton1"), Qt::LeftButton);
        QTRY_COMPARE(changed.size(), 1);
        clock.settle(*m_win);
        QCOMPARE(textOf(paneOf(*m_win, 1))->fontSize(), fontSize);
        // The built-in logo is 80 high, so ratio 60 gives 80 * 60 / 100 = 48.
        QCOMPARE(child("pushButtonLogo")->height(), 80 * logoRatio / 100);
        QCOMPARE(child("widget")->styleSheet(),
                 QString("background-color: rgba(0, 0, 0, %1);").arg(SubtitleSettingSteps::backgroundAlpha(transparency)));
        QCoreApplication::processEvents();
        // Drawn at the backdrop's bottom: y = 720 - the window's height.
        QVERIFY(saveOverBackdrop(*m_win, backdropSize, QPoint(0, backdropSize.height() - m_win->height()), name));
    }

    // The window over a desktop-like backdrop in the states a user meets: Chinese and English subtitles
    // streaming, the tool bar, paused and locked, language headers, and the English interface.
    void screenshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("toolBar");
        QTest::addColumn<bool>("pausedLocked");
        QTest::addColumn<bool>("headers");
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("transparency");
        QTest::newRow("streaming") << "deskshow2-streaming" << false << false << false << false << 100;
        QTest::newRow("tool bar") << "deskshow2-toolbar" << true << false << false << false << 80;
        QTest::newRow("paused and locked") << "deskshow2-paused-locked" << true << true << false << false << 80;
        QTest::newRow("headers") << "deskshow2-headers" << false << false << true << false << 60;
        QTest::newRow("english") << "deskshow2-english" << true << false << true << true << 80;
    }
    void screenshots()
    {
        QFETCH(QString, name);
        QFETCH(bool, toolBar);
        QFETCH(bool, pausedLocked);
        QFETCH(bool, headers);
        QFETCH(bool, english);
        QFETCH(int, transparency);
        if (english) {
            QVERIFY(Translation::apply(LanguageTypeEn));
            g_languageType = LanguageTypeEn;
            // The window is built in the interface language, as the main window builds it.
            m_win.reset(new DeskShow2);
            m_win->setMainWindow(m_main.get());
            m_mouse.reset(new Mouse(*m_win));
            // A device and no computer sound, so the English audio button reads Microphone Audio.
            m_win->slot_deskshow2_audioInputSelectChanged("mic-1", false);
        }

        const QSize backdropSize(1280, 720);
        DeskShow2SettingInfo s = settingWith({1, 2}, 24, headers);
        s.langSetting.langs[1].fontColor = QColor(255, 221, 87);
        if (english) {
            s.langSetting.langs[0].langName = "Chinese (Simplified)";
            s.langSetting.langs[1].langName = "English";
        }
        m_win->setSetting(s);
        m_win->onBackgroundColorSetting(Qt::black, transparency);
        showWindow();
        m_win->setPos(0, 0, backdropSize.width(), 253);
        m_win->updateOtherSetting();
        PaneClock clock;
        clock.attach(*m_win);

        const QStringList zh = {QString::fromUtf8("大家好，欢迎来到今天的课程。"),
                                QString::fromUtf8("我们先回顾一下上周讲到的三个重点，然后进入新的内容。"),
                                QString::fromUtf8("请大家打开讲义的第十二页")};
        const QStringList en = {"Hello everyone, and welcome to today's class.",
                                "Let us first review the three key points from last week, then move on to new material.",
                                "Please open your handouts at page twelve"};
        // Two finished sentences at offsets 1000 and 2000, both status 2.
        for (int i = 0; i < 2; ++i)
            m_win->slot_multiTarText(variant(sentence("host", 1000 * (i + 1), 2, {{"1", zh[i]}, {"2", en[i]}})));
        clock.settle(*m_win);
        // The next sentence is still being spoken: typed part way.
        m_win->slot_multiTarText(variant(sentence("host", 3000, 1, {{"1", zh[2]}, {"2", en[2]}})));
        clock.typePartWay(*m_win);
        QVERIFY2(textOf(paneOf(*m_win, 2))->documentText().contains("three key points"),
                 qPrintable(textOf(paneOf(*m_win, 2))->documentText()));
        QVERIFY2(textOf(paneOf(*m_win, 2))->documentText().contains("Please"),
                 qPrintable(textOf(paneOf(*m_win, 2))->documentText()));
        QVERIFY(!textOf(paneOf(*m_win, 2))->documentText().contains("twelve"));

        if (pausedLocked) {
            // The buttons lie beyond the 800-pixel test screen here: clicked on the widgets themselves.
            showToolBarForShot();
            QTest::mouseClick(button("pushButtonPauseInput"), Qt::LeftButton);
            QTest::mouseClick(button("pushButtonLock"), Qt::LeftButton);
            QVERIFY(m_win->isPauseInput());
            QVERIFY(m_win->isLocked());
        }
        if (toolBar)
            showToolBarForShot();
        // Only the tool bar row's hover shows the bar; the paused-locked row, which hovers, also
        // has toolBar set.
        QCOMPARE(m_win->isToolBarShown(), toolBar);
        QCoreApplication::processEvents();

        QVERIFY(saveOverBackdrop(*m_win, backdropSize, QPoint(0, backdropSize.height() - m_win->height()), name));
    }

private:
    // y 10 lies inside the band (rows 3 to 27) that shows the tool bar.
    void showToolBarForShot() { m_mouse->move(QPoint(300, 10)); }

};

QTEST_MAIN(TstDeskShow2)
#include "tst_deskshow2.moc"
