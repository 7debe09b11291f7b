#pragma once

// The end request's parameters and how the end and leave replies are read.

#include "replyrecords.h"
#include "requestrecords.h"

#include <QString>
#include <QVector>

#include <optional>

// The kinds of end request.
enum ClassEndType {
    ClassEndNotSave = 1, // nothing kept: the account's time ran out, or the service no longer has the class
    ClassEndSave = 2,    // with the host's choices from the save dialog
};

// The host's choices, as the save dialog reports them.
struct ClassEndChoices
{
    int confirmWord = 0;   // 1: the minutes as a document
    int fileType = 0;      // 1 one file comparing the languages, 2 one file per language, else none
    int meetingRecord = 0; // 1: the recording
    QString email;
    int exportSpeaker = 0; // 1: speakers in the minutes
};

// Who ends which class, and the class's languages in use (source, targets, subtitle languages).
struct ClassEndIds
{
    QString accessToken;
    QString userId;
    QString groupId;
    QVector<int> langIds;
};

namespace ClassEndRules {

// The codes with which the service says the class is over already.
constexpr int kCodeAlreadyEnded = 71000002;
constexpr int kCodeMeetingOver = 71000003;

// The end request of a type: type 1 sends no e-mail and no languages and asks for nothing but what the
// caller passes for the recording and the speakers; type 2 sends the choices and the languages. Other
// types send nothing (nullopt). Empty values are left out of the request.
std::optional<GroupEndGroupRequest> endGroupRequest(int type, const ClassEndChoices &choices,
                                                    const ClassEndIds &ids);

enum class ReplyOutcome {
    Done,        // ended (or left) as asked
    AlreadyOver, // the service had ended it already: as good as done
    Failed,      // unreadable, or refused for another reason
};

// parsed: the body read as a reply envelope at all.
ReplyOutcome outcome(bool parsed, const ReplyEnvelope &reply);

} // namespace ClassEndRules
