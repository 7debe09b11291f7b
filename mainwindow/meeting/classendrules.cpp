/*
 * Builds the group-end request from the host's save-dialog choices and the class ids, and maps an
 * end or leave reply to done, already over or failed.
 */
#include "classendrules.h"

#include "common.h"

namespace ClassEndRules {

std::optional<GroupEndGroupRequest> endGroupRequest(int type, const ClassEndChoices &choices, const ClassEndIds &ids)
{
    if (type != ClassEndNotSave && type != ClassEndSave)
        return std::nullopt;
    GroupEndGroupRequest req;
    req.accessToken = ids.accessToken;
    req.groupId = ids.groupId;
    req.userId = ids.userId;
    req.confirmAudio = QString::number(choices.meetingRecord);
    req.exportSpeaker = QString::number(choices.exportSpeaker);
    // Type 1 fixes confirmWord "0" and fileType "1" and leaves out the e-mail and the languages,
    // but it still sends the recording and speaker choices.
    if (type == ClassEndNotSave) {
        req.confirmWord = "0";
        req.fileType = "1";
        return req;
    }
    req.email = choices.email;
    req.confirmWord = QString::number(choices.confirmWord);
    // fileType is set only for 1 or 2; any other choice leaves the field unset.
    if (choices.fileType == 1 || choices.fileType == 2)
        req.fileType = QString::number(choices.fileType);
    req.tarLang = Common::joinIntVector(ids.langIds, ",");
    return req;
}

ReplyOutcome outcome(bool parsed, const ReplyEnvelope &reply)
{
    if (!parsed)
        return ReplyOutcome::Failed;
    if (reply.ok)
        return ReplyOutcome::Done;
    // Either already-over code counts as success for the caller; every other not-ok code is
    // Failed.
    if (reply.code == kCodeAlreadyEnded || reply.code == kCodeMeetingOver)
        return ReplyOutcome::AlreadyOver;
    return ReplyOutcome::Failed;
}

} // namespace ClassEndRules
