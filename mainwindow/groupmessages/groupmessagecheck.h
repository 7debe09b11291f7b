#pragma once

#include <QString>

// What the group's members send is checked before it is acted on: the readers of the messages skip a field
// of the wrong type as if it were absent, which turns a malformed message into a real change (a number for
// a post-edit's text empties the row's translation, an object for the meeting switch pauses speech), and
// they take texts of any length (a megabyte becomes one row). Each check gives the reason a message is
// refused, or an empty text when it may be acted on. Widget-free.
class GroupMessageCheck
{
public:
    // The longest text a member's message may carry, in UTF-16 units.
    static constexpr int kMaxTextLength = 4096;

    // A report (the messaging content {"item", "value", "user_id"}) for its key. Keys whose value is read as
    // a number or text take a string or a number; the post-edit, deletion and speaker keys take an object
    // (or its JSON as a string) whose fields have the types they are read with. Content that is not JSON,
    // or a value that is not JSON where an object is read, is left to the readers, which refuse it.
    static QString reportProblem(const QString &content, const QString &key);

    // A text message: the fields read as texts are strings, the numbers strings or numbers, the
    // translations an array of objects. limitLength also refuses a text over kMaxTextLength (another
    // member's sentence; the service's translations of the host's own sentences may be as long as they).
    static QString sentenceProblem(const QString &content, bool limitLength);
};
