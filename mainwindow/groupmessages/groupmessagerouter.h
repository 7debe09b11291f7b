#pragma once

#include "groupmessagerecords.h"
#include "groupsendgroupmessagerecognizing.h"

#include <QString>

#include <functional>

class GroupMessageActions;
class SentenceStore;
class TranscriptMerger;

// The class's group messages as they reach the host. Text messages carry sentences: another member's
// sentence goes into the members' store and its row; for the host's own sentences the service sends back
// the machine translation and, in refined mode, refined translations per language, which are merged into
// the host's store and row. Report messages carry a key and a value: the class's switches, clearing and
// pausing of the subtitles, reloading of the hot words, new source languages, post-edits, deletions and
// speaker updates. The host's own reports come back through the group and are dropped. Every rejected
// message is logged and changes nothing. GUI thread only.
class GroupMessageRouter
{
public:
    using Clock = std::function<qint64()>; // ms since 1970

    // A reply that took longer than this after its sentence is logged as a warning.
    static constexpr qint64 kSlowReplyMs = 4000;

    GroupMessageRouter(SentenceStore &store, TranscriptMerger &merger, GroupMessageActions &actions);

    void setClock(Clock clock);

    // userId and groupId are the messaging client's own (not the sender's); content is the payload.
    void slot_im_recvMessage(const QString &userId, const QString &groupId, const QString &content);
    void slot_im_recvGroupReportMessage(const QString &userId, const QString &groupId, const QString &content);
    // The service's machine translation and refined translation of one of the host's sentences.
    void slot_im_recvMyOwnMTTextReply(const GroupSendGroupMessageRequest &msg, const QString &content);
    void slot_im_recvMyOwnMTTextCompletionReply(const GroupSendGroupMessageRequest &msg, const QString &content);

private:
    void recvMessageFromOther(const GroupSendGroupMessageRequest &msg, int type, const QString &content);
    bool replyApplies(const char *slot, bool refined, const GroupSendGroupMessageRequest &msg, const QString &content,
                      qint64 at, GroupSendGroupMessageRecognizing &record);
    void postEdited(const QString &userId, const QString &fromUserId, const QString &value);
    void deleted(const QString &userId, const QString &value);
    qint64 now() const;

    SentenceStore &m_store;
    TranscriptMerger &m_merger;
    GroupMessageActions &m_actions;
    Clock m_clock;
};
