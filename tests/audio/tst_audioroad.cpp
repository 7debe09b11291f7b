// The audio road end to end, in stream mode: espeak-ng speech played into the virtual microphone and into
// the speakers is captured mixed by MediaWas and goes to SpeechTrans's push stream (and so to the double's
// speech service, which sends the recognitions back), to the double's upload endpoint, and into the WAV.

#include "../common/environmentskip.h"
#include "config.h"
#include "mediaupload.h"
#include "mediawas.h"
#include "speechtrans.h"

#include "audiotestkit.h"
#include "clouddouble.h"
#include "speechservice.h"
#include "uploadservice.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtEndian>

namespace {

// Plays the main window's part: runs the driver and keeps what it sends back.
class Owner : public QObject
{
    Q_OBJECT
public:
    QList<GroupSendGroupMessageRecognizing> recognized;
    QList<QPair<int, int>> cancels;

    void attach(SpeechTrans *st)
    {
        connect(st, SIGNAL(s_cancel(int, int)), this, SLOT(slot_cancel(int, int)), Qt::QueuedConnection);
        connect(this, SIGNAL(s_speechRunCmd(int)), st, SLOT(slot_setRunCmd(int)), Qt::QueuedConnection);
        connect(st, SIGNAL(s_recognizing(QString, QVariant)), this, SLOT(slot_recognizing(QString, QVariant)),
                Qt::QueuedConnection);
    }
    QStringList finals() const
    {
        QStringList out;
        for (const auto &r : recognized)
            if (r.isRecognized)
                out << r.srcContent;
        return out;
    }

signals:
    void s_speechRunCmd(int cmd);

public slots:
    void slot_recognizing(QString, QVariant payload) { recognized << payload.value<GroupSendGroupMessageRecognizing>(); }
    void slot_cancel(int reason, int errorCode) { cancels << qMakePair(reason, errorCode); }
};

// espeak-ng speech as a WAV file; empty when espeak-ng is missing.
QString speak(const QString &dir, const QString &name, const QString &text)
{
    const QString path = dir + "/" + name + ".wav";
    if (QProcess::execute("espeak-ng", {"-v", "en-us", "-s", "140", "-w", path, text}) != 0)
        return QString();
    return path;
}

using audiotest::wavData;

} // namespace

class TestAudioRoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<cd::CloudDouble> m_double;
    QThreadPool m_pool;

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "needs the private PulseAudio of scripts/test");
        SKIP_UNLESS(testenv::Need::EspeakNg, testenv::hasPrograms({"espeak-ng"}), "needs espeak-ng");
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        qputenv("SPEECHSDK_ENDPOINT", (m_double->wsBase() + "/speech/v1").toUtf8());
        QFile f(m_dir.path() + "/config.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("[api]\nwebsocketurl=%1\n[app]\nkeysource=2\n").arg(m_double->wsBase()).toUtf8());
        f.close();
        Config::setPathOverride(m_dir.path() + "/config.ini");
        m_pool.setMaxThreadCount(10);
    }

    void cleanupTestCase()
    {
        m_pool.waitForDone(10000);
        m_double.reset();
    }

    void mixedSpeechTravelsTheWholeRoad()
    {
        const QString first = speak(m_dir.path(), "first", "hello world, this is the microphone speaking");
        const QString second = speak(m_dir.path(), "second", "and now the computer sound is playing");
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        auto *speech = m_double->module<cd::SpeechService>();
        auto *upload = m_double->module<cd::UploadService>();
        // One utterance per detected stretch of voice; the text of each comes from these lines in order.
        cd::SpeechLine a, b;
        a.text = "microphone utterance";
        b.text = "computer sound utterance";
        speech->setScript(QVector<cd::SpeechLine>{a, b});
        speech->setRecognizer("vad");
        const QString token = m_double->credentials().issue(cd::Credentials::AccessToken, "teacher");

        // The driver, as the main window builds it for stream mode.
        Owner owner;
        auto *st = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, false);
        QPointer<SpeechTrans> guard(st);
        st->setGroupId("road");
        st->setSrcLang("2", "en-US", "en", "1", "zh-CN", "zh-Hans");
        st->setFromLanguages({{"en-US", 2}});
        st->setTargetLanguages({{"zh-Hans", 1}});
        owner.attach(st);
        m_pool.start(st);
        QTRY_VERIFY_WITH_TIMEOUT(speech->runningSessions() > 0, 10000);

        // The back end, mixed, wired to the driver as the main window wires it.
        auto *media = new MediaWas(false);
        media->setGroupId("road");
        media->setToken(token);
        media->setRawFileRollBytes(32000); // a raw file a second: the WAV joins several
        QSignalSpy captured(media, &MediaBase::media_data);
        connect(media, &MediaBase::media_data, st, &SpeechTrans::slot_pushStream, Qt::QueuedConnection);
        QCOMPARE(media->start(InputSoundSourceBoth, "", ""), 0);

        // Speech into the microphone, then, after a pause, into the speakers, each once paplay has its stream.
        QProcess toMicrophone;
        if (!pulsetest::startPlayer(toMicrophone, "paplay", {"-d", "micfeed", first}))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(owner.finals().size() >= 1, 15000);
        QProcess toSpeakers;
        if (!pulsetest::startPlayer(toSpeakers, "paplay", {"-d", "speakers", second}))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(owner.finals().size() >= 2, 15000);
        QCOMPARE(owner.finals().mid(0, 2), (QStringList{"microphone utterance", "computer sound utterance"}));
        QVERIFY(owner.cancels.isEmpty());

        QCOMPARE(media->stop(), 0);
        QCoreApplication::processEvents();
        QByteArray pcm;
        for (const auto &args : captured)
            pcm += args.at(0).toByteArray();
        // Everything captured reached the driver's push stream and the service.
        QTRY_COMPARE_WITH_TIMEOUT(st->pcmReceivedBytes(), qint64(pcm.size()), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(speech->audioBytes() >= qint64(pcm.size()) * 9 / 10, 5000);

        // The upload endpoint: frames in order, each well formed, a prefix of what was captured. The double
        // takes them on its own thread: the last ones sent before the stop may still be on their way.
        const auto uploadedBytes = [upload] {
            qint64 n = 0;
            for (const auto &f : upload->frames("road"))
                n += f.pcm.size();
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(uploadedBytes() > pcm.size() / 2, 10000);
        QByteArray uploaded;
        qint64 last = 0;
        for (const auto &f : upload->frames("road")) {
            QVERIFY(f.wellFormed);
            QVERIFY(f.time >= last);
            last = f.time;
            uploaded += f.pcm;
        }
        QVERIFY(uploaded.size() > pcm.size() / 2);
        QVERIFY(pcm.startsWith(uploaded));

        // The recording: the WAV is exactly what was captured.
        QVERIFY(media->getRawFiles().size() >= 2);
        QVERIFY(media->FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavData(MediaBase::recordingsFolder() + "/road.wav", &ok) == pcm);
        QVERIFY(ok);

        delete media;
        emit owner.s_speechRunCmd(SpeechRunCmd_Exit);
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 10000);
    }
};

QTEST_GUILESS_MAIN(TestAudioRoad)
#include "tst_audioroad.moc"
