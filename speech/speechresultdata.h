#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

// What the result handlers read from one SDK event, copied out of the SDK's event objects so that the
// rules that turn it into a record do not depend on the SDK.
struct SpeechResultData
{
    QString sessionId;
    QString text;
    std::string langCode;  // detected (or recognition) language code
    quint64 offset = 0;    // 100-ns ticks of the session's stream
    quint64 duration = 0;  // 100-ns ticks
    int reason = -1;       // the SDK's result reason
    std::vector<std::pair<std::string, std::string>> translations; // code -> text, in the SDK's order
    std::string speakerId; // transcriber results only
};
