// Raw and WAV recordings and the voice-activity test of the capture base.

#include "../common/environmentskip.h"
#include "mediabase.h"

#include "../common/tmpfsmount.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <atomic>

namespace {

// A back end without a device: feed() takes the path every captured chunk takes.
class FakeBackend : public MediaBase
{
public:
    using MediaBase::MediaBase;
    // Only flips the started flag; the source and both strings are ignored.
    int start(InputSoundSource, std::string, std::string) override
    {
        m_bStarted = true;
        return 0;
    }
    int stop() override
    {
        m_bStarted = false;
        return 0;
    }
    // Just stores the flag, with no check that capture has started.
    void setMute(bool muted) override { m_bMuted = muted; }
    // Same order as a captured chunk: a muted chunk is dropped before anything else, then it is
    // emitted, checked for voice and appended to the pending PCM for the raw files.
    void feed(const QByteArray &chunk)
    {
        if (m_bMuted)
            return;
        emit media_data(chunk);
        testVoiceActivity(chunk, true);
        recordChunk(chunk);
    }
};

// A seeded generator, so the same seed always gives the same bytes and each test can rebuild what
// it fed.
QByteArray randomPcm(int bytes, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

QByteArray constantPcm(int samples, qint16 value)
{
    QByteArray out(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(value, out.data() + 2 * i);
    return out;
}

// Gives an empty array when the file cannot be opened, so a missing file compares equal to no
// data.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Checks the 44-byte header for 16 kHz mono s16 and the data size, and returns the PCM after it.
QByteArray wavPcm(const QString &path, bool *headerOk)
{
    const QByteArray wav = readAll(path);
    *headerOk = false;
    // Shorter than a header: no PCM and headerOk stays false.
    if (wav.size() < 44)
        return QByteArray();
    const auto *p = reinterpret_cast<const uchar *>(wav.constData());
    // The data size at offset 40 is checked three ways: the RIFF size must be dataSize + 36, and
    // the file must hold exactly 44 + dataSize bytes. Byte rate 32000 is 16000 Hz × 1 channel × 2
    // bytes, block align 2.
    const quint32 dataSize = qFromLittleEndian<quint32>(p + 40);
    *headerOk = wav.left(4) == "RIFF" && qFromLittleEndian<quint32>(p + 4) == dataSize + 36 &&
                wav.mid(8, 8) == "WAVEfmt " && qFromLittleEndian<quint32>(p + 16) == 16 &&
                qFromLittleEndian<quint16>(p + 20) == 1 && qFromLittleEndian<quint16>(p + 22) == 1 &&
                qFromLittleEndian<quint32>(p + 24) == 16000 && qFromLittleEndian<quint32>(p + 28) == 32000 &&
                qFromLittleEndian<quint16>(p + 32) == 2 && qFromLittleEndian<quint16>(p + 34) == 16 &&
                wav.mid(36, 4) == "data" && dataSize == quint32(wav.size() - 44);
    // The PCM is returned even when the header is wrong; callers must check headerOk.
    return wav.mid(44);
}

} // namespace

class TestMediaBase : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString recordings() const { return MediaBase::recordingsFolder(); }

    QStringList filesInRecordings() const
    {
        // Sorted by name, so the expected lists can be compared directly.
        return QDir(recordings()).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        // Every later path comes from this folder, so this proves no test writes outside the
        // temporary home.
        QVERIFY(recordings().startsWith(m_home.path()));
    }

    void init()
    {
        // Each test starts without the folder; the back end or the test creates it when needed.
        QDir(recordings()).removeRecursively();
    }

    // The header is copied as raw struct bytes, so it must be exactly 44 bytes with no padding,
    // fields in file order; both sizes are set by hand for a 10-byte data part.
    void wavHeaderFields()
    {
        FakeBackend b(false);
        WavHeader h = b.buildWavHeader();
        h.chunkSize = 36 + 10;
        h.subChunk2Size = 10;
        const QByteArray bytes(reinterpret_cast<const char *>(&h), sizeof h);
        const QByteArray expected = QByteArray::fromHex("52494646" "2e000000" "57415645" "666d7420" "10000000"
                                                        "0100" "0100" "803e0000" "007d0000" "0200" "1000"
                                                        "64617461" "0a000000");
        QCOMPARE(bytes, expected);
    }

    // With nothing captured, finishing still writes a valid header-only WAV with a zero data size
    // and leaves no raw files.
    void finishWithNothingCaptured()
    {
        FakeBackend b(false);
        b.setGroupId("g0");
        QVERIFY(b.FinishAndRawToWav(QString()));
        const QString wavPath = recordings() + "/g0.wav";
        QCOMPARE(QFileInfo(wavPath).size(), qint64(44));
        bool ok = false;
        QCOMPARE(wavPcm(wavPath, &ok), QByteArray());
        QVERIFY(ok);
        QVERIFY(b.getRawFiles().isEmpty());
        QCOMPARE(filesInRecordings(), QStringList{"g0.wav"});
    }

    // Group ids come from the service: whatever they hold, the recordings stay inside their folder.
    void groupIdBecomesASafeFileName_data()
    {
        // The rows show letters, digits, _, - and . kept; slashes, backslashes, blanks and each
        // non-ASCII character become _; a leading dot, a trailing dot and a dot right after a dot
        // become _; the stem is cut to 120 characters. "../../etc/passwd" traces as: first dot to
        // _, second kept, / to _, dot kept, dot after dot to _, / to _.
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << "g1001" << "g1001";
        QTest::newRow("allowed punctuation") << "Class_7-a.b" << "Class_7-a.b";
        QTest::newRow("parent folder") << "../../etc/passwd" << "_._.__etc_passwd";
        QTest::newRow("dots inside") << "a..b...c" << "a._b._.c";
        QTest::newRow("hidden file") << ".hidden" << "_hidden";
        QTest::newRow("absolute path") << "/tmp/x" << "_tmp_x";
        QTest::newRow("backslashes and blanks") << "a\\b c" << "a_b_c";
        QTest::newRow("not ASCII") << QString::fromUtf8("课堂1") << "__1";
        QTest::newRow("trailing dot") << "abc." << "abc_";
        QTest::newRow("only dots") << "..." << "_._";
        QTest::newRow("long") << QString(300, 'x') << QString(120, 'x');
    }
    void groupIdBecomesASafeFileName()
    {
        QFETCH(QString, groupId);
        QFETCH(QString, stem);
        QCOMPARE(MediaBase::safeFileStem(groupId), stem);
        // wavPathFor is static, so the path can be known before any back end exists.
        QCOMPARE(MediaBase::wavPathFor(groupId), recordings() + "/" + stem + ".wav");

        // The back end's own files take the same name: a WAV and a raw file inside the folder.
        FakeBackend b(false);
        b.setGroupId(groupId);
        QCOMPARE(b.defaultWavPath(), recordings() + "/" + stem + ".wav");
        // 640 bytes stay pending under the default roll size; saveLastWavFile writes them into one
        // raw file.
        b.feed(randomPcm(640, 3));
        b.saveLastWavFile();
        QCOMPARE(b.getRawFiles().size(), 1);
        QCOMPARE(QFileInfo(b.getRawFiles().first()).absolutePath(), recordings());
        QVERIFY(QFileInfo(b.getRawFiles().first()).fileName().startsWith(stem + "_"));
        QVERIFY(b.FinishAndRawToWav(QString()));
        // Finishing deletes the raw file and leaves only the WAV.
        QCOMPARE(filesInRecordings(), QStringList{stem + ".wav"});
    }

    void wavHoldsExactlyTheCapturedPcm_data()
    {
        // rollBytes is the raw-file roll size; with 333-byte chunks and a 5000 roll, a file closes
        // after 16 chunks (5328 bytes), so 61 chunks make 3 files and 13 stay pending.
        QTest::addColumn<int>("rollBytes");
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<int>("chunks");
        QTest::addColumn<int>("expectedRawFiles"); // before the final flush
        // 32000 bytes are below both the roll size and the 64000-byte two-second flush, so no file
        // yet.
        QTest::newRow("no roll") << 1000000 << 640 << 50 << 0;
        QTest::newRow("one roll") << 20000 << 640 << 50 << 1;
        // A 3000 roll closes a file every 5 chunks (3200 bytes), so 50 chunks make 10 files, most
        // within the same second.
        QTest::newRow("rolls within one second") << 3000 << 640 << 50 << 10;
        QTest::newRow("odd chunks") << 5000 << 333 << 61 << 3;
    }

    void wavHoldsExactlyTheCapturedPcm()
    {
        QFETCH(int, rollBytes);
        QFETCH(int, chunkBytes);
        QFETCH(int, chunks);
        QFETCH(int, expectedRawFiles);
        FakeBackend b(false);
        b.setGroupId("class7");
        b.setRawFileRollBytes(rollBytes);
        QByteArray all;
        for (int i = 0; i < chunks; ++i) {
            const QByteArray c = randomPcm(chunkBytes, quint32(i + 1));
            all += c;
            b.feed(c);
        }
        const QVector<QString> raws = b.getRawFiles();
        QCOMPARE(raws.size(), expectedRawFiles);
        // Every listed raw file is distinct and on disk, even when several were written in one second.
        QCOMPARE(QSet<QString>(raws.begin(), raws.end()).size(), raws.size());
        for (const QString &r : raws)
            QVERIFY2(QFileInfo::exists(r), qPrintable(r));

        QVERIFY(b.FinishAndRawToWav(QString()));
        bool ok = false;
        const QByteArray pcm = wavPcm(recordings() + "/class7.wav", &ok);
        QVERIFY(ok);
        QCOMPARE(pcm.size(), all.size());
        // The WAV must hold every chunk byte for byte in feed order, whatever the number of raw
        // files.
        QVERIFY(pcm == all);
        QVERIFY(b.getRawFiles().isEmpty());
        QCOMPARE(b.pendingPcmBytes(), qint64(0));
        QCOMPARE(filesInRecordings(), QStringList{"class7.wav"}); // raw files gone, no .part left
    }

    // Pending audio reaches the current raw file every two seconds of audio, and on the clock's tick
    // whatever it holds (capture paused): a crash loses no more than that. The file grows; the WAV at the
    // end holds everything.
    void pendingAudioReachesTheDiskEveryTwoSeconds()
    {
        FakeBackend b(false);
        b.setGroupId("flush");
        QCOMPARE(b.rawFileRollBytes(), MediaBase::kRawFileRollBytes);
        QByteArray all;
        auto feed = [&](int bytes) {
            for (int done = 0; done < bytes; done += 640) {
                // Seeding with the bytes fed so far makes every chunk different.
                const QByteArray c = randomPcm(640, quint32(all.size()));
                all += c;
                b.feed(c);
            }
        };
        // 48000 bytes at 32000 bytes per second are 1.5 s, still below the flush size.
        feed(48000); // 1.5 s
        QVERIFY(b.getRawFiles().isEmpty());
        // Reaching 64000 bytes flushes all pending PCM into the first raw file.
        feed(16000); // 2 s
        QCOMPARE(b.getRawFiles().size(), 1);
        const QString raw = b.getRawFiles().first();
        QCOMPARE(readAll(raw), all);
        QCOMPARE(b.pendingPcmBytes(), qint64(0));
        // Below the roll size, later flushes append to the same file.
        feed(64000); // 2 s more: the same file
        QCOMPARE(b.getRawFiles(), QVector<QString>{raw});
        QCOMPARE(readAll(raw), all);

        // Half a second, then capture pauses: the clock's tick writes it.
        feed(16000);
        QCOMPARE(b.pendingPcmBytes(), qint64(16000));
        QVERIFY(b.rawFlushTimer());
        QCOMPARE(b.rawFlushTimer()->interval(), 2000);
        // Emits the timer's timeout by hand rather than waiting two seconds; the 16000 pending
        // bytes are written at once.
        QVERIFY(QMetaObject::invokeMethod(b.rawFlushTimer(), "timeout"));
        QCOMPARE(b.pendingPcmBytes(), qint64(0));
        QCOMPARE(readAll(raw), all);
        QCOMPARE(b.getRawFiles().size(), 1);

        QVERIFY(b.FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavPcm(recordings() + "/flush.wav", &ok) == all);
        QVERIFY(ok);
    }

    // A raw file grows until it holds more than the roll size; the next write starts a new one.
    void newRawFileStartsAtTheRollSize()
    {
        FakeBackend b(false);
        b.setGroupId("roll");
        b.setRawFileRollBytes(100000);
        QByteArray all;
        // 500 chunks of 640 bytes are 320,000 bytes.
        for (int i = 0; i < 500; ++i) { // 320,000 bytes
            const QByteArray c = randomPcm(640, quint32(700 + i));
            all += c;
            b.feed(c);
        }
        // Three complete files; the rest (less than two seconds) still pending.
        const QVector<QString> raws = b.getRawFiles();
        QCOMPARE(raws.size(), 3);
        QByteArray joined;
        for (const QString &raw : raws) {
            const qint64 size = QFileInfo(raw).size();
            // Files take whole chunks, so the only size allowed here is 100480 bytes (157 chunks);
            // three files hold 301440, leaving 18560 pending.
            QVERIFY2(size > 100000 && size <= 100000 + 640, qPrintable(QString::number(size)));
            joined += readAll(raw);
        }
        QCOMPARE(joined.size() + b.pendingPcmBytes(), all.size());
        QVERIFY(b.pendingPcmBytes() < MediaBase::kRawFlushBytes);
        QVERIFY(all.startsWith(joined));
        // The next write starts a fourth file.
        QVERIFY(QMetaObject::invokeMethod(b.rawFlushTimer(), "timeout"));
        QCOMPARE(b.getRawFiles().size(), 4);
        QCOMPARE(joined + readAll(b.getRawFiles().last()), all);
    }

    // The raw files a class left behind are found by its group id, oldest first.
    void leftoverRawFilesOfTheClass()
    {
        QDir().mkpath(recordings());
        const QStringList names{"a_b_2026_01_02_03_04_05_10.raw", "a_b_2026_01_02_03_04_05.raw",
                                "a_b_2026_01_01_23_59_59.raw",   "a_b_2026_01_02_03_04_05_2.raw",
                                "a_bc_2026_01_02_03_04_05.raw",  "a_b_2026_01_02.raw",
                                "a_b_2026_01_02_03_04_05.wav",   "xa_b_2026_01_02_03_04_05.raw"};
        for (const QString &n : names) {
            QFile f(recordings() + "/" + n);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString r = recordings() + "/";
        const QVector<QString> expected{r + "a_b_2026_01_01_23_59_59.raw", r + "a_b_2026_01_02_03_04_05.raw",
                                        r + "a_b_2026_01_02_03_04_05_2.raw", r + "a_b_2026_01_02_03_04_05_10.raw"};
        // "a/b" maps to the stem a_b. Files sort by time, and the _2 suffix comes before _10, so
        // suffixes compare as numbers. Another id (a_bc), a shorter timestamp, a .wav and a
        // prefixed name are all skipped.
        QCOMPARE(MediaBase::leftoverRawFiles("a/b"), expected); // the id as its files are named
        QCOMPARE(MediaBase::leftoverRawFiles("a_b"), expected);
        // An empty id matches nothing.
        QVERIFY(MediaBase::leftoverRawFiles("").isEmpty());
        QVERIFY(MediaBase::leftoverRawFiles("nobody").isEmpty());
    }

    // A class whose program ended without finishing (killed): what reached the disk is found again when the
    // class is resumed and comes first in the class's WAV.
    void resumedClassWavHoldsBothParts()
    {
        QByteArray first;
        {
            FakeBackend b(false);
            b.setGroupId("resume");
            for (int i = 0; i < 150; ++i) { // 3 s: 2 s reach the disk, the last second is pending
                const QByteArray c = randomPcm(640, quint32(800 + i));
                first += c;
                b.feed(c);
            }
            // 150 chunks are 96000 bytes: 64000 flushed, 32000 pending, and destroying the back
            // end here does not write them.
            QCOMPARE(b.pendingPcmBytes(), qint64(32000));
        } // gone without a word, as a killed program goes
        const QVector<QString> left = MediaBase::leftoverRawFiles("resume");
        QCOMPARE(left.size(), 1);

        FakeBackend b(false);
        b.setGroupId("resume");
        // The leftover file is listed first, so its 64000 bytes precede the new chunks in the WAV.
        b.setRawFiles(left);
        QByteArray second;
        for (int i = 0; i < 50; ++i) {
            const QByteArray c = randomPcm(640, quint32(900 + i));
            second += c;
            b.feed(c);
        }
        QVERIFY(b.FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavPcm(recordings() + "/resume.wav", &ok) == first.left(64000) + second);
        QVERIFY(ok);
        // The resumed class's leftover raw file is deleted along with the new one.
        QCOMPARE(filesInRecordings(), QStringList{"resume.wav"});
    }

    void existingRawFileIsNeverTruncated()
    {
        FakeBackend b(false);
        b.setGroupId("keep");
        b.setRawFileRollBytes(1000);
        QDir().mkpath(recordings());
        // Occupy the names of this second and the next with a recording from elsewhere.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        // The current second and the next two are taken, so the names stay occupied even if the
        // clock ticks during the test.
        for (int s = 0; s < 3; ++s) {
            const QString path = recordings() + "/keep_" + now.addSecs(s).toString("yyyy_MM_dd_hh_mm_ss") + ".raw";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious");
            taken << path;
        }
        const QByteArray c = randomPcm(1200, 9);
        // 1200 bytes exceed the 1000 roll, so one raw file must be made under a name not already
        // taken.
        b.feed(c);
        QCOMPARE(b.getRawFiles().size(), 1);
        QVERIFY(!taken.contains(b.getRawFiles().first()));
        QCOMPARE(readAll(b.getRawFiles().first()), c);
        for (const QString &t : taken)
            QCOMPARE(readAll(t), QByteArray("precious"));
        // An explicit path that exists is refused rather than overwritten.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CreateRawFile failed, cannot open"));
        QVERIFY(!b.CreateRawFile(taken.first()));
        QCOMPARE(readAll(taken.first()), QByteArray("precious"));
    }

    // The roll's write (10 MiB in a class) runs on a thread of its own: capture goes on meanwhile on the
    // GUI thread, and the files still come out whole and in order.
    void rollIsWrittenOffTheGuiThread()
    {
        FakeBackend b(false);
        b.setGroupId("offthread");
        b.setRawFileRollBytes(2000);
        QSemaphore release;
        std::atomic<QThread *> writer{nullptr};
        // The hook runs where the raw write happens: it records that thread, then blocks until
        // released or 10 seconds pass.
        MediaBase::setRawWriteHook([&] {
            writer = QThread::currentThread();
            release.tryAcquire(1, 10000);
        });
        QByteArray all;
        QSignalSpy data(&b, &MediaBase::media_data);
        // The 3200 bytes pass the 2000 roll, so the first file's write is handed over and held by
        // the hook.
        for (int i = 0; i < 5; ++i) { // 3200 bytes: the first roll is handed over and held
            const QByteArray c = randomPcm(640, quint32(500 + i));
            all += c;
            b.feed(c);
        }
        QTRY_VERIFY(writer.load() != nullptr);
        QVERIFY(writer.load() != QThread::currentThread());
        // All five chunks were emitted while the write was blocked.
        QCOMPARE(data.count(), 5); // the GUI thread went on while the write was held
        // Ten permits let the held write and any later hook calls proceed without waiting.
        release.release(10);
        for (int i = 0; i < 6; ++i) { // past the next roll: it follows the first one
            const QByteArray c = randomPcm(640, quint32(600 + i));
            all += c;
            b.feed(c);
        }
        const QVector<QString> raws = b.getRawFiles();
        // Cleared before any check can end the test, so later tests do not run the hook.
        MediaBase::setRawWriteHook(nullptr);
        QCOMPARE(raws.size(), 2);
        // The two files together must be the first bytes fed, in order.
        QVERIFY(readAll(raws[0]) + readAll(raws[1]) == all.left(readAll(raws[0]).size() + readAll(raws[1]).size()));
        QVERIFY(b.FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavPcm(recordings() + "/offthread.wav", &ok) == all);
        QVERIFY(ok);
    }

    void unwritableRawFileKeepsThePcm()
    {
        FakeBackend b(false);
        b.setGroupId("broken");
        b.setRawFileRollBytes(1000);
        // A plain file where the recordings folder should be: no raw file can be made.
        QDir(recordings()).removeRecursively();
        {
            // A plain file at the folder's path makes creating the folder, and so every raw file,
            // fail.
            QFile blocker(recordings());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QByteArray all;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CreateRawFile failed, cannot make folder"));
        // The roll is due after two chunks (1280 bytes); it fails once and the PCM stays in
        // memory.
        for (int i = 0; i < 3; ++i) { // 1920 bytes: one failed roll, no retry on every chunk
            const QByteArray c = randomPcm(640, quint32(100 + i));
            all += c;
            b.feed(c);
        }
        QVERIFY(b.getRawFiles().isEmpty());
        // Nothing is dropped: all 1920 bytes are still pending.
        QCOMPARE(b.pendingPcmBytes(), qint64(all.size()));

        // The disk comes back: the kept PCM goes into the next raw file, nothing is lost.
        QFile::remove(recordings());
        QVERIFY(QDir().mkpath(recordings()));
        // 3200 pending bytes now roll into the first raw file.
        for (int i = 0; i < 2; ++i) {
            const QByteArray c = randomPcm(640, quint32(200 + i));
            all += c;
            b.feed(c);
        }
        QCOMPARE(b.getRawFiles().size(), 1);
        QVERIFY(b.FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavPcm(recordings() + "/broken.wav", &ok) == all);
        QVERIFY(ok);
    }

    void pcmKeptInMemoryIsBounded()
    {
        FakeBackend b(false);
        b.setRawFileRollBytes(1000);
        QDir(recordings()).removeRecursively();
        {
            QFile blocker(recordings());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CreateRawFile failed"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("dropping the oldest"));
        for (int i = 0; i < 30; ++i)
            b.feed(randomPcm(640, quint32(i)));
        // 30 chunks (19200 bytes) cannot be written; the pending PCM must stay within 8 roll sizes
        // plus one chunk, 8640 bytes, the oldest bytes being dropped with a critical log.
        QVERIFY(b.pendingPcmBytes() <= 8 * 1000 + 640);
        // Removes the blocking file so the next test can create the folder.
        QFile::remove(recordings());
    }

    void rawFileRollOnFullDisk()
    {
        // The recordings folder itself is a 64 KiB tmpfs: the second raw file does not fit.
        QDir().mkpath(recordings());
        TmpfsMount fs(recordings(), "size=64k");
        SKIP_UNLESS(testenv::Need::Root, fs.ok(), "needs root to mount a small tmpfs");
        FakeBackend b(false);
        b.setGroupId("full");
        // A file closes at 40320 bytes (63 chunks); a second one would need 80640 bytes in 65536.
        b.setRawFileRollBytes(40000);
        QByteArray all;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("CreateRawFile failed, write error"));
        for (int i = 0; i < 130; ++i) { // 83200 bytes
            const QByteArray c = randomPcm(640, quint32(300 + i));
            all += c;
            b.feed(c);
        }
        QCOMPARE(b.getRawFiles().size(), 1);
        // The failed file is not left half-written and not listed.
        QCOMPARE(QDir(recordings()).entryList(QDir::Files).size(), 1);
        QVERIFY(b.pendingPcmBytes() > 0);

        // The WAV goes elsewhere and holds everything: the raw file and the PCM that stayed in memory.
        const QString wav = m_home.path() + "/elsewhere.wav";
        QVERIFY(b.FinishAndRawToWav(wav));
        bool ok = false;
        QVERIFY(wavPcm(wav, &ok) == all);
        QVERIFY(ok);
        // After finishing, no raw file remains in the recordings folder.
        QVERIFY(QDir(recordings()).entryList(QDir::Files).isEmpty());
    }

    void finishOnFullDiskKeepsRawFilesAndReportsFailure()
    {
        const QString target = m_home.path() + "/smalldisk";
        TmpfsMount fs(target, "size=64k");
        SKIP_UNLESS(testenv::Need::Root, fs.ok(), "needs root to mount a small tmpfs");
        // An earlier WAV of the same name must survive the failed attempt.
        {
            QFile old(target + "/g.wav");
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old wav");
        }
        FakeBackend b(false);
        b.setGroupId("g");
        // With a 32000 roll each file closes at 32640 bytes, so 200 chunks give three files and
        // 30080 pending bytes.
        b.setRawFileRollBytes(32000);
        QByteArray all;
        for (int i = 0; i < 200; ++i) { // 128000 bytes: four raw files
            const QByteArray c = randomPcm(640, quint32(400 + i));
            all += c;
            b.feed(c);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FinishAndRawToWav, write failed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FinishAndRawToWav failed, copy error"));
        // The 128044-byte WAV cannot fit in 64 KiB, so finishing must fail.
        QVERIFY(!b.FinishAndRawToWav(target + "/g.wav"));
        const QVector<QString> raws = b.getRawFiles();
        QCOMPARE(raws.size(), 4); // the pending PCM was flushed into a fourth file
        for (const QString &r : raws)
            QVERIFY(QFileInfo::exists(r));
        // The old WAV is only replaced by a complete new one: it survives and no .part file is
        // left.
        QCOMPARE(readAll(target + "/g.wav"), QByteArray("old wav"));
        QVERIFY(!QFileInfo::exists(target + "/g.wav.part"));

        // A later attempt on a good disk still has every byte.
        QVERIFY(b.FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavPcm(recordings() + "/g.wav", &ok) == all);
        QVERIFY(ok);
        for (const QString &r : raws)
            QVERIFY(!QFileInfo::exists(r));
    }

    void finishIntoReadOnlyFolderReportsFailure()
    {
        const QString target = m_home.path() + "/readonly";
        TmpfsMount fs(target, "size=64k,ro");
        SKIP_UNLESS(testenv::Need::Root, fs.ok(), "needs root to mount a read-only tmpfs");
        FakeBackend b(false);
        b.setGroupId("ro");
        const QByteArray c = randomPcm(6400, 5);
        // 6400 bytes stay pending under the default roll size.
        b.feed(c);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("FinishAndRawToWav failed, cannot open"));
        // Finishing flushes the pending PCM into a raw file before failing to open the target, and
        // that file is kept with the chunk's bytes.
        QVERIFY(!b.FinishAndRawToWav(target + "/ro.wav"));
        QCOMPARE(b.getRawFiles().size(), 1);
        QCOMPARE(readAll(b.getRawFiles().first()), c);
    }

    void setRawFilesPutsTheGivenFilesFirst()
    {
        FakeBackend b(false);
        b.setRawFileRollBytes(100);
        // 200 bytes exceed the 100 roll, so one file of the back end's own.
        b.feed(randomPcm(200, 1));
        const QVector<QString> own = b.getRawFiles();
        QCOMPARE(own.size(), 1);
        // The given paths are placed ahead of the back end's own files; they are not checked on
        // disk.
        b.setRawFiles({"/a.raw", "/b.raw"});
        QCOMPARE(b.getRawFiles(), (QVector<QString>{"/a.raw", "/b.raw", own.first()}));
    }

    void rawFilesCarriedOverToTheNextBackEnd()
    {
        QByteArray all;
        QVector<QString> kept;
        {
            FakeBackend first(false);
            first.setGroupId("carry");
            // 3200 bytes with a 1000 roll: a file closes every two chunks, so two files and 640
            // bytes pending.
            first.setRawFileRollBytes(1000);
            for (int i = 0; i < 5; ++i) {
                const QByteArray c = randomPcm(640, quint32(500 + i));
                all += c;
                first.feed(c);
            }
            // stop writes nothing by itself; saveLastWavFile moves the last 640 bytes into a raw
            // file.
            first.stop();
            first.saveLastWavFile();
            QCOMPARE(first.pendingPcmBytes(), qint64(0));
            kept = first.getRawFiles();
        }
        FakeBackend second(false);
        second.setGroupId("carry");
        second.setRawFiles(kept);
        const QByteArray c = randomPcm(640, 600);
        all += c;
        second.feed(c);
        QVERIFY(second.FinishAndRawToWav(QString()));
        bool ok = false;
        QVERIFY(wavPcm(recordings() + "/carry.wav", &ok) == all);
        QVERIFY(ok);
    }

    void clearRemovesRawFilesButNotPendingPcm()
    {
        FakeBackend b(false);
        b.setGroupId("c");
        b.setRawFileRollBytes(1000);
        // 1200 bytes roll into one file; the next 300 stay pending.
        b.feed(randomPcm(1200, 1));
        const QVector<QString> raws = b.getRawFiles();
        QCOMPARE(raws.size(), 1);
        const QByteArray tail = randomPcm(300, 2);
        b.feed(tail);
        // Clear deletes the raw files but keeps the pending PCM, so the WAV holds only the tail.
        b.Clear();
        QVERIFY(b.getRawFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(raws.first()));
        QCOMPARE(b.pendingPcmBytes(), qint64(300));
        QVERIFY(b.FinishAndRawToWav(QString()));
        bool ok = false;
        QCOMPARE(wavPcm(recordings() + "/c.wav", &ok), tail);
    }

    void emptyGroupIdNames()
    {
        FakeBackend b(false);
        b.setRawFileRollBytes(100);
        b.feed(randomPcm(200, 3));
        QCOMPARE(b.getRawFiles().size(), 1);
        // With no group id the stem is empty: raw file names start with _ and the WAV is named
        // just ".wav".
        QVERIFY(QFileInfo(b.getRawFiles().first()).fileName().startsWith("_"));
        QVERIFY(b.FinishAndRawToWav(QString()));
        QVERIFY(QFileInfo::exists(recordings() + "/.wav"));
    }

    void chunkRms_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<double>("rms");
        // Under two bytes there is no whole sample, and the result is -1.
        QTest::newRow("empty") << QByteArray() << -1.0;
        QTest::newRow("one byte") << QByteArray(1, 'x') << -1.0;
        QTest::newRow("constant 1200") << constantPcm(160, 1200) << 1200.0;
        QTest::newRow("constant -1201") << constantPcm(160, -1201) << 1201.0;
        // Three samples of 1000 give 1000; the odd last byte is not read as a sample.
        QTest::newRow("odd trailing byte ignored") << constantPcm(3, 1000) + QByteArray(1, char(0x7f)) << 1000.0;
        // -32768 gives 32768, so the square is taken in a type wider than qint16.
        QTest::newRow("full scale") << constantPcm(4, -32768) << 32768.0;
    }

    void chunkRms()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(double, rms);
        QCOMPARE(MediaBase::chunkRms(chunk), rms);
    }

    void voiceActivitySignalledOnlyOnChange_data()
    {
        QTest::addColumn<QVector<int>>("levels"); // constant sample value per chunk; -1 = a one-byte chunk
        QTest::addColumn<QVector<bool>>("expected");
        QTest::newRow("silence stays silent") << QVector<int>{0, 0, 100} << QVector<bool>{};
        // Voice needs an RMS above 1200; equal to it is silence.
        QTest::newRow("exactly 1200 is no voice") << QVector<int>{1200, 1200} << QVector<bool>{};
        QTest::newRow("1201 is voice, once") << QVector<int>{1201, 3000, 5000} << QVector<bool>{true};
        QTest::newRow("voice then silence") << QVector<int>{2000, 2000, 0, 0, 2000}
                                            << QVector<bool>{true, false, true};
        // A one-byte chunk's RMS is -1, and the voice state is left as it was.
        QTest::newRow("one-byte read keeps the state") << QVector<int>{2000, -1, 2000, -1}
                                                       << QVector<bool>{true};
    }

    void voiceActivitySignalledOnlyOnChange()
    {
        QFETCH(QVector<int>, levels);
        QFETCH(QVector<bool>, expected);
        FakeBackend b(false);
        // A roll size this large keeps this test from writing raw files.
        b.setRawFileRollBytes(1 << 30);
        QSignalSpy spy(&b, &MediaBase::audioInputStateChanged);
        for (int level : levels)
            b.feed(level < 0 ? QByteArray(1, '\x01') : constantPcm(320, qint16(level)));
        QVector<bool> got;
        for (const auto &args : spy)
            got << args.at(0).toBool();
        QCOMPARE(got, expected);
    }

    void mutedChunksAreDropped()
    {
        // Built with true, the back end starts muted: the chunk is neither emitted, checked for
        // voice, nor kept.
        FakeBackend b(true);
        QSignalSpy data(&b, &MediaBase::media_data);
        QSignalSpy voice(&b, &MediaBase::audioInputStateChanged);
        b.feed(constantPcm(320, 5000));
        QCOMPARE(data.count(), 0);
        QCOMPARE(voice.count(), 0);
        QCOMPARE(b.pendingPcmBytes(), qint64(0));
        b.setMute(false);
        b.feed(constantPcm(320, 5000));
        QCOMPARE(data.count(), 1);
        QCOMPARE(voice.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMediaBase)
#include "tst_mediabase.moc"
