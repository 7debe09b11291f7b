#pragma once

#include <QByteArray>
#include <QString>

// The audio of a voiceprint comparison as a WAV file (16 kHz, mono, 16-bit PCM behind a 44-byte header),
// in the data folder's "mediarecorder" folder, named by class, offset and duration. Written only in test
// mode, so that a tester can listen to what was compared.
namespace VoiceprintWav {

constexpr int kHeaderBytes = 44;

// The header for pcmBytes of PCM.
QByteArray header(quint32 pcmBytes);
// groupId_offset_duration.wav
QString fileName(const QString &groupId, quint64 offset, quint64 duration);
// True when written, or when nothing had to be written (test mode off); false on empty audio or an error,
// which is logged. dataPath is the data folder.
bool save(bool testMode, const QString &dataPath, const QString &groupId, quint64 offset, quint64 duration,
          const QByteArray &pcm);

} // namespace VoiceprintWav
