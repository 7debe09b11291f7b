#pragma once

// Which capture devices a class starts with, free of widgets: the page (or the resumed class) names an
// audio source type and a microphone, and the choice finds them on the device lists the main window keeps.

#include "device_audios.h"

#include <QString>

#include <list>

struct AudioSourceChoice
{
    // InputSoundSource values (mediabase.h).
    static constexpr int kMicrophone = 0;
    static constexpr int kComputer = 1;
    static constexpr int kMixed = 100;

    QString inputDeviceId;
    QString outputDeviceId;
    int inputSoundSource = kMicrophone;

    // audioSourceType "computer" takes the default render device alone; "mixed" the microphone and the
    // default render device; anything else the microphone. The microphone is the first capture device
    // whose name equals micName byte for byte (UTF-8); when none has it (or no name is given) the default
    // capture device, never the synthetic "Default" entry. Logs the outcome.
    static AudioSourceChoice choose(const QString &audioSourceType, const QString &micName,
                                    const std::list<am::DEVICE_AUDIOS> &captureDevices,
                                    const std::list<am::DEVICE_AUDIOS> &renderDevices);
};
