#pragma once

#include <QString>

#include <string>

// The diarisation speaker-label rule: "Guest-N" (N without a leading zero) gives the number N and the
// label "Speaker<N>" (English interface) or "说话人<N>". Anything else is rejected and leaves both outputs
// untouched. Thread-safe.
bool parseGuestSpeaker(const std::string &speakerId, QString &number, QString &label);
