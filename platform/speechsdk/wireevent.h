#pragma once

// Layer-internal: one event as the speech service sent it, before a recogniser turns it into its own
// event arguments.

#include <cstdint>
#include <map>
#include <string>

namespace speechsdk {
namespace detail {

struct WireEvent
{
    std::string type; // sessionStarted sessionStopped speechStart speechEnd recognizing recognized canceled
    std::string sessionId;
    std::string resultId;
    std::string text;
    std::string language;
    std::string speakerId;
    std::string details;
    uint64_t offset = 0;
    uint64_t duration = 0;
    int reason = 0;
    int errorCode = 0;
    std::map<std::string, std::string> translations;
};

// Reads one text frame of the service. False (with the reason) for a frame that is not a JSON object or
// has no known type; numbers out of range read as 0.
bool parseWireEvent(const std::string &frame, WireEvent &event, std::string &error);

} // namespace detail
} // namespace speechsdk
