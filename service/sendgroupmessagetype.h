#pragma once

// The kind of a sentence update. Group messages carry it as decimal text in their "type" field, and the
// subtitle windows receive it in SentenceInfo::type. Values above 6 never travel in a group message:
// the client makes them itself when a translation times out or arrives incomplete.
enum SendGroupMessageType {
    SendGroupMessageRecognizing = 1,            // partial recognition
    SendGroupMessageRecognized = 2,             // final recognition
    SendGroupMessageMTText = 3,                 // machine translation of the sentence arrived
    SendGroupMessageMTTextCompletion = 4,       // refined translation, source part complete
    SendGroupMessageSpeakerChanged = 5,         // speaker changed
    SendGroupMessagePostEdited = 6,             // post-edited or deleted
    SendGroupMessageMTTextTimeout = 100,        // machine translation timed out
    SendGroupMessageMTTextCompletionPart = 101, // refined translation arrived, source part not yet complete
    SendGroupMessageMTTextCompletionTimeout = 200, // refined translation timed out
};

#include <QString>

// The decimal text a group message carries in its "type" field.
inline QString sendGroupMessageTypeText(SendGroupMessageType type)
{
    return QString::number(static_cast<int>(type));
}

// Whether a group message's "type" text names that kind (it must read as that whole integer).
inline bool isSendGroupMessageType(const QString &text, SendGroupMessageType type)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value == static_cast<int>(type);
}

// The kinds that carry a sentence's text: partials, finals, translations and post-edits. Speaker changes
// and the client's own time-out kinds carry none; they are also the kinds another member's message may be.
inline bool carriesSentenceText(int type)
{
    switch (type) {
    case SendGroupMessageRecognizing:
    case SendGroupMessageRecognized:
    case SendGroupMessageMTText:
    case SendGroupMessageMTTextCompletion:
    case SendGroupMessagePostEdited:
        return true;
    default:
        return false;
    }
}
