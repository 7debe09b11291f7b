// The audio-input picker in a class, end to end: the real window against the double, the picker's meters
// on the private PulseAudio. Signed in and a class started from the page (the microphone "VirtualMic"), the
// host opens the picker from the tool bar, ticks computer sound and clicks back into the window: the class
// reports "mixed" to the service and the compact subtitle window's audio button says so. The speaker toggle
// shows the transcript's speaker column and is kept for the class. Opened from the compact subtitle window
// the picker stays on top of everything (_NET_WM_STATE_ABOVE), opened next from the tool bar it does not.
// After the class (left from the end button's chooser) no recorder of the process is left on the server.

#include "../common/environmentskip.h"
#include "audioinputchoise.h"
#include "classwindowfixture.h"
#include "desksettingdialog.h"
#include "deskshow2.h"
#include "initresources.h"
#include "record_audio.h"
#include "transsentencelist.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QtTest>

// Xlib last: its macros clash with Qt's names.
#include "x11windowreader.h"

class TstE2eAudioInput : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    XWindowReader m_x;

    AudioInputChoise *picker() { return m_w->findChild<AudioInputChoise *>(); }
    // The window's state as the X server has it; the native window is asked, since changing a window's flags
    // makes Qt create a new one.
    QStringList netWmState(QWidget *w)
    {
        return m_x.atomList(static_cast<Window>(w->windowHandle()->winId()), "_NET_WM_STATE");
    }

    // A real click carries the X server's time, which the server uses to order focus changes: a window asks
    // for the focus with the time of the last event Qt saw, and a request older than the last focus change
    // is ignored. Synthetic clicks carry no time; a property change on one of the window's own windows
    // brings Qt the server's time now, as the click would.
    void serverTimeAsAClickBrings()
    {
        Display *display = XOpenDisplay(nullptr);
        QVERIFY(display);
        const Atom atom = XInternAtom(display, "VARNOLT_TEST_CLICK_TIME", False);
        long value = 1;
        XChangeProperty(display, static_cast<Window>(m_w->windowHandle()->winId()), atom, XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char *>(&value), 1);
        XSync(display, False);
        XCloseDisplay(display);
        QTest::qWait(100); // Qt reads the notice on its own thread
    }

    // The arrow beside the microphone button.
    void openFromToolBar()
    {
        serverTimeAsAClickBrings();
        QTest::mouseClick(child<QPushButton>("toolButtonT3B2C1"), Qt::LeftButton);
        QTRY_VERIFY(picker() && picker()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(picker()));
        QTRY_VERIFY(picker()->isActiveWindow());
    }
    // A click back into the window, on the transcript: the window system activates the window under a
    // click, which synthetic clicks do not do themselves.
    void clickIntoWindow()
    {
        serverTimeAsAClickBrings();
        m_w->activateWindow();
        auto *list = child<TransSentenceList>("listWidget");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTRY_VERIFY(!picker()->isVisible());
    }
    // The desktop-subtitle button, the compact tile, OK.
    void showCompactOverlay()
    {
        QTest::mouseClick(child<QWidget>("toolButtonT3B4"), Qt::LeftButton);
        auto *modes = m_w->findChild<DeskSettingDialog *>();
        QVERIFY(modes);
        QTRY_VERIFY(modes->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(modes));
        auto *compactTile = modes->findChild<QWidget *>("widget_5");
        QTest::mouseClick(compactTile, Qt::LeftButton, Qt::NoModifier, QPoint(compactTile->width() / 2, 12));
        QTest::mouseClick(modes->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QTRY_VERIFY(A::deskShow2(*m_w)->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(A::deskShow2(*m_w)));
    }
    // The compact window's own tool bar shows under the mouse at its top; its audio button asks for the picker.
    void openFromOverlay()
    {
        serverTimeAsAClickBrings();
        DeskShow2 *overlay = A::deskShow2(*m_w);
        QWindow *handle = overlay->windowHandle();
        QTest::mouseMove(handle, QPoint(overlay->width() / 2, (DeskShow2::kToolBarBandTop + DeskShow2::kToolBarBandBottom) / 2));
        auto *button = overlay->findChild<QPushButton *>("pushButtonChoiceAudioInput");
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, button->mapTo(overlay, button->rect().center()));
        QTRY_VERIFY(picker() && picker()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(picker()));
    }
    // Capture and level streams that this process has open on the sound server.
    int ourRecordStreams()
    {
        QProcess p;
        p.start("pactl", {"list", "source-outputs"});
        p.waitForFinished(30000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        return out.count(QString("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid()));
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "needs the private sound server (PULSE_SERVER)");
        QVERIFY(m_x.ok());
        varnoltInitResources();
        initCapture();
    }
    void cleanupTestCase() { endCapture(); }
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    void pickerThroughAClass()
    {
        typeAndSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(A::userInfo(*m_w).isLogin, 20000);
        const QString groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        QCOMPARE(m_w->classState().inputDeviceId, QString("mic"));
        QVERIFY(m_w->classState().outputDeviceId.isEmpty());

        // From the tool bar: an ordinary pop-up over the window, the class's microphone ticked and metered.
        openFromToolBar();
        AudioInputChoise *p = picker();
        QVERIFY(!netWmState(p).contains("_NET_WM_STATE_ABOVE"));
        QVERIFY(!p->findChild<QCheckBox *>("checkBoxComputer")->isChecked());
        QVERIFY(p->findChild<QCheckBox *>("checkBoxMic")->isChecked());
        QCOMPARE(QString::fromStdString(p->microphoneRecorder()->get_device_id()), QString("mic"));
        screenshot(p, "audioinput_class_picker_zh");
        // Where it opens: the screen around the window, the picker above the arrow.
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        QVERIFY(m_w->screen()->grabWindow(0, m_w->x(), m_w->y(), m_w->width(), m_w->height())
                    .save(QString(VARNOLT_SCREENSHOT_DIR) + "/audioinput_class_screen_zh.png"));

        // Computer sound ticked, then a click back into the window: the class captures both.
        const size_t reportsBefore = m_api->journal("/v1/group/updateMeetingInfo").size();
        QTest::mouseClick(p->findChild<QCheckBox *>("checkBoxComputer"), Qt::LeftButton);
        QVERIFY(p->speakerRecorder());
        clickIntoWindow();
        QTRY_VERIFY_WITH_TIMEOUT(m_api->journal("/v1/group/updateMeetingInfo").size() > reportsBefore, 20000);
        const cd::MeetingRequest report = m_api->journal("/v1/group/updateMeetingInfo").back();
        QCOMPARE(report.param("audio_type"), QString("mixed"));
        QCOMPARE(report.param("group_id"), groupId);
        QCOMPARE(m_w->classState().outputDeviceId, QString("speakers"));
        QCOMPARE(m_w->classState().inputSoundSource, 100);
        auto *overlayAudio = A::deskShow2(*m_w)->findChild<QPushButton *>("pushButtonChoiceAudioInput");
        QTRY_COMPARE(overlayAudio->text(), QString("混合输入"));

        // The speaker toggle: the transcript's speaker column, kept for the class.
        openFromToolBar();
        QVERIFY(!p->m_bShowSpeaker);
        QTest::mouseClick(p->findChild<QPushButton *>("pushButtonShowSpeaker"), Qt::LeftButton);
        auto *list = child<TransSentenceList>("listWidget");
        QTRY_VERIFY(list->isSpeakerShown());
        QVERIFY(child<QWidget>("widget_15")->isVisible());
        bool shown = false;
        bool reported = false;
        m_w->loadSpeakerStatusFlag(groupId, shown, reported);
        QVERIFY(shown);
        QVERIFY(reported);
        clickIntoWindow();

        // From the compact subtitle window: above everything, anchored at the window's audio button.
        showCompactOverlay();
        openFromOverlay();
        QVERIFY(p->windowFlags() & Qt::WindowStaysOnTopHint);
        QTRY_VERIFY2(netWmState(p).contains("_NET_WM_STATE_ABOVE"), qPrintable(netWmState(p).join(",")));
        screenshot(p, "audioinput_class_from_overlay_zh");
        QTRY_VERIFY(p->isActiveWindow());
        clickIntoWindow();

        // Next from the tool bar: no longer above everything.
        openFromToolBar();
        QCOMPARE(picker(), p);
        QVERIFY(!(p->windowFlags() & Qt::WindowStaysOnTopHint));
        QTRY_VERIFY2(!netWmState(p).contains("_NET_WM_STATE_ABOVE"), qPrintable(netWmState(p).join(",")));
        clickIntoWindow();

        // Leaving the class: no recorder of the picker, nor any other of this process, on the server.
        QVERIFY(ourRecordStreams() >= 2);
        QPushButton *endButton = child<QPushButton>("pushButtonT3B8");
        QTest::mouseClick(endButton, Qt::LeftButton);
        choose(1); // leave
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 20000);
        QVERIFY(!p->microphoneRecorder());
        QVERIFY(!p->speakerRecorder());
        QVERIFY(!p->m_bShowSpeaker);
        QTRY_COMPARE_WITH_TIMEOUT(ourRecordStreams(), 0, 10000);
    }
};

QTEST_MAIN(TstE2eAudioInput)
#include "tst_e2e_audioinput.moc"
