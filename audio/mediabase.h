#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QTimer;

// The capture source handed to MediaBase::start.
enum InputSoundSource : int {
    InputSoundSourceMicrophone = 0, // a capture endpoint
    InputSoundSourceSpeaker = 1,    // loopback of the output device: the computer's sound
    InputSoundSourceBoth = 100,     // both, mixed
};

// The 44-byte header of a canonical PCM WAV file (little-endian on disk).
#pragma pack(push, 1)
struct WavHeader
{
    char chunkId[4];
    quint32 chunkSize;
    char format[4];
    char subChunk1Id[4];
    quint32 subChunk1Size;
    quint16 audioFormat;
    quint16 numChannels;
    quint32 sampleRate;
    quint32 byteRate;
    quint16 blockAlign;
    quint16 bitsPerSample;
    char subChunk2Id[4];
    quint32 subChunk2Size;
};
#pragma pack(pop)
static_assert(sizeof(WavHeader) == 44, "a WAV header is 44 bytes");

// Base of the capture back ends. Captured audio is 16 kHz mono signed 16-bit little-endian PCM in
// QByteArray chunks. The base keeps the raw recording (PCM written into raw files, joined into one WAV at
// the end of a class), the voice-activity state, the log pacing flags and the upload's group id and token.
// The pending PCM is appended to the current raw file at least every 2 seconds (of audio, or of the clock
// while capture pauses), so a crash loses no more than that; a raw file that passed the roll size is
// complete and the next write starts a new one. Everything runs on the GUI thread, but for the writes,
// which a writer thread does one at a time; their result (the file listed, or the PCM taken back on
// failure) is applied on the GUI thread in order. Whatever reads or joins the raw files first waits for a
// write in flight.
class MediaBase : public QObject
{
    Q_OBJECT
public:
    // A raw file that holds more than this is complete: the next write starts a new one (about 328
    // seconds of audio a file).
    static constexpr qint64 kRawFileRollBytes = 10485760;
    // Pending PCM is written once it holds this much (2 seconds of audio), and by the clock every
    // kRawFlushIntervalMs whatever it holds.
    static constexpr qint64 kRawFlushBytes = 64000;
    static constexpr int kRawFlushIntervalMs = 2000;
    // RMS above which a chunk counts as voice.
    static constexpr double kVoiceRmsThreshold = 1200.0;

    explicit MediaBase(bool mute);
    ~MediaBase() override;

    virtual int start(InputSoundSource source, std::string inputDeviceId, std::string outputDeviceId) = 0;
    virtual int stop() = 0;
    virtual void setMute(bool muted) = 0;
    virtual bool isStarted();
    virtual void setGroupId(QString groupId);
    virtual void setToken(QString token);
    // Joins every raw file, and the PCM not yet written, into one WAV file at path (the default path when
    // empty). The WAV is streamed to disk; the raw files are deleted only once it is complete. Returns
    // false when the WAV could not be written; the raw files then stay, listed, for a later attempt.
    virtual bool FinishAndRawToWav(QString path);
    virtual void Clear();
    virtual void saveLastWavFile();
    virtual QVector<QString> getRawFiles();
    virtual void setRawFiles(QVector<QString> files);
    virtual WavHeader buildWavHeader();
    // Writes the pending PCM to a new raw file (a fresh unique name in the recordings folder when path is
    // empty). Returns false, with a warning, when the file could not be written completely; nothing is
    // listed then and no existing file is touched.
    virtual bool CreateRawFile(QString path);

    // The raw files of a class that are in the recordings folder (left by a run that ended without
    // joining them: a crash, a class left to be resumed), found by the class's group id in their names,
    // oldest first. Empty for an empty id.
    static QVector<QString> leftoverRawFiles(const QString &groupId);

    // The folder of the raw and WAV recordings: the data folder followed by "/mediarecorder".
    static QString recordingsFolder();
    // The WAV path the end-of-class dialog uses: the recordings folder, "/", the group id as a safe file
    // name (safeFileStem), ".wav".
    QString defaultWavPath() const;
    static QString wavPathFor(const QString &groupId);
    // A service-given id as one file name: only [A-Za-z0-9._-] are kept (anything else becomes "_"), a dot
    // at either end or right after a dot becomes "_" (no "..", even with ".wav" after it), at most 120
    // characters. The id comes from the service: it must never reach outside the recordings folder.
    static QString safeFileStem(const QString &id);

    // Root mean square of the whole signed 16-bit samples in the chunk (a trailing odd byte is ignored),
    // or -1 when the chunk holds no whole sample.
    static double chunkRms(const QByteArray &chunk);

    // Tests: runs at the start of every raw-file write, on the thread that writes it.
    using RawWriteHook = std::function<void()>;
    static void setRawWriteHook(RawWriteHook hook);

    // Tests shorten the roll so that a few seconds of audio cross it.
    void setRawFileRollBytes(qint64 bytes);
    qint64 rawFileRollBytes() const;
    // The clock's write of pending PCM (started through the time source, so a test's fake time keeps it
    // idle; a test fires it by its timeout).
    QTimer *rawFlushTimer() const { return m_flushTimer; }
    // PCM captured since the last raw file (a raw file still being written counts as written once the
    // write is over: this waits for it).
    qint64 pendingPcmBytes();
    bool isMuted() const;
    bool hasAudioInput() const;

signals:
    void media_data(QByteArray data);
    void audioInputStateChanged(bool hasInput);
    // A capture device in use has gone (unplugged, disabled) or failed: nothing more is captured from it,
    // while the class may look as if speech still ran. source is InputSoundSourceMicrophone or
    // InputSoundSourceSpeaker, deviceId the id capture was started with ("Default" for the default
    // endpoint), code the capture layer's result code (26 when the device went away). Once per device and
    // start.
    void s_captureDeviceLost(int source, QString deviceId, int code);

public slots:
    void slot_printLog();

protected:
    // Voice activity on one chunk: signals audioInputStateChanged only when the state changes. A chunk
    // without a whole sample leaves the state as it is. debugLevel picks the level of the change line.
    void testVoiceActivity(const QByteArray &chunk, bool debugLevel);
    // Raw recording of one chunk: appends to the pending PCM and hands it to the writer when a write is
    // due (kRawFlushBytes pending, or the current raw file would pass the roll size).
    void recordChunk(const QByteArray &chunk);

    QByteArray m_pcmData;
    QString m_groupId;
    QString m_token;
    QVector<QString> m_rawFiles;
    QTimer *m_logTimer = nullptr;
    bool m_bLogPcm0 = true;
    bool m_bLogPcm1 = true;
    bool m_bLogReadyRead = true;
    bool m_bStarted = false;
    bool m_hasAudioInput = false;
    bool m_bMuted = false;

private:
    // One piece of PCM on its way to a raw file.
    struct RawWrite
    {
        QString path;          // the file to write, empty to choose a fresh name
        bool append = false;   // path is the current raw file, which holds appendAt bytes
        qint64 appendAt = 0;
        QString folder;        // the recordings folder (made when missing, for a fresh name)
        QString stem;          // folder + "/" + group id + "_" + time, for a fresh name
        QVector<QString> taken; // names already listed
        QByteArray pcm;
        qint64 size = 0;         // handed over
        qint64 bytes = 0;        // written
        bool keepBuffer = false; // written: hand the emptied buffer back rather than free it
        // The outcome.
        bool ok = false;
        QString failure; // the warning's text after "CreateRawFile failed, "
        std::atomic<bool> done{false};
    };
    // Writes the PCM to a raw file; no member of the object is touched (it runs on the writer thread).
    static void writeRawFile(RawWrite &w);
    static void appendRawFile(RawWrite &w);
    static void markWritten(RawWrite &w, qint64 bytes);
    std::shared_ptr<RawWrite> newRawWrite(QString path);
    // The next write of pending PCM: appended to the current raw file, or a new one.
    std::shared_ptr<RawWrite> nextRawWrite();
    bool rawWriteDue() const;
    // Hands the pending PCM to the writer thread.
    void startRawWrite();
    // The clock's write: whatever is pending, unless a write is in flight.
    void flushPendingOnTimer();
    // Writes the pending PCM now, on this thread (appended to the current raw file, or a new one). False
    // when it could not be written; it stays pending then.
    bool writePendingNow();
    // Applies the outcome of a write: the file listed, or the PCM put back in front of what came since.
    // With wait, waits for a write still running; without, returns when it is not over yet.
    void finishRawWrite(std::shared_ptr<RawWrite> w, bool wait);
    // The written PCM's place: a new file listed and made current; a current file past the roll closed.
    void noteWritten(const RawWrite &w);
    void waitForRawWrite();
    // After a failed write: the PCM kept, the next attempt after another write's worth, the oldest given up
    // past the cap.
    void keepAfterFailedWrite();
    QString rawFileStem() const;
    QString uniqueRawFilePath() const;
    // Appends one file to the open WAV in bounded pieces. False on a read or write error.
    bool appendFileTo(const QString &rawPath, class QFile &wav, qint64 &written, bool &opened);

    qint64 m_rollBytes = kRawFileRollBytes;
    // A failed raw-file write keeps the PCM in memory; the next attempt waits until another write's worth
    // has arrived, so a broken disk is not retried on every chunk.
    qint64 m_retryAfter = 0;
    // The raw file the next write appends to (empty: the next write starts one) and what it holds.
    QString m_currentRaw;
    qint64 m_currentRawBytes = 0;
    QTimer *m_flushTimer = nullptr;
    QByteArray m_spare;                   // an emptied roll buffer, its room kept, for the next roll
    std::shared_ptr<RawWrite> m_rawWrite; // the write in flight, if any
    std::thread m_rawWriter;
};
