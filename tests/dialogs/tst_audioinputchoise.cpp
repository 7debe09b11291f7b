// The audio-input picker on scripted recorders (am::fake_endpoints) and a fake clock: rows and boxes, what
// it reports when it slides away, the refusal to leave no source, the level icons and the meters' recorders.

#include "../common/audiodevice.h"
#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"
#include "../meeting/faketimesource.h"
#include "audioinputchoise.h"
#include "audioinputitem.h"
#include "initresources.h"
#include "record_audio.h"
#include "record_audio_fake.h"
#include "toastinfodialog3.h"

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

// Registers the type with Qt's meta-type system, which `QTest::addColumn<std::vector<float>>` and
// `QFETCH` in `failedReads` need to carry the per-tick peak scripts.
Q_DECLARE_METATYPE(std::vector<float>)

namespace {

using Endpoint = am::fake_endpoints::endpoint;

// Four capture devices, the third argument being the default flag the rows are ticked from. `form`
// expects "Default" to get no row, and mic1, the only other flagged device, to be the one ticked
// row.
std::list<am::DEVICE_AUDIOS> inputs()
{
    return {audioDevice("Default", "Default", true), audioDevice("mic1", "Built-in Microphone", true),
            audioDevice("mic2", "USB Headset", false), audioDevice("mic3", "Webcam", false)};
}

// Three render devices; "speakers" is the output most tests pass to `open`.
std::list<am::DEVICE_AUDIOS> outputs()
{
    return {audioDevice("Default", "Default", true), audioDevice("hdmi", "HDMI", false),
            audioDevice("speakers", "Speakers", true)};
}

// A scripted endpoint: `peaks` are the levels it hands out, and a nonzero `initResult` or
// `startResult` makes that call fail with that code, as the "ret: 9" and "ret: 16" lines in
// `recorderThatCannotStart` expect.
Endpoint endpoint(std::vector<float> peaks, bool muted = false, int initResult = 0, int startResult = 0)
{
    Endpoint e;
    e.peaks = std::move(peaks);
    e.muted = muted;
    e.init_result = initResult;
    e.start_result = startResult;
    return e;
}

// The owner: a main window with a field that takes the focus, and the picker's scripted world.
struct Rig
{
    // Declared first, so it is destroyed last, after the picker and its timer.
    FakeTimeScope clock;
    // Shared with the factory, so the test can still read `journal()` and `alive()` for recorders
    // the picker created.
    std::shared_ptr<am::fake_endpoints> endpoints = std::make_shared<am::fake_endpoints>();
    // The factory in force before this rig; the destructor puts it back.
    am::record_audio_factory previous;
    // Parent of the picker, which is nonetheless its own window (`form` checks `isWindow`).
    QWidget owner;
    // Owned by `owner` through Qt parenting; `clickOutside` moves the focus here.
    QLineEdit *field = nullptr;
    // Held in a `unique_ptr` so the destructor can delete it while the fake factory is still
    // installed.
    std::unique_ptr<AudioInputChoise> picker;

    explicit Rig(bool speakerSwitch = true)
    {
        // Installed before the picker exists, so every recorder it makes comes from the scripted
        // endpoints.
        previous = am::set_record_audio_factory(am::fake_endpoints::factory(endpoints));
        owner.setGeometry(200, 100, 1000, 700);
        field = new QLineEdit(&owner);
        field->setGeometry(10, 10, 200, 30);
        // `owner` is shown first so it can take the activation back in `clickOutside`.
        owner.show();
        picker = std::make_unique<AudioInputChoise>(&owner, speakerSwitch);
        // Each test starts with the picker hidden; `open` shows it.
        picker->hide();
        picker->setInputDevices(inputs());
        picker->setOutputDevices(outputs());
        // The rectangle, in owner terms, that the picker is placed against when it slides in.
        picker->setAnchorRect(QRect(500, 600, 30, 30));
    }
    ~Rig()
    {
        // The picker goes first so its recorders are deleted, and journaled, through the fake
        // factory before `previous` is restored.
        picker.reset();
        am::set_record_audio_factory(previous);
    }

    // Looks a child up by object name; the result is null if no child has that name.
    template <typename T>
    T *child(const char *name) { return picker->findChild<T *>(QString::fromLatin1(name)); }
    QCheckBox *computer() { return child<QCheckBox>("checkBoxComputer"); }
    QCheckBox *mic() { return child<QCheckBox>("checkBoxMic"); }
    QPushButton *computerIcon() { return child<QPushButton>("pushButtonComputerSound"); }
    QPushButton *micIcon() { return child<QPushButton>("pushButtonMicSound"); }
    // One `AudioInputItem` per capture device other than "Default".
    QList<AudioInputItem *> rows() { return picker->findChildren<AudioInputItem *>(); }
    // Returns null when no row has that id; `pressRow` turns that into a test failure.
    AudioInputItem *row(const QString &id)
    {
        for (AudioInputItem *r : rows())
            if (r->deviceId() == id)
                return r;
        return nullptr;
    }
    QStringList checkedRows()
    {
        QStringList ids;
        for (AudioInputItem *r : rows())
            if (r->isChecked())
                ids << r->deviceId();
        return ids;
    }
    // Matches only if the button holds the very icon the picker hands out for that state, compared
    // by cache key. An icon that is neither one is neither sounding nor quiet.
    bool sounding(QPushButton *icon) { return icon->icon().cacheKey() == picker->levelIcon(true).cacheKey(); }
    bool quiet(QPushButton *icon) { return icon->icon().cacheKey() == picker->levelIcon(false).cacheKey(); }
    // Gives an empty string when the picker holds no microphone recorder, so a dropped meter
    // compares as "".
    QString micRecorder()
    {
        return picker->microphoneRecorder() ? QString::fromStdString(picker->microphoneRecorder()->get_device_id())
                                            : QString();
    }
    QString speakerRecorder()
    {
        return picker->speakerRecorder() ? QString::fromStdString(picker->speakerRecorder()->get_device_id())
                                         : QString();
    }
    // The fake's record of calls, e.g. "init speakers out -> 0", "start mic1 -> 0", "delete mic1".
    QStringList journal()
    {
        QStringList lines;
        for (const std::string &l : endpoints->journal())
            lines << QString::fromStdString(l);
        return lines;
    }
    // Moves the fake clock by n peak intervals; the cast to `qint64` keeps the product from
    // overflowing `int`.
    void ticks(int n) { clock.time.advance(qint64(n) * AudioInputChoise::kPeakIntervalMs); }

    // As the main window opens it: its choice shown, slid in, the focus given.
    void open(const QString &in, const QString &out)
    {
        // The choice is set before `showRun`, because showing the choice is what starts the
        // meters.
        picker->setSelectedDevices(in, out);
        picker->showRun();
        picker->setFocus(Qt::OtherFocusReason);
        // Waits for the window system to activate the picker; without that, losing the focus in
        // `clickOutside` would not count as leaving it.
        QTRY_VERIFY(picker->isActiveWindow());
    }
    // The user clicks into the main window: the picker loses the focus and slides away.
    void clickOutside()
    {
        // The owner takes the activation first, then the field takes the focus, as a real click
        // would do.
        QApplication::setActiveWindow(&owner);
        field->setFocus(Qt::MouseFocusReason);
    }
    void pressRow(const QString &id)
    {
        AudioInputItem *r = row(id);
        QVERIFY(r);
        // A press, not a full click, is what a row reacts to.
        QTest::mousePress(r->findChild<QLabel *>("labelName"), Qt::LeftButton);
    }
};

} // namespace

// Each slot builds its own `Rig`, so no picker, recorder or factory change carries from one test
// to the next.
class TstAudioInputChoise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Loads the bundled resources (icons, style images) once, before any picker is built.
        varnoltInitResources();
    }

    // ---- form ----

    void form_data()
    {
        QTest::addColumn<bool>("speakerSwitch");
        QTest::addColumn<QSize>("size");
        // With the speaker row the picker is 40 px taller than without it.
        QTest::newRow("with the speaker row") << true << QSize(325, 330);
        QTest::newRow("without it") << false << QSize(325, 290);
    }
    void form()
    {
        QFETCH(bool, speakerSwitch);
        QFETCH(QSize, size);
        Rig rig(speakerSwitch);
        AudioInputChoise *p = rig.picker.get();
        QCOMPARE(p->objectName(), QString("AudioInputChoise"));
        QCOMPARE(p->size(), size);
        QVERIFY(p->isWindow());
        QVERIFY(p->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(p->testAttribute(Qt::WA_TranslucentBackground));
        // The drop shadow sits on the inner "widget", not on the translucent top-level window.
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(rig.child<QWidget>("widget")->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 25.0);
        QCOMPARE(shadow->color(), QColor(74, 86, 134, 127));
        // `widget_6` and the toggle button are hidden exactly when the picker was built without
        // the speaker switch.
        QCOMPARE(rig.child<QWidget>("widget_6")->isHidden(), !speakerSwitch);
        QCOMPARE(rig.child<QWidget>("pushButtonShowSpeaker")->isHidden(), !speakerSwitch);
        QCOMPARE(rig.child<QLabel>("label")->font().pixelSize(), 16);
        QVERIFY(rig.child<QLabel>("label")->font().bold());
        QVERIFY(!rig.computer()->isChecked());
        QVERIFY(!rig.mic()->isChecked());
        // Rows: the three microphones, "Default" left out, ticked from the default flags.
        QCOMPARE(rig.rows().size(), 3);
        QCOMPARE(rig.checkedRows(), QStringList{"mic1"});
        for (AudioInputItem *r : rig.rows())
            QCOMPARE(r->size(), QSize(280, 48));
        // Only a ticked row shows its status label.
        QVERIFY(rig.row("mic1")->findChild<QLabel *>("labelStatus")->isVisibleTo(rig.row("mic1")));
        QVERIFY(!rig.row("mic2")->findChild<QLabel *>("labelStatus")->isVisibleTo(rig.row("mic2")));
        // No meter before a choice is shown.
        QCOMPARE(rig.endpoints->alive(), 0);
    }

    // A list holding only "Default" yields no rows at all.
    void onlyDefaultGivesNoRows()
    {
        Rig rig;
        rig.picker->setInputDevices({audioDevice("Default", "Default", true)});
        QVERIFY(rig.rows().isEmpty());
        // With no rows, `widget_2` must be visible within the picker.
        QVERIFY(rig.child<QWidget>("widget_2")->isVisibleTo(rig.picker.get()));
    }

    // A second list throws the rows away and ticks again from the default flags; the choice made is lost.
    void secondListTicksFromDefaultFlags()
    {
        Rig rig;
        rig.open("mic1", "");
        rig.pressRow("mic3");
        QCOMPARE(rig.checkedRows(), QStringList{"mic3"});
        // mic1 is gone from the new list, and mic2 now carries the default flag while mic3,
        // pressed before, does not.
        rig.picker->setInputDevices({audioDevice("Default", "Default", true), audioDevice("mic3", "Webcam", false),
                                     audioDevice("mic2", "USB Headset", true)});
        // "Default" is still skipped: three entries give two rows.
        QCOMPARE(rig.rows().size(), 2);
        QCOMPARE(rig.checkedRows(), QStringList{"mic2"});
    }

    // Pressing the ticked row emits nothing and changes nothing, and the microphone box stays
    // ticked.
    void pressOnCheckedRowDoesNothing()
    {
        Rig rig;
        rig.open("mic1", "");
        QSignalSpy rowSignal(rig.row("mic1"), &AudioInputItem::s_deviceSelectChanged);
        rig.pressRow("mic1");
        QCOMPARE(rowSignal.size(), 0);
        QCOMPARE(rig.checkedRows(), QStringList{"mic1"});
        QVERIFY(rig.mic()->isChecked());
        // An unchecked row asks, and the picker ticks it; the box stays ticked.
        QSignalSpy other(rig.row("mic2"), &AudioInputItem::s_deviceSelectChanged);
        rig.pressRow("mic2");
        QCOMPARE(other.size(), 1);
        QCOMPARE(rig.checkedRows(), QStringList{"mic2"});
        // The meter moves to mic2 at once, although the choice itself is reported only when the
        // picker hides.
        QCOMPARE(rig.micRecorder(), QString("mic2"));
    }

    // ---- what it reports ----

    void reportsAtHide_data()
    {
        QTest::addColumn<QString>("openIn");
        QTest::addColumn<QString>("openOut");
        // Clicks are replayed in order; any value other than "computer" or "mic" is pressed as a
        // row id.
        QTest::addColumn<QStringList>("clicks"); // "computer", "mic", or a row id
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<bool>("outputChecked");
        QTest::addColumn<bool>("reported");
        // Opened with mic1 and speakers, unticking computer sound reports mic1 with the output
        // unchecked.
        QTest::newRow("computer sound off: (id, false)") << "mic1" << "speakers" << QStringList{"computer"} << "mic1" << false << true;
        // Turning the microphone off reports an empty id with the output still checked.
        QTest::newRow("microphone off: (\"\", true)") << "mic1" << "speakers" << QStringList{"mic"} << "" << true << true;
        // Opened with no output, ticking computer sound reports mic1 with true.
        QTest::newRow("computer sound on: (id, true)") << "mic1" << "" << QStringList{"computer"} << "mic1" << true << true;
        QTest::newRow("another microphone") << "mic1" << "" << QStringList{"mic2"} << "mic2" << false << true;
        // These three rows end where they started, so nothing is reported: a state toggled and
        // toggled back counts as no change.
        QTest::newRow("opened and closed") << "mic1" << "speakers" << QStringList{} << "" << false << false;
        QTest::newRow("unticked and ticked again") << "mic1" << "speakers" << QStringList{"computer", "computer"} << "" << false << false;
        QTest::newRow("microphone off and on again") << "mic1" << "speakers" << QStringList{"mic", "mic"} << "" << false << false;
    }
    void reportsAtHide()
    {
        QFETCH(QString, openIn);
        QFETCH(QString, openOut);
        QFETCH(QStringList, clicks);
        QFETCH(QString, deviceId);
        QFETCH(bool, outputChecked);
        QFETCH(bool, reported);
        Rig rig;
        // The spies are set up before `open`, so any emission during opening would be counted too.
        QSignalSpy changed(rig.picker.get(), &AudioInputChoise::s_deviceSelectChanged);
        QSignalSpy hidden(rig.picker.get(), &AudioInputChoise::s_hide);
        rig.open(openIn, openOut);
        // The computer-sound box is ticked exactly when an output was given.
        QCOMPARE(rig.computer()->isChecked(), !openOut.isEmpty());
        for (const QString &click : clicks) {
            if (click == "computer")
                QTest::mouseClick(rig.computer(), Qt::LeftButton);
            else if (click == "mic")
                QTest::mouseClick(rig.mic(), Qt::LeftButton);
            else
                rig.pressRow(click);
            // No click, row press or box, hides the picker.
            QVERIFY(rig.picker->isVisible());
        }
        QCOMPARE(changed.size(), 0); // nothing before it hides
        rig.clickOutside();
        // `QTRY_COMPARE` because the slide-out runs over time before `s_hide` fires, once.
        QTRY_COMPARE(hidden.size(), 1);
        QVERIFY(!rig.picker->isVisible());
        // The report comes after the hide, at most once, holding the final state.
        QCOMPARE(changed.size(), reported ? 1 : 0);
        if (reported) {
            QCOMPARE(changed.at(0).at(0).toString(), deviceId);
            QCOMPARE(changed.at(0).at(1).toBool(), outputChecked);
        }
    }

    // Escape hides at once: no slide-out, no s_hide, and a change made before it is never reported.
    void escapeReportsNothing()
    {
        Rig rig;
        QSignalSpy changed(rig.picker.get(), &AudioInputChoise::s_deviceSelectChanged);
        QSignalSpy hidden(rig.picker.get(), &AudioInputChoise::s_hide);
        rig.open("mic1", "");
        QTest::mouseClick(rig.computer(), Qt::LeftButton);
        // Created after the click, so only the log line from Escape is counted.
        LogCatcher log;
        QTest::keyClick(rig.computer(), Qt::Key_Escape);
        // The picker is hidden synchronously by the key press, with no wait.
        QVERIFY(!rig.picker->isVisible());
        QCOMPARE(log.matching("keyPressEvent, ignore Key_Escape, key:").size(), 1);
        rig.clickOutside();
        // Real time, not the fake clock, is waited so that a slide-out, had one started, would
        // have ended.
        QTest::qWait(80); // past a slide-out, were one started
        QCOMPARE(changed.size(), 0);
        QCOMPARE(hidden.size(), 0);
    }

    // ---- the last source ----

    void lastSourceIsKept_data()
    {
        // Each row opens with only one source on: the microphone alone, or computer sound alone.
        QTest::addColumn<QString>("openIn");
        QTest::addColumn<QString>("openOut");
        QTest::addColumn<QString>("box");
        // Picks the interface language, which decides the warning's text and width.
        QTest::addColumn<bool>("english");
        QTest::newRow("microphone, Chinese") << "mic1" << "" << "checkBoxMic" << false;
        QTest::newRow("computer sound, English") << "" << "speakers" << "checkBoxComputer" << true;
    }
    void lastSourceIsKept()
    {
        QFETCH(QString, openIn);
        QFETCH(QString, openOut);
        QFETCH(QString, box);
        QFETCH(bool, english);
        // Constructed before the Rig, so the language holds for the picker's whole life and is
        // restored only after it is gone.
        InterfaceLanguage language(english ? LanguageTypeEn : LanguageTypeZh);
        Rig rig;
        rig.open(openIn, openOut);
        // `qPrintable` of a temporary is valid for the whole call, which is all `child` needs.
        QCheckBox *checkBox = rig.child<QCheckBox>(qPrintable(box));
        QVERIFY(checkBox->isChecked());
        const QStringList rowsBefore = rig.checkedRows();
        QSignalSpy states(checkBox, &QCheckBox::stateChanged);
        QTest::mouseClick(checkBox, Qt::LeftButton);
        // Refused with the warning; the box comes back after this event, not during it.
        auto *toast = rig.picker->findChild<ToastInfoDialog3 *>();
        QVERIFY(toast);
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->text(), english ? QString("Please select one input source") : QString("请至少选择一个声源"));
        // The toast is 255 px wide in English and 205 px in Chinese.
        QCOMPARE(toast->width(), english ? 255 : 205);
        // Right after the click the box is still unticked; only a later event ticks it again.
        QVERIFY(!checkBox->isChecked());
        QTRY_VERIFY(checkBox->isChecked());
        // Two state changes: the click's uncheck, then the re-check made by the picker.
        QCOMPARE(states.size(), 2); // off, then on again through its handler
        // The refusal leaves the ticked rows as they were.
        QCOMPARE(rig.checkedRows(), rowsBefore);
        // Hiding the picker hides its warning too.
        rig.clickOutside();
        QTRY_VERIFY(!rig.picker->isVisible());
        QVERIFY(!toast->isVisible());
    }

    // ---- level icons and meters ----

    void levelIcons_data()
    {
        QTest::addColumn<float>("peak");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("sound");
        // Sound means a peak above 0.05: 0.05 itself is quiet and 0.051 sounds. A muted device or
        // a failed read (-1) is quiet whatever the peak.
        QTest::newRow("silence") << 0.0f << false << false;
        QTest::newRow("0.05 is quiet") << 0.05f << false << false;
        QTest::newRow("0.051 is sound") << 0.051f << false << true;
        QTest::newRow("full level") << 1.0f << false << true;
        QTest::newRow("muted at full level") << 1.0f << true << false;
        QTest::newRow("a failed read") << -1.0f << false << false;
    }
    void levelIcons()
    {
        QFETCH(float, peak);
        QFETCH(bool, muted);
        QFETCH(bool, sound);
        Rig rig;
        // Both endpoints get the same script, so both icons must agree with `sound`.
        rig.endpoints->set("mic1", endpoint({peak}, muted));
        rig.endpoints->set("speakers", endpoint({peak}, muted));
        rig.open("mic1", "speakers");
        // One tick is enough for the picker to read a level and set both icons.
        rig.ticks(1);
        QCOMPARE(rig.sounding(rig.micIcon()), sound);
        QCOMPARE(rig.sounding(rig.computerIcon()), sound);
        QCOMPARE(rig.quiet(rig.micIcon()), !sound);
        // The icons are read while the picker is hidden too.
        rig.picker->hide();
        // The script is swapped for the opposite level while the recorder runs, and the next tick
        // must show the flip.
        rig.endpoints->set("mic1", endpoint({sound ? 0.0f : 0.9f}));
        rig.ticks(1);
        QCOMPARE(rig.sounding(rig.micIcon()), !sound);
    }

    // Only the microphone is captured; the playback device's level needs no capture.
    void computerSoundIsNeverStarted()
    {
        Rig rig;
        rig.open("mic1", "speakers");
        // Unticking and ticking computer sound again must not init or start anything more.
        QTest::mouseClick(rig.computer(), Qt::LeftButton);
        QTest::mouseClick(rig.computer(), Qt::LeftButton);
        // The speaker recorder is initialised, before the microphone one, but never started; only
        // mic1 is started.
        QCOMPARE(rig.journal(), QStringList({"init speakers out -> 0", "init mic1 in -> 0", "start mic1 -> 0"}));
        QCOMPARE(rig.speakerRecorder(), QString("speakers"));
        // A speaker recorder exists yet does not record.
        QVERIFY(!rig.picker->speakerRecorder()->is_recording());
        QVERIFY(rig.picker->microphoneRecorder()->is_recording());
    }

    void failedReads_data()
    {
        QTest::addColumn<std::vector<float>>("peaks");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("dropped");
        // Ten failed reads in a row drop the recorder. A good read resets the count, so 9+1+9+1
        // over twenty ticks keeps it, and nine alone keep it too.
        QTest::newRow("ten failed reads") << std::vector<float>(10, -1.0f) << 10 << true;
        // Builds twenty entries: nine -1, 0.5, nine -1, 0.5.
        QTest::newRow("nine, then a good read, then nine") << [] {
            std::vector<float> v(9, -1.0f);
            v.push_back(0.5f);
            v.insert(v.end(), 9, -1.0f);
            v.push_back(0.5f);
            return v;
        }() << 20 << false;
        QTest::newRow("nine") << std::vector<float>(9, -1.0f) << 9 << false;
    }
    void failedReads()
    {
        QFETCH(std::vector<float>, peaks);
        QFETCH(int, ticks);
        QFETCH(bool, dropped);
        // Runs once for the microphone and once for the speaker meter, each on a fresh Rig.
        for (const bool input : {true, false}) {
            Rig rig;
            const std::string id = input ? "mic1" : "speakers";
            // Only the meter under test gets the script; the other endpoint keeps whatever the
            // fake has by default.
            rig.endpoints->set(id, endpoint(peaks));
            rig.open("mic1", "speakers");
            // Started after `open`, so only lines from the ticks are caught.
            LogCatcher log;
            for (int i = 0; i < ticks - 1; ++i) {
                rig.ticks(1);
                // A failed read must leave the icon quiet; the `||` lets the good-read ticks of
                // the second row pass.
                QVERIFY(rig.quiet(input ? rig.micIcon() : rig.computerIcon()) || peaks[size_t(i)] >= 0);
            }
            // Before the last tick the recorder must still be there, even after nine failures.
            QVERIFY(input ? rig.picker->microphoneRecorder() : rig.picker->speakerRecorder());
            // The last tick is the tenth failure for the first row, which drops the recorder.
            rig.ticks(1);
            const QString line = input ? "captureAudioPeak failed cnt overflow, m_recorder_microphone get_peak_value "
                                         "failed, inputDeviceId: mic1"
                                       : "captureAudioPeak failed cnt overflow, m_recorder_speaker get_peak_value failed";
            // Exactly one critical line when dropped, none otherwise.
            QCOMPARE(log.linesOf(QtCriticalMsg).filter(line).size(), dropped ? 1 : 0);
            QCOMPARE(!(input ? rig.picker->microphoneRecorder() : rig.picker->speakerRecorder()), dropped);
            // A drop also deletes the recorder through the factory, which the journal records.
            QCOMPARE(rig.journal().contains(QString("delete %1").arg(QString::fromStdString(id))), dropped);
            // The other meter is not touched.
            QVERIFY(input ? rig.picker->speakerRecorder() : rig.picker->microphoneRecorder());
        }
    }

    void recorderThatCannotStart_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("initResult");
        QTest::addColumn<int>("startResult");
        QTest::addColumn<QString>("line");
        // Codes 9, 10 and 16 are the endpoint's return values, and each must reappear after "ret:"
        // in the log. There is no row for a speaker start; as `computerSoundIsNeverStarted` shows,
        // that recorder is never started.
        QTest::newRow("microphone init") << "mic1" << 9 << 0
                                         << "captureMicDeviceAudioPeak init failed, m_recorder_microphone init failed, inputDeviceId: mic1 , ret: 9";
        QTest::newRow("microphone start") << "mic1" << 0 << 16
                                          << "captureMicDeviceAudioPeak init failed, m_recorder_microphone start failed, ret: 16";
        QTest::newRow("speaker init") << "speakers" << 10 << 0
                                      << "captureSpeakerDeviceAudioPeak init failed, m_recorder_speaker init failed, outputDeviceId: speakers , ret: 10";
    }
    void recorderThatCannotStart()
    {
        QFETCH(QString, id);
        QFETCH(int, initResult);
        QFETCH(int, startResult);
        QFETCH(QString, line);
        Rig rig;
        // Only the endpoint under test fails; the other is scripted at full level so its icon
        // shows sound.
        rig.endpoints->set(id.toStdString(), endpoint({1.0f}, false, initResult, startResult));
        const bool input = id == "mic1";
        rig.endpoints->set(input ? "speakers" : "mic1", endpoint({1.0f}));
        LogCatcher log;
        rig.open("mic1", "speakers");
        // Showing the choice starts the meter, and asks for it once more: each attempt fails and goes.
        QCOMPARE(log.linesOf(QtCriticalMsg).filter(line).size(), 2);
        // Both attempts delete the failed recorder, so the journal holds two deletes for it.
        QCOMPARE(rig.journal().filter("delete " + id).size(), 2);
        QVERIFY(!(input ? rig.picker->microphoneRecorder() : rig.picker->speakerRecorder()));
        QVERIFY(rig.journal().contains("delete " + id));
        // Two ticks with no recorder on one side: that icon stays quiet while the other side
        // sounds.
        rig.ticks(2);
        QVERIFY(rig.quiet(input ? rig.micIcon() : rig.computerIcon()));
        QVERIFY(rig.sounding(input ? rig.computerIcon() : rig.micIcon()));
        // Only the recorder that could start remains alive.
        QCOMPARE(rig.endpoints->alive(), 1);
    }

    // Ticking "麦克风声音" again ticks the default device's row: the meter follows that row, whichever rows
    // come after it.
    void meterFollowsCheckedRowAfterReTick()
    {
        Rig rig;
        // Opened on mic2, which is not the default-flagged device.
        rig.open("mic2", "speakers");
        QCOMPARE(rig.micRecorder(), QString("mic2"));
        // Unticking the microphone unticks every row but keeps the recorder.
        QTest::mouseClick(rig.mic(), Qt::LeftButton);
        QVERIFY(rig.checkedRows().isEmpty());
        QCOMPARE(rig.micRecorder(), QString("mic2")); // still running while off
        // Ticking it again ticks the default-flagged mic1, not the mic2 the picker opened with,
        // and the meter moves there.
        QTest::mouseClick(rig.mic(), Qt::LeftButton);
        QCOMPARE(rig.checkedRows(), QStringList{"mic1"});
        QCOMPARE(rig.micRecorder(), QString("mic1"));
        // Two recorders: mic1 and the speaker one; the mic2 recorder is gone.
        QCOMPARE(rig.endpoints->alive(), 2);
        // mic3, which comes after mic1, is never initialised along the way.
        QVERIFY(!rig.journal().contains("init mic3 in -> 0"));
    }

    void meterOnUnknownDeviceOnlyLogs()
    {
        Rig rig;
        rig.open("mic1", "");
        LogCatcher log;
        // An id that is not in the input list logs a critical line.
        rig.picker->captureMicDeviceAudioPeak("gone");
        QCOMPARE(log.linesOf(QtCriticalMsg).filter("captureMicDeviceAudioPeak failed, inputDevice is nullptr, inputDeviceId: gone").size(), 1);
        // The mic1 recorder that `open` started does not survive the call.
        QVERIFY(!rig.picker->microphoneRecorder());
        rig.picker->captureMicDeviceAudioPeak("");
        // An empty id logs only a warning.
        QCOMPARE(log.linesOf(QtWarningMsg).filter("captureMicDeviceAudioPeak failed, inputDeviceId is empty").size(), 1);
    }

    void stopCaptureAudioPeakDeletesBoth()
    {
        Rig rig;
        rig.open("mic1", "speakers");
        QCOMPARE(rig.endpoints->alive(), 2);
        rig.picker->stopCaptureAudioPeak();
        // Both recorders are deleted through the factory.
        QCOMPARE(rig.endpoints->alive(), 0);
        QVERIFY(!rig.picker->microphoneRecorder());
        QVERIFY(!rig.picker->speakerRecorder());
        // The timer runs on: quiet icons.
        rig.endpoints->set("mic1", endpoint({1.0f}));
        rig.ticks(1);
        QVERIFY(rig.quiet(rig.micIcon()));
    }

    // ---- speaker toggle ----

    void speakerToggle()
    {
        Rig rig;
        QSignalSpy show(rig.picker.get(), &AudioInputChoise::s_showSpeaker);
        // Setting the switch sets `m_bShowSpeaker` but emits no `s_showSpeaker`.
        rig.picker->setSpeakerBtnEnable(true);
        QVERIFY(rig.picker->m_bShowSpeaker);
        QCOMPARE(show.size(), 0);
        rig.open("mic1", "");
        auto *toggle = rig.child<QPushButton>("pushButtonShowSpeaker");
        // The toggle's style sheet shows the "on" image while it is enabled.
        QVERIFY(toggle->styleSheet().contains("t36setting_on.png"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(show.size(), 1);
        // Each click flips the state and emits it: first false with the "off" image, then true;
        // the picker stays open.
        QCOMPARE(show.at(0).at(0).toBool(), false);
        QVERIFY(toggle->styleSheet().contains("t36setting_off.png"));
        QVERIFY(rig.picker->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(show.at(1).at(0).toBool(), true);
    }
};

// `QTEST_MAIN` creates the application the widgets need. The `moc` include follows because the
// `Q_OBJECT` class is declared in this `.cpp`.
QTEST_MAIN(TstAudioInputChoise)
#include "tst_audioinputchoise.moc"
