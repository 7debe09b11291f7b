#pragma once

#include <QMetaType>

// Where the speech driver's audio comes from.
enum SpeechInputSType {
    SpeechInputSType_MIC = 0,    // the default microphone, read by the speech SDK itself
    SpeechInputSType_FILE = 1,   // a WAV file
    SpeechInputSType_STREAM = 2, // PCM pushed by the program (slot_pushStream)
};

Q_DECLARE_METATYPE(SpeechInputSType)
