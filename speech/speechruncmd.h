#pragma once

#include <QMetaType>

// Commands for the speech driver's sessions. They travel as plain ints (signal s_speechRunCmd, the queues);
// the sessions also name their run state with 0, 1 and 6.
enum SpeechRunCmd {
    SpeechRunCmd_Run = 0,                  // resume recognition after Stop
    SpeechRunCmd_Stop = 1,                 // pause recognition
    SpeechRunCmd_UpdateTargetLanguage = 2, // apply the wanted target languages
    SpeechRunCmd_UpdatePhrases = 3,        // apply the phrase list
    SpeechRunCmd_UpdateFromLanguages = 4,  // rebuild the session with the candidate source languages
    SpeechRunCmd_UpdateSpeechToken = 5,    // apply the authorisation token
    SpeechRunCmd_Exit = 6,                 // end the session and its thread
};

Q_DECLARE_METATYPE(SpeechRunCmd)
