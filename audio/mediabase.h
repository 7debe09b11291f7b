#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVector>

#include <cstdint>
#include <string>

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
// QByteArray chunks. The base keeps the raw recording (PCM rolled into raw files, joined into one WAV at
// the end of a class), the voice-activity state, the log pacing flags and the upload's group id and token.
// Everything runs on the GUI thread.
class MediaBase : public QObject
{
    Q_OBJECT
public:
    // PCM kept in memory before it is written to a raw file (about 328 seconds).
    static constexpr qint64 kRawFileRollBytes = 10485760;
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

    // Tests shorten the roll so that a few seconds of audio cross it.
    void setRawFileRollBytes(qint64 bytes);
    qint64 rawFileRollBytes() const;
    // PCM captured since the last raw file.
    qint64 pendingPcmBytes() const;
    bool isMuted() const;
    bool hasAudioInput() const;

signals:
    void media_data(QByteArray data);
    void audioInputStateChanged(bool hasInput);

public slots:
    void slot_printLog();

protected:
    // Voice activity on one chunk: signals audioInputStateChanged only when the state changes. A chunk
    // without a whole sample leaves the state as it is. debugLevel picks the level of the change line.
    void testVoiceActivity(const QByteArray &chunk, bool debugLevel);
    // Raw recording of one chunk: appends to the pending PCM and rolls it into a raw file when it passes
    // the roll size.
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
    QString uniqueRawFilePath() const;
    // Appends one file to the open WAV in bounded pieces. False on a read or write error.
    bool appendFileTo(const QString &rawPath, class QFile &wav, qint64 &written, bool &opened);

    qint64 m_rollBytes = kRawFileRollBytes;
    // A failed raw-file write keeps the PCM in memory; the next attempt waits until another roll's worth
    // has arrived, so a broken disk is not retried on every chunk.
    qint64 m_nextRollAt = kRawFileRollBytes;
};
