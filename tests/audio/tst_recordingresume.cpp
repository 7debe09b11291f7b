// A class's recording survives the program being killed: a child process records from the private
// PulseAudio's microphone through the Core Audio back end and is killed with SIGKILL mid-class; the class is
// resumed (a new back end of the same group finds the raw files left in the recordings folder) and ended.
// The WAV holds both parts: as long as what the child captured plus what was captured after the resume,
// within the two seconds a crash may lose.

#include "../common/environmentskip.h"
#include "../common/logcatcher.h"
#include "config.h"
#include "mediabase.h"
#include "mediawas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <cstdio>

namespace {

const QString kGroup = QStringLiteral("g-killed-class");
constexpr qint64 kSecond = 32000; // bytes of 16 kHz mono 16-bit PCM

void writeConfig(const QString &dir)
{
    QFile f(dir + "/config.ini");
    if (f.open(QIODevice::WriteOnly))
        f.write("[api]\nwebsocketurl=ws://127.0.0.1:9\n");
    Config::setPathOverride(dir + "/config.ini");
}

// The child: records the class until it is killed, telling the parent every 100 ms how many bytes of PCM
// it has captured so far.
int recordUntilKilled(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    qputenv("XDG_DATA_HOME", dir.toLocal8Bit());
    writeConfig(dir);
    LogCatcher quiet(LogCatcher::Silent);
    auto *media = new MediaWas(false);
    media->setGroupId(kGroup);
    qint64 captured = 0;
    QObject::connect(media, &MediaBase::media_data, [&captured](const QByteArray &chunk) { captured += chunk.size(); });
    if (media->start(InputSoundSourceMicrophone, "", "") != 0)
        return 2;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&captured] {
        std::printf("captured %lld\n", static_cast<long long>(captured));
        std::fflush(stdout);
    });
    report.start(100);
    return app.exec();
}

qint64 wavDataBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 44)
        return -1;
    const QByteArray header = f.read(44);
    const quint32 data = qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(header.constData()) + 40);
    return data == quint32(f.size() - 44) ? qint64(data) : -1;
}

} // namespace

class TstRecordingResume : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        SKIP_UNLESS(testenv::Need::PulseAudio, testenv::privatePulseAnswers(),
                    "needs the private PulseAudio of scripts/test");
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
        writeConfig(m_dir.path());
    }

    void killedClassIsResumedAndEnded()
    {
        // The class's first part, in a program that is killed.
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--record-until-killed", m_dir.path()});
        QVERIFY(child.waitForStarted(10000));
        qint64 firstPart = 0;
        QByteArray lines;
        while (firstPart < 5 * kSecond) {
            QVERIFY2(child.state() == QProcess::Running, child.readAllStandardError().constData());
            QVERIFY(child.waitForReadyRead(10000));
            lines += child.readAllStandardOutput();
            const QList<QByteArray> all = lines.split('\n');
            for (const QByteArray &line : all)
                if (line.startsWith("captured "))
                    firstPart = qMax(firstPart, line.mid(9).toLongLong());
        }
        child.kill(); // SIGKILL: nothing is flushed, nothing is finished
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QVector<QString> left = MediaBase::leftoverRawFiles(kGroup);
        QVERIFY(!left.isEmpty());
        qint64 onDisk = 0;
        for (const QString &raw : left)
            onDisk += QFileInfo(raw).size();
        qInfo() << "captured before the kill:" << firstPart << "bytes, on disk:" << onDisk;
        QVERIFY2(onDisk >= firstPart - MediaBase::kRawFlushBytes, qPrintable(QString::number(onDisk)));

        // Resumed: a new back end of the class, its earlier recordings first, then the class ends.
        MediaWas media(false);
        media.setRawFiles(MediaBase::leftoverRawFiles(kGroup));
        media.setGroupId(kGroup);
        QSignalSpy data(&media, &MediaBase::media_data);
        QCOMPARE(media.start(InputSoundSourceMicrophone, "", ""), 0);
        auto captured = [&data] {
            qint64 n = 0;
            for (const QList<QVariant> &args : data)
                n += args.at(0).toByteArray().size();
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(captured() >= 2 * kSecond, 20000);
        QCOMPARE(media.stop(), 0);
        const qint64 secondPart = captured();
        QVERIFY(media.FinishAndRawToWav(QString()));
        const qint64 wav = wavDataBytes(MediaBase::wavPathFor(kGroup));
        qInfo() << "after the resume:" << secondPart << "bytes, WAV data:" << wav;
        QVERIFY2(qAbs(wav - (firstPart + secondPart)) <= 2 * kSecond,
                 qPrintable(QString("WAV %1, parts %2 + %3").arg(wav).arg(firstPart).arg(secondPart)));
        QVERIFY(MediaBase::leftoverRawFiles(kGroup).isEmpty());
    }
};

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--record-until-killed") == 0)
        return recordUntilKilled(argc, argv);
    QCoreApplication app(argc, argv);
    TstRecordingResume test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordingresume.moc"
