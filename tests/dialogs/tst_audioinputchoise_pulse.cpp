// The audio-input picker on the private PulseAudio, with real recorders: a second virtual microphone of
// the test's own beside the server's "mic", tones played into the chosen microphone and into "speakers",
// mute switched with pactl, and the chosen microphone unplugged. A level is known to be on the server (or
// gone) from a probe recorder of the test's own; from then on the picker's icon must follow within 1 s
// (five ticks).

#include "../audio/pulsetestkit.h"
#include "../common/environmentskip.h"
#include "../common/logcatcher.h"
#include "audioinputchoise.h"
#include "audioinputitem.h"
#include "device_audios.h"
#include "initresources.h"
#include "record_audio.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using pulsetest::TestMic;
using pulsetest::TonePlayer;
using pulsetest::pactl;

namespace {

constexpr int kFollowMs = 1000;
// How long the server may take to carry a level to the probe on a loaded machine.
constexpr int kServerMs = 20000;

std::unique_ptr<am::record_audio> probe(const QString &id, bool input)
{
    am::record_audio *r = nullptr;
    if (am::record_audio_new(2, &r) != 0 || !r)
        return nullptr;
    std::unique_ptr<am::record_audio> owned(r);
    if (owned->init("probe", id.toStdString(), input) != 0)
        return nullptr;
    return owned;
}

} // namespace

class TstAudioInputChoisePulse : public QObject
{
    Q_OBJECT

    QWidget m_owner;
    QLineEdit *m_field = nullptr;
    std::unique_ptr<TestMic> m_mic2;
    std::unique_ptr<AudioInputChoise> m_picker;

    QCheckBox *box(const char *name) { return m_picker->findChild<QCheckBox *>(name); }
    QPushButton *icon(const char *name) { return m_picker->findChild<QPushButton *>(name); }
    bool sounding(QPushButton *b) { return b->icon().cacheKey() == m_picker->levelIcon(true).cacheKey(); }
    bool quiet(QPushButton *b) { return b->icon().cacheKey() == m_picker->levelIcon(false).cacheKey(); }
    QStringList rowIds()
    {
        QStringList ids;
        for (AudioInputItem *row : m_picker->findChildren<AudioInputItem *>())
            ids << row->deviceId();
        return ids;
    }
    AudioInputItem *row(const QString &id)
    {
        for (AudioInputItem *r : m_picker->findChildren<AudioInputItem *>())
            if (r->deviceId() == id)
                return r;
        return nullptr;
    }
    QString micRecorder()
    {
        const am::record_audio *r = m_picker->microphoneRecorder();
        return r ? QString::fromStdString(r->get_device_id()) : QString();
    }

    // The picker as a class's tool bar opens it, on the server's devices: the server's microphone chosen.
    void openPicker(const QString &out)
    {
        std::list<am::DEVICE_AUDIOS> inputs;
        std::list<am::DEVICE_AUDIOS> outputs;
        am::device_audios::sync();
        am::device_audios::get_capture_devices(inputs);
        am::device_audios::get_render_devices(outputs);
        m_picker = std::make_unique<AudioInputChoise>(&m_owner, true);
        m_picker->setInputDevices(inputs);
        m_picker->setOutputDevices(outputs);
        m_picker->setAnchorRect(QRect(600, 600, 14, 14));
        m_picker->setSelectedDevices("mic", out);
        m_picker->showRun();
        m_picker->setFocus(Qt::OtherFocusReason);
    }
    // The user presses the second microphone's row.
    void chooseSecondMicrophone()
    {
        AudioInputItem *second = row(m_mic2->name);
        QVERIFY(second);
        QTest::mousePress(second->findChild<QLabel *>("labelName"), Qt::LeftButton);
        QCOMPARE(micRecorder(), m_mic2->name);
    }
    // A level on the server that the picker's icon must take up (or lose) within 1 s.
    void expectIcon(QPushButton *levelIcon, am::record_audio &serverSide, bool sound)
    {
        if (sound)
            QTRY_VERIFY_WITH_TIMEOUT(serverSide.get_peak_value() > 0.3f, kServerMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(serverSide.get_peak_value() < 0.01f, kServerMs);
        if (sound)
            QTRY_VERIFY_WITH_TIMEOUT(sounding(levelIcon), kFollowMs);
        else
            QTRY_VERIFY_WITH_TIMEOUT(quiet(levelIcon), kFollowMs);
    }

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "needs the private sound server (PULSE_SERVER)");
        varnoltInitResources();
        m_owner.setGeometry(100, 100, 900, 700);
        m_field = new QLineEdit(&m_owner);
        m_owner.show();
    }
    void init()
    {
        m_mic2 = std::make_unique<TestMic>("picker_mic2");
        QVERIFY(!m_mic2->module.isEmpty());
        pactl({"set-sink-volume", "speakers", "100%"});
        pactl({"set-sink-mute", "speakers", "0"});
    }
    void cleanup()
    {
        m_picker.reset();
        m_mic2.reset();
        // Other tests on the server expect "speakers" as the scripts leave it.
        pactl({"set-sink-mute", "speakers", "0"});
    }

    // Both microphones are rows; the chosen one's tone turns its icon to sound, silence back, its mute quiet.
    void microphoneLevel()
    {
        openPicker("");
        QVERIFY2(rowIds().contains("mic") && rowIds().contains(m_mic2->name), qPrintable(rowIds().join(",")));
        chooseSecondMicrophone();
        auto serverSide = probe(m_mic2->name, true);
        QVERIFY(serverSide);
        QVERIFY(quiet(icon("pushButtonMicSound")));
        {
            TonePlayer tone(m_mic2->feed.name, 0.5, 20);
            expectIcon(icon("pushButtonMicSound"), *serverSide, true);
            // The other microphone is silent: only the chosen one is metered.
            QCOMPARE(micRecorder(), m_mic2->name);
            pactl({"set-source-mute", m_mic2->name, "1"});
            QTRY_VERIFY_WITH_TIMEOUT(quiet(icon("pushButtonMicSound")), kFollowMs);
            QTRY_VERIFY(serverSide->getMute());
            pactl({"set-source-mute", m_mic2->name, "0"});
            expectIcon(icon("pushButtonMicSound"), *serverSide, true);
        }
        expectIcon(icon("pushButtonMicSound"), *serverSide, false);
    }

    // "电脑声音" ticked: a tone played into "speakers" turns its icon to sound, silence and the sink's mute back.
    void computerSoundLevel()
    {
        openPicker("");
        QTest::mouseClick(box("checkBoxComputer"), Qt::LeftButton);
        QVERIFY(box("checkBoxComputer")->isChecked());
        QVERIFY(m_picker->speakerRecorder());
        QVERIFY(!m_picker->speakerRecorder()->is_recording());
        auto serverSide = probe("speakers", false);
        QVERIFY(serverSide);
        {
            TonePlayer tone("speakers", 0.5, 20);
            expectIcon(icon("pushButtonComputerSound"), *serverSide, true);
            pactl({"set-sink-mute", "speakers", "1"});
            QTRY_VERIFY_WITH_TIMEOUT(quiet(icon("pushButtonComputerSound")), kFollowMs);
            pactl({"set-sink-mute", "speakers", "0"});
            expectIcon(icon("pushButtonComputerSound"), *serverSide, true);
        }
        expectIcon(icon("pushButtonComputerSound"), *serverSide, false);
    }

    // Unplugging the chosen microphone: its level can no longer be read, and the picker drops its recorder
    // after ten failed reads (ticks), with the critical line.
    void unpluggedMicrophoneIsDropped()
    {
        openPicker("");
        chooseSecondMicrophone();
        // Its level stream is open (the first read opens it).
        QVERIFY(m_picker->microphoneRecorder() && m_picker->microphoneRecorder()->is_recording());
        LogCatcher log;
        QTRY_VERIFY(log.matching("slot_captureAudioPeak, microphone_peak:").size() >= 2);
        m_mic2->unload();
        log.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!m_picker->microphoneRecorder(), 20000);
        const int ticks = log.matching("slot_captureAudioPeak, microphone_peak:").size();
        // The tick that noticed the removal is the first of the ten; one more may have read just before the
        // server told the recorder.
        QVERIFY2(ticks >= 10 && ticks <= 11, qPrintable(QString::number(ticks)));
        // The line names the microphone the picker opened with (the server's "mic").
        QCOMPARE(log.linesOf(QtCriticalMsg)
                     .filter("captureAudioPeak failed cnt overflow, m_recorder_microphone get_peak_value failed, "
                             "inputDeviceId: mic")
                     .size(),
                 1);
        QVERIFY(quiet(icon("pushButtonMicSound")));
    }
};

QTEST_MAIN(TstAudioInputChoisePulse)
#include "tst_audioinputchoise_pulse.moc"
