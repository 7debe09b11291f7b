#pragma once

#include "pcmchunk.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The speech driver's cache of the most recent captured audio, in numbered 40 ms chunks, counted from the
// first byte the driver received. Not thread-safe: the driver holds its one mutex around every call.
//
// Cutting is split in three steps so that the driver can check the arguments without the lock, and so that
// tests can reach every failure, including the ones that a consistent cache never produces:
//   checkArguments() -> plan() -> extract().
class PcmCache
{
public:
    static constexpr int ChunkBytes = 1280;                 // 640 samples, 40 ms
    static constexpr int MaxChunks = 10000;                 // 400 s
    static constexpr qint64 MaxDurationUs = 400000000;      // the cache's capacity
    static constexpr quint64 MaxResultBytes = 2147483647;   // the largest QByteArray
    static constexpr int BytesPerSecond = 32000;

    // The byte arithmetic of one cut. baseByte moves the whole range: a stream that began later than the
    // driver's first byte counts its offsets from there.
    struct Plan
    {
        qint64 offsetUs = 0;
        qint64 durationUs = 0;
        quint64 endUs = 0;
        quint64 startSampleFrame = 0;
        quint64 endSampleFrame = 0;
        quint64 startByte = 0;
        quint64 endByte = 0;
        qint64 firstChunk = 0;
        qint64 lastChunk = 0;
        quint64 requestedBytes = 0;
    };

    struct Result
    {
        QByteArray pcm;
        QString reason;  // empty on success, else the failure's cause ("PCM chunk cache is empty", ...)
        QString message; // the whole log text after the object prefix
        bool ok() const { return reason.isEmpty(); }
    };

    // Appends received bytes; completes as many chunks as it can and drops the oldest beyond MaxChunks.
    void append(const QByteArray &data);

    // Bytes received so far (complete chunks and pending ones): the cache position of the next byte.
    qint64 receivedBytes() const;
    int pendingBytes() const { return m_pending.size(); }
    qint64 nextChunkNumber() const { return m_nextChunkNo; }
    int chunkCount() const { return m_chunks.size(); }
    const QList<PcmChunk> &chunks() const { return m_chunks; }

    // Step 1: argument checks (no cache access). Fills result.reason/message on failure.
    static bool checkArguments(qint64 offsetUs, qint64 durationUs, Result &result);
    // Step 2: pure arithmetic, only for arguments that passed the checks.
    static Plan plan(qint64 offsetUs, qint64 durationUs, quint64 baseByte = 0);
    // Step 3: copies the planned bytes out of the cache, checking every chunk it uses.
    Result extract(const Plan &plan) const;
    // All three steps.
    Result cut(qint64 offsetUs, qint64 durationUs, quint64 baseByte = 0) const;

    // Tests only: lets a table put the cache into states a running driver never reaches.
    QList<PcmChunk> &chunksForTest() { return m_chunks; }

private:
    QList<PcmChunk> m_chunks;  // oldest first, consecutive numbers
    QByteArray m_pending;      // < ChunkBytes after every append
    qint64 m_nextChunkNo = 1;  // never reset
};
