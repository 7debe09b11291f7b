// Speaker attribution in the window: the speech driver's speaker-attributed results, the voiceprint
// comparison and the update-speaker call with their replies, the voiceprint WAV file of test mode. The
// logic is SpeakerAttribution's; the maps and history are the window's members.
#include "mainwindow.h"

#include "common.h"
#include "config.h"
#include "speakerattribution.h"
#include "voiceprintwav.h"

#include <QDebug>

void MainWindow::slot_speechDiarization(QString groupId, QVariant payload)
{
    m_speakerAttribution->slot_speechDiarization(groupId, payload);
}

void MainWindow::slot_groupCompareSpeakerVoiceprint_finish(QByteArray data, quint64 offset, quint64 duration,
                                                           QString groupId, QString text, QString lang,
                                                           QString speakerId, QString speakerName)
{
    m_speakerAttribution->slot_groupCompareSpeakerVoiceprint_finish(data, offset, duration, groupId, text, lang,
                                                                    speakerId, speakerName);
}

void MainWindow::slot_groupUpdateSpeaker_finish(QByteArray data)
{
    m_speakerAttribution->slot_groupUpdateSpeaker_finish(data);
}

const SpeakerVoiceprintMatch *MainWindow::findSpeakerMappingBySpeakerId(const QString &speakerId) const
{
    return m_speakerAttribution->findSpeakerMappingBySpeakerId(speakerId);
}

void MainWindow::detectSpeakerMappingBySpeakerId(const QString &speakerId, const QString &speakerName)
{
    m_speakerAttribution->detectSpeakerMappingBySpeakerId(speakerId, speakerName);
}

void MainWindow::do_groupCompareSpeakerVoiceprint(quint64 offset, quint64 duration, QString text, QString lang,
                                                  QString speakerId, QString speakerName, QByteArray pcmAudio)
{
    // The file is optional: a failure is logged and the comparison goes out all the same.
    saveGroupCompareSpeakerVoiceprintWav(offset, duration, pcmAudio);
    requests().compareSpeakerVoiceprint(requestContext(), offset, duration, text, lang, speakerId, speakerName,
                                        pcmAudio);
}

void MainWindow::do_groupUpdateSpeaker(quint64 offset, quint64 duration, QString text, QString speakerId,
                                       QString speakerName)
{
    requests().updateSpeaker(requestContext(), offset, duration, text, speakerId, speakerName);
}

bool MainWindow::saveGroupCompareSpeakerVoiceprintWav(quint64 offset, quint64 duration, const QByteArray &pcmAudio)
{
    return VoiceprintWav::save(Config::GetTestEnable(), Common::getAppDataPath(), m_class.groupID, offset, duration,
                               pcmAudio);
}

void MainWindow::clearSpeakerStores()
{
    m_speakerAttribution->clear();
}
