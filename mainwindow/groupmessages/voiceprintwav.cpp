/*
 * Builds and writes the WAV copy of a voiceprint comparison's audio. save checks test mode and the
 * audio, creates the mediarecorder folder under the data path, names the file with fileName, and
 * writes the 44-byte header from header followed by the raw PCM. The little-endian helpers put32
 * and put16 lay out the header's numeric fields in the order the RIFF format fixes.
 */
#include "voiceprintwav.h"

#include "common.h"
#include "privatefiles.h"
#include "grouplog.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

using namespace grouplog;

namespace VoiceprintWav {

namespace {

constexpr quint32 kSampleRate = 16000;
constexpr quint16 kChannels = 1;
constexpr quint16 kBitsPerSample = 16;

void put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

} // namespace

QByteArray header(quint32 pcmBytes)
{
    QByteArray h;
    h.reserve(kHeaderBytes);
    h.append("RIFF", 4);
    // The RIFF size counts everything after these 8 bytes: the 36 remaining header bytes plus the
    // PCM. For example, 32000 bytes of audio give 32036.
    put32(h, pcmBytes + 36);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    put32(h, 16);
    put16(h, 1); // PCM
    put16(h, kChannels);
    put32(h, kSampleRate);
    // The byte rate is 16000 × 1 × 16 / 8 = 32000 bytes per second, and the block align that
    // follows is 2 bytes per sample frame.
    put32(h, kSampleRate * kChannels * kBitsPerSample / 8);
    put16(h, kChannels * kBitsPerSample / 8);
    put16(h, kBitsPerSample);
    h.append("data", 4);
    put32(h, pcmBytes);
    return h;
}

QString fileName(const QString &groupId, quint64 offset, quint64 duration)
{
    // The class id comes from the meeting page: nothing in it may lead out of the folder.
    QString safe = groupId;
    // Anything but an ASCII letter, an ASCII digit, '-' or '_' becomes '_', so "a/../b" gives
    // "a____b" and non-ASCII letters are replaced too.
    for (QChar &c : safe)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '-' && c != '_')
            c = '_';
    return safe + "_" + QString::number(offset) + "_" + QString::number(duration) + ".wav";
}

bool save(bool testMode, const QString &dataPath, const QString &groupId, quint64 offset, quint64 duration,
          const QByteArray &pcm)
{
    if (!testMode) {
        warning() << "saveGroupCompareSpeakerVoiceprintWav not save when no test mode, ignore, offset:" << offset
                  << ", duration:" << duration << ", pcmAudio size:" << pcm.size();
        // With test mode off nothing is due, so the caller sees success.
        return true;
    }
    if (pcm.isEmpty())
        return false;
    const QString dir = QDir::cleanPath(dataPath + "/mediarecorder");
    if (!Common::ensureDirExists(dir)) {
        warning() << "saveGroupCompareSpeakerVoiceprintWav create mediarecorder dir failed:" << dir;
        return false;
    }
    const QString path = dir + "/" + fileName(groupId, offset, duration);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        warning() << "saveGroupCompareSpeakerVoiceprintWav open wav file failed:" << path
                  << ", error:" << file.errorString();
        return false;
    }
    platform::restrictToOwner(file);
    const QByteArray h = header(static_cast<quint32>(pcm.size()));
    if (file.write(h) != h.size() || file.write(pcm) != pcm.size()) {
        warning() << "saveGroupCompareSpeakerVoiceprintWav write wav file failed:" << path
                  << ", error:" << file.errorString();
        file.close();
        file.remove(); // half a file is no recording
        return false;
    }
    file.close();
    info() << "saveGroupCompareSpeakerVoiceprintWav success:" << path << ", pcmAudioBytes:" << pcm.size();
    return true;
}

} // namespace VoiceprintWav
