/*
 * Keeps received 16 kHz 16-bit PCM in 1280-byte chunks numbered from 1 and cuts microsecond ranges
 * back out of them. append() buffers bytes in m_pending until whole chunks form and evicts the
 * oldest chunk beyond MaxChunks. A cut turns microseconds into sample frames, then byte positions,
 * then chunk numbers, and copies each chunk's overlap with the range. Every failure goes through
 * Failure, which empties the PCM, sets the reason and builds the log text, so callers test ok()
 * rather than catch exceptions.
 */
#include "pcmcache.h"

#include <QDebug>

#include <limits>

namespace {

constexpr quint64 UsPerSecond = 1000000;
constexpr quint64 SampleRate = 16000;
constexpr qint64 MaxQint64 = std::numeric_limits<qint64>::max();

// Writes a failure into the result; the text follows the driver's "obj=" prefix in the log.
struct Failure
{
    // The QDebug writes into r.message, so a caller can chain extra fields onto .dbg of the
    // temporary; those fields are part of the message once the temporary is destroyed at the end
    // of the statement.
    explicit Failure(PcmCache::Result &r, const QString &reason)
        : result(r)
        , dbg(&r.message)
    {
        result.pcm.clear();
        result.reason = reason;
        dbg.noquote() << ", getPcmAudioByTimeRange failed:" << reason;
    }
    PcmCache::Result &result;
    QDebug dbg;
};

} // namespace

void PcmCache::append(const QByteArray &data)
{
    // Empty input would add nothing, so it returns before touching the buffer.
    if (data.isEmpty())
        return;
    m_pending.append(data);
    if (m_pending.size() < ChunkBytes)
        return;
    int pos = 0;
    // Example: 1000 pending bytes plus 3000 new ones make 4000; chunks are cut at 0, 1280 and
    // 2560, pos ends at 3840 and 160 bytes stay pending.
    while (m_pending.size() - pos >= ChunkBytes) {
        PcmChunk chunk;
        chunk.chunkNumber = m_nextChunkNo++;
        chunk.pcm = m_pending.mid(pos, ChunkBytes);
        pos += ChunkBytes;
        m_chunks.append(std::move(chunk));
        // Dropping from the front keeps at most MaxChunks chunks, so the first cached chunk number
        // rises while the numbering stays consecutive.
        if (m_chunks.size() > MaxChunks)
            m_chunks.removeFirst();
    }
    // The consumed bytes are removed in one step after the loop instead of once per chunk.
    m_pending.remove(0, pos);
}

qint64 PcmCache::receivedBytes() const
{
    // Every chunk ever completed, evicted ones included, counts: with m_nextChunkNo 4 and 160
    // bytes pending this gives 3 * 1280 + 160 = 4000.
    return (m_nextChunkNo - 1) * ChunkBytes + m_pending.size();
}

bool PcmCache::checkArguments(qint64 offsetUs, qint64 durationUs, Result &result)
{
    if (offsetUs < 0) {
        Failure(result, "offsetUs is negative").dbg << ", offsetUs:" << offsetUs << ", durationUs:" << durationUs;
        return false;
    }
    if (durationUs <= 0) {
        Failure(result, "durationUs is not positive").dbg << ", offsetUs:" << offsetUs << ", durationUs:" << durationUs;
        return false;
    }
    if (durationUs > MaxDurationUs) {
        Failure(result, "durationUs exceeds PCM cache capacity").dbg
            << ", offsetUs:" << offsetUs << ", durationUs:" << durationUs << ", maxCacheDurationUs:" << MaxDurationUs;
        return false;
    }
    // Runs after duration is known to be positive, and guarantees that offset + duration fits in
    // qint64, which plan() needs for endUs.
    if (offsetUs > MaxQint64 - durationUs) {
        Failure(result, "time range overflow").dbg
            << ", offsetUs:" << offsetUs << ", durationUs:" << durationUs << ", maxQint64:" << MaxQint64;
        return false;
    }
    return true;
}

PcmCache::Plan PcmCache::plan(qint64 offsetUs, qint64 durationUs, quint64 baseByte)
{
    Plan p;
    p.offsetUs = offsetUs;
    p.durationUs = durationUs;
    const quint64 start = static_cast<quint64>(offsetUs);
    p.endUs = start + static_cast<quint64>(durationUs);
    // Whole seconds apart from the remainder keep the products inside 64 bits.
    p.startSampleFrame = (start % UsPerSecond) * SampleRate / UsPerSecond + (start / UsPerSecond) * SampleRate;
    p.endSampleFrame = ((p.endUs % UsPerSecond) * SampleRate + (UsPerSecond - 1)) / UsPerSecond
                       + (p.endUs / UsPerSecond) * SampleRate;
    p.startByte = baseByte + 2 * p.startSampleFrame;
    p.endByte = baseByte + 2 * p.endSampleFrame;
    p.firstChunk = static_cast<qint64>(p.startByte / ChunkBytes + 1);
    // The endByte check avoids the unsigned wrap of endByte - 1 when the range ends at byte 0.
    p.lastChunk = p.endByte > 0 ? static_cast<qint64>((p.endByte - 1) / ChunkBytes + 1) : 0;
    // A reversed or empty range gives 0 bytes, which extract() rejects before copying anything.
    p.requestedBytes = p.endByte > p.startByte ? p.endByte - p.startByte : 0;
    return p;
}

PcmCache::Result PcmCache::extract(const Plan &p) const
{
    Result r;
    if (m_chunks.isEmpty()) {
        Failure(r, "PCM chunk cache is empty").dbg
            << ", offsetUs:" << p.offsetUs << ", durationUs:" << p.durationUs << ", endUs:" << p.endUs
            << ", requestedByteRange:[" << p.startByte << "," << p.endByte << ")"
            << ", pendingBytes:" << m_pending.size() << ", nextChunkNumber:" << m_nextChunkNo;
        return r;
    }
    if (p.endByte <= p.startByte) {
        Failure(r, "calculated PCM byte range is empty").dbg
            << ", offsetUs:" << p.offsetUs << ", durationUs:" << p.durationUs << ", endUs:" << p.endUs
            << ", startSampleFrame:" << p.startSampleFrame << ", endSampleFrame:" << p.endSampleFrame
            << ", requestedByteRange:[" << p.startByte << "," << p.endByte << ")";
        return r;
    }

    const qint64 firstNo = m_chunks.first().chunkNumber;
    const qint64 lastNo = m_chunks.last().chunkNumber;
    // Chunk n covers bytes [(n - 1) * 1280, n * 1280), so the cache holds everything from the
    // first chunk's start to the last chunk's end.
    const quint64 cachedStartByte = static_cast<quint64>(firstNo - 1) * ChunkBytes;
    const quint64 cachedEndByte = static_cast<quint64>(lastNo) * ChunkBytes;
    QStringList outside;
    // Both conditions can hold at once; the reasons are then joined with "; ".
    if (p.startByte < cachedStartByte)
        outside << "requested audio has been evicted";
    if (p.endByte > cachedEndByte)
        outside << "requested audio has not been fully cached";
    if (!outside.isEmpty()) {
        Failure(r, outside.join("; ")).dbg
            << ", offsetUs:" << p.offsetUs << ", durationUs:" << p.durationUs << ", endUs:" << p.endUs
            << ", requestedByteRange:[" << p.startByte << "," << p.endByte << ")"
            << ", cachedByteRange:[" << cachedStartByte << "," << cachedEndByte << ")"
            << ", cachedChunkRange:[" << firstNo << "," << lastNo << "]"
            << ", cachedChunkCount:" << m_chunks.size() << ", pendingBytes:" << m_pending.size();
        return r;
    }

    // This check keeps the later int casts for reserve() and append() from overflowing.
    if (p.requestedBytes > MaxResultBytes) {
        Failure(r, "requested PCM data is too large for QByteArray").dbg
            << ", offsetUs:" << p.offsetUs << ", durationUs:" << p.durationUs
            << ", requestedBytes:" << p.requestedBytes << ", maxQByteArrayBytes:" << MaxResultBytes
            << ", requestedChunkRange:[" << p.firstChunk << "," << p.lastChunk << "]";
        return r;
    }

    QByteArray out;
    out.reserve(static_cast<int>(p.requestedBytes));
    for (qint64 n = p.firstChunk; n <= p.lastChunk; ++n) {
        const qint64 index = n - firstNo;
        // The index assumes consecutive chunk numbers starting at firstNo; states built through
        // chunksForTest() that break this are caught here or by the number check below.
        if (index < 0 || index >= m_chunks.size()) {
            Failure(r, "calculated chunk index is outside cache").dbg
                << ", offsetUs:" << p.offsetUs << ", durationUs:" << p.durationUs << ", chunkNumber:" << n
                << ", queueIndex:" << index << ", cachedChunkRange:[" << firstNo << "," << lastNo << "]"
                << ", cachedChunkCount:" << m_chunks.size()
                << ", requestedChunkRange:[" << p.firstChunk << "," << p.lastChunk << "]";
            return r;
        }
        const PcmChunk &chunk = m_chunks.at(static_cast<int>(index));
        if (chunk.chunkNumber != n || chunk.pcm.size() != ChunkBytes) {
            Failure(r, "cached PCM chunk is invalid").dbg
                << ", offsetUs:" << p.offsetUs << ", durationUs:" << p.durationUs
                << ", expectedChunkNumber:" << n << ", actualChunkNumber:" << chunk.chunkNumber
                << ", queueIndex:" << index << ", expectedChunkBytes:" << ChunkBytes
                << ", actualChunkBytes:" << chunk.pcm.size()
                << ", requestedChunkRange:[" << p.firstChunk << "," << p.lastChunk << "]";
            return r;
        }
        const quint64 chunkStart = static_cast<quint64>(n - 1) * ChunkBytes;
        // The first and last chunks are usually only partly inside the range, so each copy is
        // clipped to the overlap of the chunk and the requested bytes.
        const quint64 from = qMax(p.startByte, chunkStart);
        const quint64 to = qMin(p.endByte, chunkStart + ChunkBytes);
        if (to > from)
            out.append(chunk.pcm.constData() + (from - chunkStart), static_cast<int>(to - from));
    }

    // Any shortfall, for example from a skipped empty overlap, fails the whole cut instead of
    // returning shorter audio.
    if (static_cast<quint64>(out.size()) != p.requestedBytes) {
        Failure(r, "extracted PCM byte count mismatch").dbg
            << ", offsetUs:" << p.offsetUs << ", durationUs:" << p.durationUs
            << ", requestedByteRange:[" << p.startByte << "," << p.endByte << ")"
            << ", expectedBytes:" << p.requestedBytes << ", actualBytes:" << out.size()
            << ", requestedChunkRange:[" << p.firstChunk << "," << p.lastChunk << "]";
        return r;
    }
    r.pcm = out;
    return r;
}

PcmCache::Result PcmCache::cut(qint64 offsetUs, qint64 durationUs, quint64 baseByte) const
{
    Result r;
    // The plan is only built for arguments that passed, because its arithmetic assumes a
    // non-negative offset, a positive duration and no overflow.
    if (!checkArguments(offsetUs, durationUs, r))
        return r;
    return extract(plan(offsetUs, durationUs, baseByte));
}
