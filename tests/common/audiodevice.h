#pragma once

// An audio endpoint as the capture layer lists it, for the tests' device lists.

#include "device_audios.h"

inline am::DEVICE_AUDIOS audioDevice(const char *id, const char *name, bool isDefault)
{
    am::DEVICE_AUDIOS d;
    d.id = id;
    d.name = name;
    d.is_default = isDefault;
    return d;
}
