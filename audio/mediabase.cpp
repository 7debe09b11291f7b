#include "mediabase.h"

#include "common.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#define MB_LOG(level) q##level().noquote().nospace() << "obj=" << static_cast<QObject *>(this)

namespace {
// Pieces in which raw files are copied into the WAV: keeps memory flat however long the class was.
constexpr qint64 kCopyPieceBytes = 1 << 20;
// While raw files cannot be written, at most this many rolls of PCM wait in memory; beyond that the
// oldest audio is given up so that a broken disk cannot exhaust memory during a long class.
constexpr int kMaxPendingRolls = 8;
// Room past the roll size for the chunk that crosses it.
constexpr qint64 kRollSlackBytes = 64 * 1024;
} // namespace

MediaBase::MediaBase(bool mute)
{
    m_logTimer = new QTimer(this);
    connect(m_logTimer, &QTimer::timeout, this, &MediaBase::slot_printLog);
    m_bLogPcm0 = true;
    m_bLogPcm1 = true;
    m_bLogReadyRead = true;
    m_logTimer->start(1000);
    m_bStarted = false;
    if (!Common::ensureDirExists(recordingsFolder()))
        MB_LOG(Warning) << ", create wav dir failed.";
    m_bMuted = mute;
    MB_LOG(Info) << ", MediaBase::MediaBase, m_bMuted:" << m_bMuted;
}

MediaBase::~MediaBase()
{
    waitForRawWrite();
}

QString MediaBase::recordingsFolder()
{
    QString base = Common::getAppDataPath();
    while (base.endsWith('/'))
        base.chop(1);
    return base + "/mediarecorder";
}

QString MediaBase::defaultWavPath() const
{
    return wavPathFor(m_groupId);
}

QString MediaBase::wavPathFor(const QString &groupId)
{
    return recordingsFolder() + "/" + safeFileStem(groupId) + ".wav";
}

QString MediaBase::safeFileStem(const QString &id)
{
    constexpr int kMaxStem = 120;
    QString out;
    out.reserve(qMin(id.size(), kMaxStem));
    for (const QChar c : id) {
        if (out.size() == kMaxStem)
            break;
        const ushort u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                             u == '.' || u == '_' || u == '-';
        QChar kept = allowed ? c : QChar('_');
        if (kept == '.' && (out.isEmpty() || out.endsWith('.')))
            kept = '_';
        out.append(kept);
    }
    // ".wav" follows: a last dot would make "..".
    if (out.endsWith('.'))
        out[out.size() - 1] = '_';
    return out;
}

bool MediaBase::isStarted()
{
    return m_bStarted;
}

void MediaBase::setGroupId(QString groupId)
{
    m_groupId = groupId;
}

void MediaBase::setToken(QString token)
{
    m_token = token;
}

QVector<QString> MediaBase::getRawFiles()
{
    waitForRawWrite();
    return m_rawFiles;
}

void MediaBase::setRawFiles(QVector<QString> files)
{
    waitForRawWrite();
    // The files of an earlier back end of the same class come first: they were recorded earlier.
    files += m_rawFiles;
    m_rawFiles = files;
}

WavHeader MediaBase::buildWavHeader()
{
    WavHeader h{};
    std::memcpy(h.chunkId, "RIFF", 4);
    h.chunkSize = 0;
    std::memcpy(h.format, "WAVE", 4);
    std::memcpy(h.subChunk1Id, "fmt ", 4);
    h.subChunk1Size = 16;
    h.audioFormat = 1;
    h.numChannels = 1;
    h.sampleRate = 16000;
    h.byteRate = 32000;
    h.blockAlign = 2;
    h.bitsPerSample = 16;
    std::memcpy(h.subChunk2Id, "data", 4);
    h.subChunk2Size = 0;
    return h;
}

void MediaBase::slot_printLog()
{
    m_bLogPcm0 = true;
    m_bLogPcm1 = true;
    m_bLogReadyRead = true;
}

void MediaBase::setRawFileRollBytes(qint64 bytes)
{
    waitForRawWrite();
    m_rollBytes = bytes > 0 ? bytes : kRawFileRollBytes;
    m_nextRollAt = m_rollBytes;
}

qint64 MediaBase::rawFileRollBytes() const
{
    return m_rollBytes;
}

qint64 MediaBase::pendingPcmBytes()
{
    waitForRawWrite();
    return m_pcmData.size();
}

bool MediaBase::isMuted() const
{
    return m_bMuted;
}

bool MediaBase::hasAudioInput() const
{
    return m_hasAudioInput;
}

double MediaBase::chunkRms(const QByteArray &chunk)
{
    const int n = chunk.size() / 2;
    if (n <= 0)
        return -1.0;
    const auto *p = reinterpret_cast<const unsigned char *>(chunk.constData());
    qint64 sum = 0;
    for (int i = 0; i < n; ++i) {
        const qint16 s = static_cast<qint16>(p[2 * i] | (p[2 * i + 1] << 8));
        sum += static_cast<qint64>(s) * s;
    }
    return std::sqrt(static_cast<double>(sum / n));
}

void MediaBase::testVoiceActivity(const QByteArray &chunk, bool debugLevel)
{
    const double rms = chunkRms(chunk);
    if (rms < 0)
        return; // no whole sample: nothing to judge
    const bool voice = rms > kVoiceRmsThreshold;
    if (voice == m_hasAudioInput)
        return;
    m_hasAudioInput = voice;
    if (debugLevel)
        MB_LOG(Debug) << ", audioInputStateChanged, energy:" << rms << ", m_hasAudioInput:" << m_hasAudioInput;
    else
        MB_LOG(Info) << ", audioInputStateChanged, energy:" << rms << ", m_hasAudioInput:" << m_hasAudioInput;
    emit audioInputStateChanged(m_hasAudioInput);
}

void MediaBase::recordChunk(const QByteArray &chunk)
{
    // A roll's room at once: growing a buffer of megabytes chunk by chunk copies it again and again on the
    // GUI thread. Reserving does not touch the memory; the pages come as the audio does.
    if (m_pcmData.isEmpty() && m_pcmData.capacity() < m_rollBytes + kRollSlackBytes)
        m_pcmData.reserve(static_cast<int>(std::min<qint64>(m_rollBytes + kRollSlackBytes, INT_MAX / 2)));
    m_pcmData.append(chunk);
    if (m_rawWrite && m_rawWrite->done)
        finishRawWrite(m_rawWrite, false);
    if (m_pcmData.size() <= m_nextRollAt)
        return;
    // One roll at a time. The previous one is long written when the next is due (a roll is minutes of
    // audio); only a disk slower than the capture itself makes the GUI thread wait here.
    if (m_rawWrite) {
        finishRawWrite(m_rawWrite, true);
        if (m_pcmData.size() <= m_nextRollAt)
            return; // it failed: its PCM is back and the next attempt is further on
    }
    startRawWrite();
}

void MediaBase::keepAfterFailedRoll()
{
    // Keep the audio and try again after another roll's worth; give up the oldest only past the cap.
    m_nextRollAt = m_pcmData.size() + m_rollBytes;
    const qint64 cap = m_rollBytes * kMaxPendingRolls;
    if (m_pcmData.size() > cap) {
        qint64 excess = m_pcmData.size() - cap;
        excess -= excess % 2;
        MB_LOG(Critical) << ", raw recording cannot be written, dropping the oldest " << excess
                         << " bytes of PCM, kept:" << (m_pcmData.size() - excess);
        m_pcmData.remove(0, static_cast<int>(excess));
        m_nextRollAt = m_pcmData.size() + m_rollBytes;
    }
}

QString MediaBase::rawFileStem() const
{
    return recordingsFolder() + "/" + safeFileStem(m_groupId) + "_" +
           QDateTime::currentDateTime().toString("yyyy_MM_dd_hh_mm_ss");
}

QString MediaBase::uniqueRawFilePath() const
{
    const QString stem = rawFileStem();
    QString path = stem + ".raw";
    for (int n = 2; QFileInfo::exists(path) || m_rawFiles.contains(path); ++n)
        path = stem + "_" + QString::number(n) + ".raw";
    return path;
}

std::shared_ptr<MediaBase::RawWrite> MediaBase::newRawWrite(QString path)
{
    auto w = std::make_shared<RawWrite>();
    w->path = std::move(path);
    w->folder = recordingsFolder();
    w->stem = rawFileStem();
    w->taken = m_rawFiles;
    return w;
}

namespace {
MediaBase::RawWriteHook &rawWriteHook()
{
    static MediaBase::RawWriteHook hook;
    return hook;
}
} // namespace

void MediaBase::setRawWriteHook(RawWriteHook hook)
{
    rawWriteHook() = std::move(hook);
}

void MediaBase::writeRawFile(RawWrite &w)
{
    if (const RawWriteHook &hook = rawWriteHook())
        hook();
    const bool chosenName = w.path.isEmpty();
    if (chosenName && !Common::ensureDirExists(w.folder)) {
        w.failure = "cannot make folder:" + w.folder;
        return;
    }
    QFile file;
    // NewOnly: an existing recording is never truncated. A name taken between the check and the open
    // (another copy of the program, say) just moves on to the next free name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (chosenName) {
            w.path = w.stem + ".raw";
            for (int n = 2; QFileInfo::exists(w.path) || w.taken.contains(w.path); ++n)
                w.path = w.stem + "_" + QString::number(n) + ".raw";
        }
        file.setFileName(w.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (!chosenName || !QFileInfo::exists(w.path))
            break;
    }
    if (!file.isOpen()) {
        w.failure = "cannot open:" + w.path + ", error:" + file.errorString();
        return;
    }
    qint64 done = 0;
    while (done < w.pcm.size()) {
        const qint64 n = file.write(w.pcm.constData() + done, w.pcm.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    const bool ok = done == w.pcm.size() && file.error() == QFileDevice::NoError;
    const QString error = file.errorString();
    file.close();
    if (!ok) {
        // A partial raw file would be joined into the WAV as if it were whole: take it away.
        QFile::remove(w.path);
        w.failure = QString("write error:%1, written:%2 of %3, rawFileName:%4")
                        .arg(error)
                        .arg(done)
                        .arg(w.pcm.size())
                        .arg(w.path);
        return;
    }
    w.ok = true;
    if (w.keepBuffer)
        w.pcm.resize(0); // written: the buffer (its room reserved) comes back for the roll after next
    else
        w.pcm = QByteArray();
}

void MediaBase::startRawWrite()
{
    if (m_rawWriter.joinable())
        m_rawWriter.join(); // the previous writer ended when its result was applied
    std::shared_ptr<RawWrite> w = newRawWrite(QString());
    w->keepBuffer = true;
    // The roll leaves the GUI thread without a copy, and capture goes on in the buffer the last roll
    // handed back: its pages are in place, so neither this thread nor the writer maps or unmaps megabytes
    // (which would stall capture on the address space's lock).
    w->pcm.swap(m_pcmData);
    m_pcmData.swap(m_spare);
    m_nextRollAt = m_rollBytes;
    m_rawWrite = w;
    m_rawWriter = std::thread([this, w] {
        writeRawFile(*w);
        w->done = true;
        // The object outlives this thread (its destructor waits for it); the call is dropped if the object
        // goes before the event loop delivers it.
        QMetaObject::invokeMethod(this, [this, w] { finishRawWrite(w, false); }, Qt::QueuedConnection);
    });
}

void MediaBase::finishRawWrite(std::shared_ptr<RawWrite> w, bool wait)
{
    if (!w || m_rawWrite != w)
        return; // applied already
    if (!w->done) {
        if (!wait)
            return;
        m_rawWriter.join(); // it ends right after its result is in
    }
    // A writer that is done may still be on its way out: it is joined at the next roll or wait, never here
    // on the capture path, where a thread the scheduler has not run yet would hold the GUI thread.
    m_rawWrite.reset();
    if (w->ok) {
        if (m_spare.capacity() == 0)
            m_spare.swap(w->pcm);
        m_rawFiles.append(w->path);
        MB_LOG(Info) << ", CreateRawFile, fileCount:" << m_rawFiles.size() << ", rawFileName:" << w->path;
    } else {
        const qint64 later = m_pcmData.size();
        // The failed roll goes back in front of what was captured while it was being written.
        w->pcm.append(m_pcmData);
        m_pcmData.swap(w->pcm);
        MB_LOG(Warning) << ", CreateRawFile failed, " << w->failure << ", pending bytes:" << m_pcmData.size()
                        << " (" << later << " captured meanwhile)";
        keepAfterFailedRoll();
    }
}

void MediaBase::waitForRawWrite()
{
    if (m_rawWrite)
        finishRawWrite(m_rawWrite, true);
    if (m_rawWriter.joinable())
        m_rawWriter.join();
}

bool MediaBase::CreateRawFile(QString path)
{
    waitForRawWrite();
    std::shared_ptr<RawWrite> w = newRawWrite(path);
    w->pcm = m_pcmData; // shared, not copied: the pending PCM stays until the owner clears it
    writeRawFile(*w);
    if (!w->ok) {
        MB_LOG(Warning) << ", CreateRawFile failed, " << w->failure << ", pending bytes:" << m_pcmData.size();
        return false;
    }
    m_rawFiles.append(w->path);
    MB_LOG(Info) << ", CreateRawFile, fileCount:" << m_rawFiles.size() << ", rawFileName:" << w->path;
    return true;
}

void MediaBase::saveLastWavFile()
{
    waitForRawWrite();
    MB_LOG(Info) << ", saveLastWavFile, m_pcmData.size():" << m_pcmData.size();
    if (m_pcmData.isEmpty())
        return;
    if (CreateRawFile(QString())) {
        m_pcmData.clear();
        m_nextRollAt = m_rollBytes;
    }
}

bool MediaBase::appendFileTo(const QString &rawPath, QFile &wav, qint64 &written, bool &opened)
{
    QFile raw(rawPath);
    opened = raw.open(QIODevice::ReadOnly);
    if (!opened) {
        MB_LOG(Warning) << ", FinishAndRawToWav, skipped unreadable raw file:" << rawPath
                        << ", error:" << raw.errorString();
        return true; // skipped, not fatal: it stays on disk
    }
    QByteArray piece;
    for (;;) {
        piece = raw.read(kCopyPieceBytes);
        if (piece.isEmpty())
            break;
        if (wav.write(piece) != piece.size()) {
            MB_LOG(Warning) << ", FinishAndRawToWav, write failed:" << wav.errorString() << ", after bytes:"
                            << written;
            return false;
        }
        written += piece.size();
    }
    if (raw.error() != QFileDevice::NoError) {
        MB_LOG(Warning) << ", FinishAndRawToWav, read failed:" << rawPath << ", error:" << raw.errorString();
        return false;
    }
    return true;
}

bool MediaBase::FinishAndRawToWav(QString path)
{
    QElapsedTimer timer;
    timer.start();
    waitForRawWrite();
    const int fileCount = m_rawFiles.size();

    // The pending PCM becomes the last raw file, so it is safe on disk before the WAV is attempted.
    if (CreateRawFile(QString())) {
        m_pcmData.clear();
        m_nextRollAt = m_rollBytes;
    }

    if (path.isEmpty()) {
        if (!Common::ensureDirExists(recordingsFolder())) {
            MB_LOG(Warning) << ", FinishAndRawToWav failed, cannot make folder:" << recordingsFolder();
            return false;
        }
        path = defaultWavPath();
    }

    // Written beside the target and renamed at the end: a WAV of the same name survives a failure, and a
    // half-written WAV never takes its place.
    const QString partPath = path + ".part";
    QFile wav(partPath);
    if (!wav.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        MB_LOG(Warning) << ", FinishAndRawToWav failed, cannot open:" << partPath << ", error:"
                        << wav.errorString() << ", raw files kept:" << m_rawFiles.size();
        return false;
    }

    auto fail = [&](const QString &what) {
        MB_LOG(Warning) << ", FinishAndRawToWav failed, " << what << ", path:" << path
                        << ", raw files kept:" << m_rawFiles.size();
        wav.close();
        QFile::remove(partPath);
        return false;
    };

    WavHeader header = buildWavHeader();
    if (wav.write(reinterpret_cast<const char *>(&header), sizeof header) != qint64(sizeof header))
        return fail("header write error:" + wav.errorString());

    qint64 written = 0;
    QVector<QString> consumed;
    for (const QString &raw : qAsConst(m_rawFiles)) {
        bool opened = false;
        if (!appendFileTo(raw, wav, written, opened))
            return fail("copy error");
        if (opened)
            consumed.append(raw);
    }
    // PCM that could not be put into a raw file goes straight into the WAV.
    if (!m_pcmData.isEmpty()) {
        if (wav.write(m_pcmData) != m_pcmData.size())
            return fail("write error:" + wav.errorString());
        written += m_pcmData.size();
    }
    if (written > qint64(0xFFFFFFFFu) - 36)
        return fail("recording too long for one WAV file, bytes:" + QString::number(written));

    header.chunkSize = static_cast<quint32>(written + 36);
    header.subChunk2Size = static_cast<quint32>(written);
    if (!wav.seek(0) ||
        wav.write(reinterpret_cast<const char *>(&header), sizeof header) != qint64(sizeof header))
        return fail("header rewrite error:" + wav.errorString());
    if (!wav.flush())
        return fail("flush error:" + wav.errorString());
    wav.close();
    if (wav.error() != QFileDevice::NoError)
        return fail("close error:" + wav.errorString());
    if (std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0)
        return fail("cannot rename " + partPath);

    // The WAV is complete: only now are the raw files given up.
    for (int i = 0; i < m_rawFiles.size(); ++i) {
        const QString &raw = m_rawFiles.at(i);
        if (!consumed.contains(raw))
            continue;
        if (QFile::remove(raw))
            MB_LOG(Info) << ", FinishAndRawToWav[" << i << "]:" << raw << " removed.";
        else
            MB_LOG(Warning) << ", FinishAndRawToWav[" << i << "]:" << raw << " could not be removed.";
    }
    m_rawFiles.clear();
    m_pcmData.clear();
    m_spare = QByteArray(); // the class is over: its buffers go
    m_nextRollAt = m_rollBytes;
    MB_LOG(Info) << ", FinishAndRawToWav:" << timer.elapsed() << " ms, fileCount:" << fileCount;
    return true;
}

void MediaBase::Clear()
{
    waitForRawWrite();
    MB_LOG(Info) << ", Clear:" << m_rawFiles.size() << " starting...";
    for (int i = 0; i < m_rawFiles.size(); ++i) {
        const QString &raw = m_rawFiles.at(i);
        QFile f(raw);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.close();
        if (f.remove())
            MB_LOG(Info) << ", Clear[" << i << "]:" << raw << " removed.";
        else
            MB_LOG(Warning) << ", Clear[" << i << "]:" << raw << " could not be removed:" << f.errorString();
    }
    m_rawFiles.clear();
    MB_LOG(Info) << ", Clear:" << m_rawFiles.size() << " finished.";
}
