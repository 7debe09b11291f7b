/*
 * Picks the input and output device ids a class starts with from the capture and render lists,
 * then derives the input sound source from which of the two ids were found.
 */
#include "audiosourcechoice.h"

#include <QDebug>

namespace {

// An entry whose id is this text is skipped, so only a real endpoint can be returned as the
// default.
const char *const kSyntheticDefault = "Default";

// The first real endpoint that the sound server calls its default.
QString defaultDeviceId(const std::list<am::DEVICE_AUDIOS> &devices)
{
    // The first match in list order wins; an empty QString comes back when no other entry is
    // marked default.
    for (const am::DEVICE_AUDIOS &d : devices)
        if (d.id != kSyntheticDefault && d.is_default)
            return QString::fromStdString(d.id);
    return QString();
}

} // namespace

AudioSourceChoice AudioSourceChoice::choose(const QString &audioSourceType, const QString &micName,
                                            const std::list<am::DEVICE_AUDIOS> &captureDevices,
                                            const std::list<am::DEVICE_AUDIOS> &renderDevices)
{
    AudioSourceChoice c;
    // The microphone is looked up for every type except "computer".
    if (audioSourceType != QLatin1String("computer")) {
        if (!micName.isEmpty()) {
            const std::string wanted = micName.toUtf8().toStdString();
            for (const am::DEVICE_AUDIOS &d : captureDevices) {
                if (d.name == wanted) {
                    c.inputDeviceId = QString::fromStdString(d.id);
                    break;
                }
            }
        }
        // An empty name and an unmatched name both log the not-found line and fall back to the
        // default capture device.
        if (c.inputDeviceId.isEmpty()) {
            qCritical().noquote() << "webClassStart new class, audioSourceMicName not found:" + micName;
            c.inputDeviceId = defaultDeviceId(captureDevices);
        }
    }
    if (audioSourceType == QLatin1String("mixed") || audioSourceType == QLatin1String("computer"))
        c.outputDeviceId = defaultDeviceId(renderDevices);

    // For example, "mixed" with a matching microphone and a default render device gives both ids
    // and kMixed (100). "computer" gives only the output id and kComputer. When no id is found,
    // the source stays kMicrophone with both ids empty.
    if (!c.inputDeviceId.isEmpty() && !c.outputDeviceId.isEmpty())
        c.inputSoundSource = kMixed;
    else if (!c.outputDeviceId.isEmpty())
        c.inputSoundSource = kComputer;
    else
        c.inputSoundSource = kMicrophone;
    qInfo().noquote() << "finally audio input source as follow: input device id:" + c.inputDeviceId
                             + ", output device id:" + c.outputDeviceId
                             + ", input sound source:" + QString::number(c.inputSoundSource);
    return c;
}
