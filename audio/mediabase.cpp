#include "mediabase.h"

#include "common.h"
#include "privatefiles.h"
#include "timesource.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
// Room past a write's worth for the chunk that crosses it.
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
    // Pending PCM reaches the disk while capture pauses too.
    m_flushTimer = new QTimer(this);
    m_flushTimer->setInterval(kRawFlushIntervalMs);
    connect(m_flushTimer, &QTimer::timeout, this, &MediaBase::flushPendingOnTimer);
    TimeSource::instance()->start(m_flushTimer);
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
    m_retryAfter = 0;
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
    // A write's room at once: growing the buffer chunk by chunk would copy it again and again on the GUI
    // thread. Reserving does not touch the memory; the pages come as the audio does.
    const qint64 room = std::min(m_rollBytes, kRawFlushBytes) + kRollSlackBytes;
    if (m_pcmData.isEmpty() && m_pcmData.capacity() < room)
        m_pcmData.reserve(static_cast<int>(std::min<qint64>(room, INT_MAX / 2)));
    m_pcmData.append(chunk);
    if (m_rawWrite && m_rawWrite->done)
        finishRawWrite(m_rawWrite, false);
    if (!rawWriteDue())
        return;
    // One write at a time. The previous one is long over when the next is due (two seconds of audio
    // later); only a disk slower than the capture itself makes the GUI thread wait here.
    if (m_rawWrite) {
        finishRawWrite(m_rawWrite, true);
        if (!rawWriteDue())
            return; // it failed: its PCM is back and the next attempt is further on
    }
    startRawWrite();
}

bool MediaBase::rawWriteDue() const
{
    const qint64 pending = m_pcmData.size();
    if (pending == 0 || pending <= m_retryAfter)
        return false;
    // The current file as it will be once a write in flight is over.
    qint64 fileBytes = m_currentRawBytes;
    if (m_rawWrite) {
        fileBytes = (m_rawWrite->append ? m_rawWrite->appendAt : 0) + m_rawWrite->size;
        if (fileBytes > m_rollBytes)
            fileBytes = 0;
    }
    return pending >= kRawFlushBytes || fileBytes + pending > m_rollBytes;
}

void MediaBase::flushPendingOnTimer()
{
    if (m_rawWrite) {
        if (!m_rawWrite->done)
            return;
        finishRawWrite(m_rawWrite, false);
    }
    if (m_pcmData.isEmpty() || m_pcmData.size() <= m_retryAfter)
        return;
    startRawWrite();
}

void MediaBase::keepAfterFailedWrite()
{
    // Keep the audio and try again after another write's worth; give up the oldest only past the cap.
    const qint64 step = std::min(m_rollBytes, kRawFlushBytes);
    m_retryAfter = m_pcmData.size() + step;
    const qint64 cap = m_rollBytes * kMaxPendingRolls;
    if (m_pcmData.size() > cap) {
        qint64 excess = m_pcmData.size() - cap;
        excess -= excess % 2;
        MB_LOG(Critical) << ", raw recording cannot be written, dropping the oldest " << excess
                         << " bytes of PCM, kept:" << (m_pcmData.size() - excess);
        m_pcmData.remove(0, static_cast<int>(excess));
        m_retryAfter = m_pcmData.size() + step;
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

std::shared_ptr<MediaBase::RawWrite> MediaBase::nextRawWrite()
{
    std::shared_ptr<RawWrite> w = newRawWrite(m_currentRaw);
    w->append = !m_currentRaw.isEmpty();
    w->appendAt = m_currentRawBytes;
    return w;
}

void MediaBase::noteWritten(const RawWrite &w)
{
    if (w.append) {
        MB_LOG(Debug) << ", appended to raw file, bytes:" << w.bytes << ", rawFileName:" << w.path;
    } else {
        m_rawFiles.append(w.path);
        m_currentRaw = w.path;
        m_currentRawBytes = 0;
        MB_LOG(Info) << ", CreateRawFile, fileCount:" << m_rawFiles.size() << ", rawFileName:" << w.path;
    }
    m_currentRawBytes += w.bytes;
    if (m_currentRawBytes > m_rollBytes) {
        m_currentRaw.clear(); // complete: the next write starts a new file
        m_currentRawBytes = 0;
    }
}

QVector<QString> MediaBase::leftoverRawFiles(const QString &groupId)
{
    if (groupId.isEmpty())
        return {};
    // The names CreateRawFile gives: the group id as a file name, "_", the time to the second, and a
    // number when that name was taken.
    const QRegularExpression re(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(safeFileStem(groupId))
        + "_(\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2})(?:_(\\d{1,9}))?\\.raw"));
    struct Found
    {
        QString time;
        int number;
        QString path;
    };
    QVector<Found> found;
    const QString folder = recordingsFolder();
    for (const QString &name : QDir(folder).entryList({"*.raw"}, QDir::Files)) {
        const QRegularExpressionMatch m = re.match(name);
        if (m.hasMatch())
            found.append({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), folder + "/" + name});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.time != b.time ? a.time < b.time : a.number < b.number;
    });
    QVector<QString> paths;
    for (const Found &f : found)
        paths.append(f.path);
    return paths;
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

namespace {
// Writes all of pcm to the open file; returns how much went in (less on a write error).
qint64 writeAll(QFile &file, const QByteArray &pcm)
{
    qint64 done = 0;
    while (done < pcm.size()) {
        const qint64 n = file.write(pcm.constData() + done, pcm.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}
} // namespace

void MediaBase::markWritten(RawWrite &w, qint64 bytes)
{
    w.ok = true;
    w.bytes = bytes;
    if (w.keepBuffer)
        w.pcm.resize(0); // written: the buffer (its room reserved) comes back for the write after next
    else
        w.pcm = QByteArray();
}

void MediaBase::writeRawFile(RawWrite &w)
{
    if (const RawWriteHook &hook = rawWriteHook())
        hook();
    if (w.append) {
        appendRawFile(w);
        return;
    }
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
    platform::restrictToOwner(file); // a class's audio is the user's alone
    const qint64 done = writeAll(file, w.pcm);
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
    markWritten(w, done);
}

void MediaBase::appendRawFile(RawWrite &w)
{
    QFile file(w.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        w.failure = "cannot open:" + w.path + ", error:" + file.errorString();
        return;
    }
    const qint64 done = writeAll(file, w.pcm);
    if (done != w.pcm.size() || file.error() != QFileDevice::NoError) {
        // What the file held before stays whole; the piece that did not fit goes back to the pending PCM.
        const QString error = file.errorString();
        file.resize(w.appendAt);
        w.failure = QString("append error:%1, written:%2 of %3, rawFileName:%4")
                        .arg(error)
                        .arg(done)
                        .arg(w.pcm.size())
                        .arg(w.path);
        return;
    }
    markWritten(w, done);
}

void MediaBase::startRawWrite()
{
    if (m_rawWriter.joinable())
        m_rawWriter.join(); // the previous writer ended when its result was applied
    std::shared_ptr<RawWrite> w = nextRawWrite();
    w->keepBuffer = true;
    // The PCM leaves the GUI thread without a copy, and capture goes on in the buffer the last write
    // handed back: its pages are in place, so neither this thread nor the writer maps or unmaps memory
    // (which would stall capture on the address space's lock).
    w->pcm.swap(m_pcmData);
    w->size = w->pcm.size();
    m_pcmData.swap(m_spare);
    m_retryAfter = 0;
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
        noteWritten(*w);
    } else {
        const qint64 later = m_pcmData.size();
        // The failed piece goes back in front of what was captured while it was being written.
        w->pcm.append(m_pcmData);
        m_pcmData.swap(w->pcm);
        MB_LOG(Warning) << ", CreateRawFile failed, " << w->failure << ", pending bytes:" << m_pcmData.size()
                        << " (" << later << " captured meanwhile)";
        if (w->append) {
            m_currentRaw.clear(); // it holds what it held; the next attempt starts a new file
            m_currentRawBytes = 0;
        }
        keepAfterFailedWrite();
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
    // Later writes go to a file after this one, never back into the one before it.
    m_currentRaw.clear();
    m_currentRawBytes = 0;
    MB_LOG(Info) << ", CreateRawFile, fileCount:" << m_rawFiles.size() << ", rawFileName:" << w->path;
    return true;
}

bool MediaBase::writePendingNow()
{
    waitForRawWrite();
    if (m_pcmData.isEmpty())
        return true;
    std::shared_ptr<RawWrite> w = nextRawWrite();
    w->pcm = m_pcmData; // shared, not copied
    writeRawFile(*w);
    if (!w->ok) {
        MB_LOG(Warning) << ", CreateRawFile failed, " << w->failure << ", pending bytes:" << m_pcmData.size();
        if (w->append) {
            m_currentRaw.clear();
            m_currentRawBytes = 0;
        }
        return false;
    }
    noteWritten(*w);
    m_pcmData.clear();
    m_retryAfter = 0;
    return true;
}

void MediaBase::saveLastWavFile()
{
    waitForRawWrite();
    MB_LOG(Info) << ", saveLastWavFile, m_pcmData.size():" << m_pcmData.size();
    writePendingNow();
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

    // The pending PCM goes into the last raw file, so it is safe on disk before the WAV is attempted.
    writePendingNow();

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
    platform::restrictToOwner(wav);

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
    m_currentRaw.clear();
    m_currentRawBytes = 0;
    m_pcmData.clear();
    m_spare = QByteArray(); // the class is over: its buffers go
    m_retryAfter = 0;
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
    m_currentRaw.clear();
    m_currentRawBytes = 0;
    MB_LOG(Info) << ", Clear:" << m_rawFiles.size() << " finished.";
}
