/*
 * Tests a cache that cuts incoming PCM into 1280-byte chunks numbered from 1, keeps at most
 * PcmCache::MaxChunks of them and returns the bytes for a microsecond time range. Audio goes in
 * through fill(), which appends bytes that depend on their stream position, so any returned slice
 * can be compared with pattern() at the byte where it should start. The cut tests run the three
 * steps one at a time: checkArguments() rejects bad times, plan() turns times and a base byte into
 * byte and chunk ranges, and extract() copies from the chunks. Between plan() and extract(), a
 * Tamper value corrupts the plan or the cache, which reaches checks that real input cannot reach.
 * The expected numbers work out at 2 bytes per sample frame and 32 bytes per millisecond.
 */
#include "pcmcache.h"

#include <QTest>

#include <limits>

namespace {

// A byte pattern that differs between neighbouring chunks, so a cut from the wrong place shows.
char patternAt(qint64 pos)
{
    // The & 0xff keeps the value within a byte before the narrowing cast, and the pos / 1280 term
    // changes at every chunk boundary.
    return static_cast<char>((pos ^ (pos >> 8) ^ (pos >> 16) ^ (pos / 1280 * 37)) & 0xff);
}

// Builds the bytes that sit at stream positions from .. from + count, so an expected slice is just
// pattern(startByte, bytes); count must fit in an int.
QByteArray pattern(qint64 from, qint64 count)
{
    QByteArray out(static_cast<int>(count), Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i)
        out[static_cast<int>(i)] = patternAt(from + i);
    return out;
}

// Feeds the cache in capture-sized pieces (640 bytes, 20 ms), as the capture back ends do.
void fill(PcmCache &cache, qint64 bytes, int piece = 640)
{
    // Continues from the bytes the cache has already received, so repeated fill() calls keep one
    // unbroken pattern.
    qint64 pos = cache.receivedBytes();
    const qint64 end = pos + bytes;
    while (pos < end) {
        // The last piece is shorter when bytes is not a multiple of piece; with piece 333, as in
        // cutMatchesSteps, pieces never line up with the 1280-byte chunks.
        const qint64 n = qMin<qint64>(piece, end - pos);
        cache.append(pattern(pos, n));
        pos += n;
    }
}

enum Tamper {
    NoTamper,
    EmptyRange,        // plan with endByte == startByte
    HugeRequest,       // plan asking for more than a QByteArray holds
    ChunkPastCache,    // plan whose chunk range runs past the cache
    ShortChunk,        // a cached chunk that lost a byte
    WrongChunkNumber,  // a cached chunk out of sequence
    ByteCountOff,      // plan whose byte count disagrees with its range
};

} // namespace

// Lets Tamper be the type of a QTest data column.
Q_DECLARE_METATYPE(Tamper)

class TestPcmCache : public QObject
{
    Q_OBJECT
private slots:
    // A chunk appears only once 1280 bytes are in hand, and the remainder stays pending toward the
    // next chunk: 1000 bytes make none, 1300 make chunk 1 with 20 pending, and 20 + 3840 more make
    // chunks 2 to 4, again with 20 pending.
    void appendCutsWholeChunks()
    {
        PcmCache c;
        // An empty append changes nothing, not even the received count.
        c.append(QByteArray());
        QCOMPARE(c.receivedBytes(), 0);
        c.append(pattern(0, 1000));
        QCOMPARE(c.chunkCount(), 0);
        QCOMPARE(c.pendingBytes(), 1000);
        c.append(pattern(1000, 300));
        QCOMPARE(c.chunkCount(), 1);
        QCOMPARE(c.pendingBytes(), 20);
        QCOMPARE(c.chunks().first().chunkNumber, 1);
        QCOMPARE(c.chunks().first().pcm, pattern(0, 1280));
        QCOMPARE(c.nextChunkNumber(), 2);
        // A large append makes several chunks at once.
        c.append(pattern(1300, 1280 * 3));
        QCOMPARE(c.chunkCount(), 4);
        QCOMPARE(c.pendingBytes(), 20);
        QCOMPARE(c.chunks().last().chunkNumber, 4);
        QCOMPARE(c.chunks().last().pcm, pattern(3 * 1280, 1280));
    }

    // At MaxChunks chunks (10000 × 1280 bytes, 400 s at 32 bytes per ms), one more chunk drops the
    // oldest; the numbers slide from 1..10000 to 2..10001 and never restart.
    void boundedTo400Seconds()
    {
        PcmCache c;
        fill(c, qint64(PcmCache::MaxChunks) * 1280);
        QCOMPARE(c.chunkCount(), 10000);
        QCOMPARE(c.chunks().first().chunkNumber, 1);
        fill(c, 1280);
        QCOMPARE(c.chunkCount(), 10000);
        QCOMPARE(c.chunks().first().chunkNumber, 2);
        QCOMPARE(c.chunks().last().chunkNumber, 10001);
    }

    // Each row fills the cache and asks for a time range. It then gives either the success slice
    // (its start byte and count in the pattern) or the failure reason, plus labels that the
    // failure message must contain.
    void cut_data()
    {
        QTest::addColumn<qint64>("fillBytes");
        QTest::addColumn<int>("dropOldest"); // chunks taken off the front behind the cache's back
        QTest::addColumn<qint64>("offsetUs");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<quint64>("baseByte");
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<QString>("reason"); // empty: success
        QTest::addColumn<qint64>("startByte");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QStringList>("labels"); // must appear in the failure text

        // Bytes in a full cache: 12800000.
        const qint64 full = qint64(PcmCache::MaxChunks) * 1280;
        const qint64 maxI = std::numeric_limits<qint64>::max();

        // Arithmetic.
        QTest::newRow("worked example") << qint64(60000) << 0 << qint64(1234567) << qint64(400000) << quint64(0)
                                        << NoTamper << QString() << qint64(39506) << qint64(12802) << QStringList();
        // The worked example above: 1234567 µs is 19753.07 frames, floored to 19753, which is byte
        // 39506; its end at 1634567 µs is 26153.07 frames, raised to 26154, which is byte 52308,
        // so 12802 bytes. In this row, 1 µs rounds up to one whole frame of 2 bytes.
        QTest::newRow("one microsecond is one sample") << qint64(1280) << 0 << qint64(0) << qint64(1) << quint64(0)
                                                       << NoTamper << QString() << qint64(0) << qint64(2) << QStringList();
        // 40000 µs is exactly 640 frames, so no rounding occurs: the slice starts at byte 1280 and
        // is 1280 bytes long.
        QTest::newRow("whole chunk") << qint64(5000) << 0 << qint64(40000) << qint64(40000) << quint64(0) << NoTamper
                                     << QString() << qint64(1280) << qint64(1280) << QStringList();
        // The start, 62 µs, is 0.992 frames and is floored to 0; the end, 125 µs, is exactly 2
        // frames, so the slice is 4 bytes.
        QTest::newRow("floor start, ceiling end") << qint64(5000) << 0 << qint64(62) << qint64(63) << quint64(0)
                                                  << NoTamper << QString() << qint64(0) << qint64(4) << QStringList();
        // The whole cache, starting at byte 0 of chunk 1.
        QTest::newRow("400 s from a full cache") << full << 0 << qint64(0) << qint64(400000000) << quint64(0)
                                                 << NoTamper << QString() << qint64(0) << full << QStringList();
        // After chunk 1 is evicted, 40000 µs (byte 1280) is the first cached byte, so a full 400 s
        // starting there still fits.
        QTest::newRow("after eviction") << full + 1280 << 0 << qint64(40000) << qint64(400000000) << quint64(0)
                                        << NoTamper << QString() << qint64(1280) << full << QStringList();
        // baseByte shifts the time origin: offset 0 maps to cache byte 6400 when the stream
        // started 6400 bytes after the cache did.
        QTest::newRow("stream that began later") << qint64(20000) << 0 << qint64(0) << qint64(40000) << quint64(6400)
                                                 << NoTamper << QString() << qint64(6400) << qint64(1280) << QStringList();

        // The eleven failures.
        QTest::newRow("negative offset") << qint64(5000) << 0 << qint64(-1) << qint64(1000) << quint64(0) << NoTamper
                                         << "offsetUs is negative" << qint64(0) << qint64(0)
                                         << QStringList{", offsetUs: -1", ", durationUs: 1000"};
        // A zero duration is refused just as a negative one is, before any planning.
        QTest::newRow("zero duration") << qint64(5000) << 0 << qint64(0) << qint64(0) << quint64(0) << NoTamper
                                       << "durationUs is not positive" << qint64(0) << qint64(0)
                                       << QStringList{", durationUs: 0"};
        QTest::newRow("negative duration") << qint64(5000) << 0 << qint64(0) << qint64(-5) << quint64(0) << NoTamper
                                           << "durationUs is not positive" << qint64(0) << qint64(0) << QStringList();
        // One microsecond over 400 s is refused whatever the cache holds, here even a full one.
        QTest::newRow("above 400 s") << full << 0 << qint64(0) << qint64(400000001) << quint64(0) << NoTamper
                                     << "durationUs exceeds PCM cache capacity" << qint64(0) << qint64(0)
                                     << QStringList{", maxCacheDurationUs: 400000000"};
        // The offset plus the duration passes qint64's maximum by one.
        QTest::newRow("end overflows") << qint64(5000) << 0 << maxI - 10 << qint64(11) << quint64(0) << NoTamper
                                       << "time range overflow" << qint64(0) << qint64(0)
                                       << QStringList{", maxQint64: 9223372036854775807"};
        // The end lands exactly on qint64's maximum, so the time checks pass; the failure comes
        // from the range lying far past the cached bytes.
        QTest::newRow("end just fits, but not cached") << qint64(5000) << 0 << maxI - 10 << qint64(10) << quint64(0)
                                                       << NoTamper << "requested audio has not been fully cached"
                                                       << qint64(0) << qint64(0) << QStringList();
        // 1000 bytes are less than one chunk, so nothing is cached yet. The message still shows
        // the planned range: 1000 µs is 16 frames, so bytes 0 to 32.
        QTest::newRow("cache empty, bytes pending") << qint64(1000) << 0 << qint64(0) << qint64(1000) << quint64(0)
                                                    << NoTamper << "PCM chunk cache is empty" << qint64(0) << qint64(0)
                                                    << QStringList{", pendingBytes: 1000", ", nextChunkNumber: 1",
                                                                   ", requestedByteRange:[ 0 , 32 )"};
        // Reachable only by tampering: the plan is forced to an empty byte range after planning.
        QTest::newRow("empty byte range") << qint64(5000) << 0 << qint64(0) << qint64(1000) << quint64(0) << EmptyRange
                                          << "calculated PCM byte range is empty" << qint64(0) << qint64(0)
                                          << QStringList{", startSampleFrame:", ", endSampleFrame:"};
        // Chunk 1 is gone, so byte 0 is evicted; the message lists the cached byte and chunk
        // ranges and the chunk count.
        QTest::newRow("evicted") << full + 1280 << 0 << qint64(0) << qint64(1000) << quint64(0) << NoTamper
                                 << "requested audio has been evicted" << qint64(0) << qint64(0)
                                 << QStringList{", cachedByteRange:[ 1280 , 12801280 )",
                                                ", cachedChunkRange:[ 2 , 10001 ]", ", cachedChunkCount: 10000"};
        // One chunk (1280 bytes) plus 20 pending; 40001 µs ends at 641 frames, byte 1282, two
        // bytes past the last whole chunk.
        QTest::newRow("end still pending") << qint64(1300) << 0 << qint64(0) << qint64(40001) << quint64(0) << NoTamper
                                           << "requested audio has not been fully cached" << qint64(0) << qint64(0)
                                           << QStringList{", pendingBytes: 20"};
        // 10 chunks with the oldest 4 removed leaves bytes 5120 to 12800 cached. 500000 µs needs
        // bytes 0 to 16000, so both checks fail and their reasons are joined with "; ".
        QTest::newRow("evicted and not fully cached") << qint64(12800) << 4 << qint64(0) << qint64(500000) << quint64(0)
                                                      << NoTamper
                                                      << "requested audio has been evicted; requested audio has not been fully cached"
                                                      << qint64(0) << qint64(0) << QStringList();
        // 1 << 31 bytes is one more than QByteArray's int limit.
        QTest::newRow("too large for QByteArray") << qint64(5000) << 0 << qint64(0) << qint64(1000) << quint64(0)
                                                  << HugeRequest << "requested PCM data is too large for QByteArray"
                                                  << qint64(0) << qint64(0)
                                                  << QStringList{", maxQByteArrayBytes: 2147483647"};
        // 5000 bytes make chunks 1 to 3, so a last chunk of 4 points at queue index 3, one past
        // the end.
        QTest::newRow("chunk index outside cache") << qint64(5000) << 0 << qint64(0) << qint64(1000) << quint64(0)
                                                   << ChunkPastCache << "calculated chunk index is outside cache"
                                                   << qint64(0) << qint64(0) << QStringList{", queueIndex: 3"};
        // 100000 µs is 3200 bytes, which spans chunks 1 to 3, so the second chunk with its byte
        // chopped off is read.
        QTest::newRow("short chunk") << qint64(5000) << 0 << qint64(0) << qint64(100000) << quint64(0) << ShortChunk
                                     << "cached PCM chunk is invalid" << qint64(0) << qint64(0)
                                     << QStringList{", actualChunkBytes: 1279", ", expectedChunkBytes: 1280"};
        // The second cached chunk is read next in sequence, so a chunk number of 7 there breaks
        // the expected numbering.
        QTest::newRow("chunk out of sequence") << qint64(5000) << 0 << qint64(0) << qint64(100000) << quint64(0)
                                               << WrongChunkNumber << "cached PCM chunk is invalid" << qint64(0)
                                               << qint64(0)
                                               << QStringList{", expectedChunkNumber: 2", ", actualChunkNumber: 7"};
        // 1000 µs is 32 bytes; lowering the plan's count by 2 makes the copied total disagree with
        // it.
        QTest::newRow("byte count mismatch") << qint64(5000) << 0 << qint64(0) << qint64(1000) << quint64(0)
                                             << ByteCountOff << "extracted PCM byte count mismatch" << qint64(0)
                                             << qint64(0) << QStringList{", expectedBytes: 30", ", actualBytes: 32"};
    }

    // checkArguments() writes its failure into r and returns false; in that case plan() and
    // extract() are skipped and r is checked as it stands.
    void cut()
    {
        QFETCH(qint64, fillBytes);
        QFETCH(int, dropOldest);
        QFETCH(qint64, offsetUs);
        QFETCH(qint64, durationUs);
        QFETCH(quint64, baseByte);
        QFETCH(Tamper, tamper);
        QFETCH(QString, reason);
        QFETCH(qint64, startByte);
        QFETCH(qint64, bytes);
        QFETCH(QStringList, labels);

        PcmCache c;
        fill(c, fillBytes);
        // Removes chunks directly through chunksForTest(), leaving the cache's counters as they
        // were, so the cached range no longer starts where the counters say.
        for (int i = 0; i < dropOldest; ++i)
            c.chunksForTest().removeFirst();

        PcmCache::Result r;
        if (PcmCache::checkArguments(offsetUs, durationUs, r)) {
            PcmCache::Plan p = PcmCache::plan(offsetUs, durationUs, baseByte);
            switch (tamper) {
            case EmptyRange: p.endByte = p.startByte; break;
            case HugeRequest: p.requestedBytes = quint64(1) << 31; break;
            // Points the plan one chunk past the newest cached chunk.
            case ChunkPastCache: p.lastChunk = c.chunks().last().chunkNumber + 1; break;
            case ShortChunk: c.chunksForTest()[1].pcm.chop(1); break;
            case WrongChunkNumber: c.chunksForTest()[1].chunkNumber = 7; break;
            case ByteCountOff: p.requestedBytes -= 2; break;
            case NoTamper: break;
            }
            // extract() works only from the plan and the cache, so any tampering above is seen
            // here.
            r = c.extract(p);
        }

        // On success the slice must equal the pattern at startByte and carry no message. On
        // failure no audio comes back, and the message opens with the fixed prefix followed by the
        // reason.
        if (reason.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(qint64(r.pcm.size()), bytes);
            QVERIFY(r.pcm == pattern(startByte, bytes));
            QVERIFY(r.message.isEmpty());
        } else {
            QCOMPARE(r.reason, reason);
            QVERIFY(r.pcm.isEmpty());
            QVERIFY2(r.message.startsWith(", getPcmAudioByTimeRange failed: " + reason), qPrintable(r.message));
            for (const QString &l : labels)
                QVERIFY2(r.message.contains(l), qPrintable(r.message + " lacks " + l));
        }
    }

    // The one-call path gives the same answers as the three steps.
    void cutMatchesSteps()
    {
        PcmCache c;
        fill(c, 100000, 333);
        // With 333-byte appends, 100000 bytes give 78 whole chunks (99840 bytes), which cover
        // 234567..634567 µs, bytes 7506 to 20308.
        const PcmCache::Result r = c.cut(1234567 - 1000000, 400000);
        QVERIFY(r.ok());
        // plan() called without a base byte gives the positions that cut() is expected to use.
        const PcmCache::Plan p = PcmCache::plan(234567, 400000);
        QCOMPARE(qint64(r.pcm.size()), qint64(p.requestedBytes));
        QVERIFY(r.pcm == pattern(qint64(p.startByte), r.pcm.size()));
        // cut() refuses bad arguments with the same reason text as checkArguments().
        QCOMPARE(c.cut(-1, 5).reason, QString("offsetUs is negative"));
    }
};

// No QCoreApplication is created; the cache needs no event loop.
QTEST_APPLESS_MAIN(TestPcmCache)
#include "tst_pcmcache.moc"
