/*
 * Routes the class group's incoming messages into the sentence store, the transcript merger and
 * the host's actions. Text and report messages first pass the same checks: held group, non-empty
 * client user and payload, a successful unmarshal, and a content check. Another member's sentence
 * is handed to the store, and its row is refreshed when the store reports a change. The host's own
 * machine and refined translation replies are matched to the host's sentence by offset and
 * duration through replyApplies, merged into the store and the row, and then written back onto the
 * sentence record as finished or completed. Report messages are dispatched by key. The clock used
 * for reply timing can be replaced with setClock.
 */
#include "groupmessagerouter.h"

#include "groupmessageactions.h"
#include "groupmessagecheck.h"
#include "grouplog.h"
#include "sentencestore.h"
#include "transcriptmerger.h"
#include "serviced.h"

#include <QDateTime>

using namespace grouplog;

namespace {

// Keeps a language id list in first-seen order without repeats. For example, {3} with id 3 stays
// {3}, and id 0 or a negative id is never added. Because toInt turns a non-numeric id into 0,
// unparseable ids drop out here as well.
void appendOnce(QVector<int> &ids, int id)
{
    if (id > 0 && !ids.contains(id))
        ids.append(id);
}

// The source language when the message has a source text, then each translated language once.
QVector<int> messageLangIds(const GroupSendGroupMessageRequest &msg)
{
    QVector<int> ids;
    // Without source text the source language is left out even when srcLang is set.
    if (!msg.srcContent.isEmpty())
        appendOnce(ids, msg.srcLang.toInt());
    // The first of each pair is the language id as text.
    for (const auto &pair : msg.transLanguages)
        appendOnce(ids, pair.first.toInt());
    return ids;
}

// Every language that holds a refined text so far: the refined source, then each language with a text.
QVector<int> refinedLangIds(const MTTextCompletionData &data)
{
    QVector<int> ids;
    // The source counts as refined only once the refined source text is non-empty.
    if (!data.optimizeContent.isEmpty())
        appendOnce(ids, data.srcLang.toInt());
    // A language whose text is still empty has not been refined yet and is left out.
    for (const auto &pair : data.transLanguages)
        if (!pair.second.isEmpty())
            appendOnce(ids, pair.first.toInt());
    return ids;
}

} // namespace

// Only references are held, so the store, merger and actions must outlive the router. The default
// clock reads wall-clock milliseconds since the epoch.
GroupMessageRouter::GroupMessageRouter(SentenceStore &store, TranscriptMerger &merger, GroupMessageActions &actions)
    : m_store(store)
    , m_merger(merger)
    , m_actions(actions)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

void GroupMessageRouter::setClock(Clock clock)
{
    // Every reply reads this function through now(), both for its elapsed time and for the stamps
    // written onto the record. An empty function would throw std::bad_function_call on the next
    // reply.
    m_clock = std::move(clock);
}

qint64 GroupMessageRouter::now() const
{
    return m_clock();
}

// ---------------------------------------------------------------- text messages

void GroupMessageRouter::slot_im_recvMessage(const QString &userId, const QString &groupId, const QString &content)
{
    // An empty held group id means no class is held yet, and then a message from any group passes
    // this check.
    const QString held = m_actions.classGroupId();
    if (!held.isEmpty() && held != groupId) {
        critical() << "slot_im_recvMessage groupId error, m_groupID:" << held << ", groupId:" << groupId
                   << ", userId:" << userId << ", content:" << content;
        return;
    }
    if (userId.isEmpty() || content.isEmpty()) {
        warning() << "slot_im_recvMessage userId or content is empty, groupId:" << groupId << ", userId:" << userId
                  << ", content:" << content;
        return;
    }
    GroupSendGroupMessageRequest msg;
    // The raw content is parsed as UTF-8. The same raw content is what the check and the log lines
    // receive further on.
    if (!ServiceD::GroupSendGroupMessageRequestUnmarshal(content.toUtf8(), msg)) {
        critical() << "slot_im_recvMessage, unmarshal failed, userId:" << userId << ", groupId:" << groupId
                   << ", content:" << content;
        return;
    }
    // Nobody's sentence: it would make a row that belongs to no member.
    if (msg.userId.isEmpty()) {
        warning() << "slot_im_recvMessage user_id of the sentence is empty, groupId:" << groupId
                  << ", content:" << content;
        return;
    }
    // A sentence counts as another member's whenever its user differs from the host. If the host
    // id is empty, every non-empty msg.userId counts as another member's.
    const bool fromOther = msg.userId != m_actions.hostUserId();
    // Any non-empty result is the refusal reason, and it stops the message before its type is
    // looked at.
    const QString problem = GroupMessageCheck::sentenceProblem(content, fromOther);
    if (!problem.isEmpty()) {
        warning() << "slot_im_recvMessage refused, " << problem << ", userId:" << msg.userId
                  << ", groupId:" << groupId << ", type:" << msg.type << ", offset:" << msg.offset;
        return;
    }
    // The type arrives as text. A non-numeric type becomes 0 and is then handled as an unknown
    // type by the branch it reaches.
    const int type = msg.type.toInt();
    if (fromOther) {
        recvMessageFromOther(msg, type, content);
        return;
    }
    // For the host's own sentences only the two translation replies change anything. Recognition
    // echoes are dropped, and unknown types are only logged.
    switch (type) {
    case SendGroupMessageRecognizing:
    case SendGroupMessageRecognized:
        // The host posted it itself.
        return;
    case SendGroupMessageMTText:
        slot_im_recvMyOwnMTTextReply(msg, content);
        return;
    case SendGroupMessageMTTextCompletion:
        slot_im_recvMyOwnMTTextCompletionReply(msg, content);
        return;
    default:
        info() << "slot_im_recvMessage type error, userId:" << msg.userId << ", type:" << msg.type
               << ", content:" << content;
    }
}

void GroupMessageRouter::recvMessageFromOther(const GroupSendGroupMessageRequest &msg, int type,
                                              const QString &content)
{
    // Only types that carry sentence text are stored. Any other type from a member is logged and
    // ignored.
    if (!carriesSentenceText(type)) {
        info() << "slot_im_recvMessageFromOther type error, userId:" << msg.userId << ", type:" << msg.type
               << ", content:" << content;
        return;
    }
    // A non-numeric offset or duration parses as 0. The pair is the sentence key used by the
    // merger.
    const quint64 offset = msg.offset.toULongLong();
    const quint64 duration = msg.duration.toULongLong();
    // A partial after its sentence's final is dropped by the store: nothing to show.
    if (m_store.updateGroupSendGroupMessageFromOther(msg))
        m_merger.updateTransSentenceRefViewFromOther(static_cast<SendGroupMessageType>(type), msg.userId, offset,
                                                      duration);
    // This line is logged after every stored message, whether or not the store changed anything,
    // together with the members' store size.
    info() << "slot_im_recvMessageFromOther size=" << m_store.fromOtherStore().size() << ", userId=" << msg.userId
           << ", groupId=" << msg.groupId << ", srcLang=" << msg.srcLang << ", srcContent=" << msg.srcContent
           << ", updateIds=" << joinIds(msg.updateIds) << ", offset=" << msg.offset << ", duration=" << msg.duration
           << ", type=" << msg.type << ", content=" << content;
}

// The host's sentence a translation reply is for, while the reply may still change it: held by the store,
// its reply not yet complete, not timed out, of this class. Each refusal is logged and gives false. The
// refined replies count their time from the machine translation, and name the sentence before the time.
bool GroupMessageRouter::replyApplies(const char *slot, bool refined, const GroupSendGroupMessageRequest &msg,
                                      const QString &content, qint64 at, GroupSendGroupMessageRecognizing &record)
{
    // The lookup needs the exact offset and duration pair of the host's sentence.
    const quint64 offset = msg.offset.toULongLong();
    const quint64 duration = msg.duration.toULongLong();
    const GroupSendGroupMessageRecognizing *found = m_store.findByOffsetAndDuration(offset, duration);
    // A missing sentence is a critical log for a refined reply and only info for a machine one.
    if (!found) {
        (refined ? critical() : info()) << slot << " findByOffsetAndDuration failed, offset:" << offset
                                        << ", duration:" << duration << ", srcLang:" << msg.srcLang
                                        << ", srcContent:" << msg.srcContent << ", content:" << content;
        return false;
    }
    // The record is copied out so the caller can change it and write it back with
    // updateOffsetAndDuration.
    record = *found;
    // Take createTime 1000, mtTextFinishedTime 1800 and at 2500. A refined reply then gets 700 ms
    // and a machine reply 1500 ms. A refined reply that comes before any machine translation falls
    // back to createTime.
    const qint64 elapsed = at - (refined && record.mtTextFinishedTime > 0 ? record.mtTextFinishedTime : record.createTime);
    const QString elapsedText = "elapsedTime:" + QString::number(elapsed) + "ms";
    const QString keyText = "offset:" + QString::number(offset) + ", duration:" + QString::number(duration);
    const QString fields = refined ? keyText + ", " + elapsedText : elapsedText + ", " + keyText;
    const QString held = m_actions.classGroupId();
    const char *refusal = nullptr;
    // The checks run in this order, so a finished record is reported as finished even when it has
    // also timed out or belongs to another group. "Finished" means isMTTextCompletionCompleted for
    // refined replies and isMTTextFinished for machine ones.
    if (refined ? record.isMTTextCompletionCompleted : record.isMTTextFinished)
        refusal = " already finished, ignore, ";
    else if (record.isTimeout)
        refusal = " already timeout, ignore, ";
    else if (!held.isEmpty() && held != msg.groupId)
        refusal = " groupId error, ";
    if (!refusal)
        return true;
    const QString groups = "m_groupID:" + held + ", groupId:" + msg.groupId;
    // This condition holds only for a refined reply refused by the group check, and its line puts
    // the groups before the fields.
    if (refined && !record.isTimeout && !record.isMTTextCompletionCompleted)
        info() << slot << refusal << groups << ", " << fields << ", content:" << content; // the group's line
    else
        info() << slot << refusal << fields << ", " << groups << ", content:" << content;
    return false;
}

namespace {

// What the machine and the refined translation records take from the message alike.
template <typename Data>
Data translationData(const GroupSendGroupMessageRequest &msg)
{
    // Every reply record is marked valid with code 0. langIds come from messageLangIds, so the
    // source language is in them only when srcContent is non-empty.
    Data data;
    data.valid = true;
    data.code = 0;
    data.sessionId = msg.sessionId;
    data.offset = msg.offset;
    data.duration = msg.duration;
    data.srcLang = msg.srcLang;
    data.transLanguages = msg.transLanguages;
    data.langIds = messageLangIds(msg);
    return data;
}

// The reply's log line: a warning when it came late.
QDebug replyLog(const char *slot, qint64 elapsed, const GroupSendGroupMessageRequest &msg)
{
    // Above kSlowReplyMs the line is a warning. For example, 4001 ms warns and exactly 4000 ms is
    // still info. The returned stream lets the caller append fields, and it is written out when
    // its last copy is destroyed.
    QDebug line = elapsed > GroupMessageRouter::kSlowReplyMs ? warning() : info();
    line << slot << (elapsed > GroupMessageRouter::kSlowReplyMs ? " finish but cost too much" : " finish")
         << ", elapsedTime:" << elapsed << "ms, offset:" << msg.offset << ", duration:" << msg.duration
         << ", groupId:" << msg.groupId << ", srcLang:" << msg.srcLang << ", srcContent:" << msg.srcContent;
    return line;
}

} // namespace

void GroupMessageRouter::slot_im_recvMyOwnMTTextReply(const GroupSendGroupMessageRequest &msg, const QString &content)
{
    const char *slot = "slot_im_recvMyOwnMTTextReply";
    const qint64 at = now();
    GroupSendGroupMessageRecognizing record;
    if (!replyApplies(slot, false, msg, content, at, record))
        return;
    const quint64 offset = msg.offset.toULongLong();
    const quint64 duration = msg.duration.toULongLong();
    const MTTextData data = translationData<MTTextData>(msg);
    // The machine translation is stored under the sentence key along with the source text it was
    // made for.
    m_store.insertMTTextData(offset, duration, msg.srcContent, data);
    // Machine reply time always counts from the sentence's creation.
    replyLog(slot, at - record.createTime, msg) << ", tarLangs:" << joinIds(data.langIds) << ", content:" << content;

    // Refreshes the host's row for this reply's languages. The last argument is true in this file
    // only for deletions.
    m_merger.updateTransSentenceRefView(SendGroupMessageMTText, offset, duration, data.langIds, false);

    // Marking the record finished makes replyApplies refuse any repeat of this reply. The stamp
    // also becomes the start for timing the refined replies.
    record.isMTTextFinished = true;
    record.mtTextFinishedTime = at;
    m_store.updateOffsetAndDuration(offset, duration, record);
}

void GroupMessageRouter::slot_im_recvMyOwnMTTextCompletionReply(const GroupSendGroupMessageRequest &msg,
                                                                const QString &content)
{
    const char *slot = "slot_im_recvMyOwnMTTextCompletionReply";
    const qint64 at = now();
    GroupSendGroupMessageRecognizing record;
    if (!replyApplies(slot, true, msg, content, at, record))
        return;
    const quint64 offset = msg.offset.toULongLong();
    const quint64 duration = msg.duration.toULongLong();
    MTTextCompletionData data = translationData<MTTextCompletionData>(msg);
    // The refined source text is the message's own srcContent.
    data.optimizeContent = msg.srcContent;
    // The refined source is added as a language of its own when no pair already has the source
    // language. For example, srcLang "1" with pairs "2" and "3" becomes pairs 2, 3 and 1.
    bool hasSource = false;
    for (const auto &pair : data.transLanguages)
        hasSource = hasSource || pair.first == msg.srcLang;
    if (!hasSource)
        data.transLanguages.append(qMakePair(msg.srcLang, msg.srcContent));
    // The store merges this reply into what earlier refined replies for the sentence left.
    m_store.updateMTTextCompletionData(offset, duration, msg.srcContent, data);
    replyLog(slot, at - (record.mtTextFinishedTime > 0 ? record.mtTextFinishedTime : record.createTime), msg)
        << ", updateIds tarLangs:" << joinIds(data.langIds) << ", optimizeContent:" << data.optimizeContent
        << ", content:" << content;

    // The flag is read before the store is asked again. That way the change from an incomplete to
    // a complete source is seen exactly once.
    const bool sourceWasComplete = record.isMTTextCompletionSrcLangCompleted;
    // Both completion flags come from the store's merged state, not from this message alone. Once
    // the whole reply is complete, later refined replies are refused.
    record.isMTTextCompletionCompleted = m_store.isMTTextCompletionDataCompleted(offset, duration);
    const bool sourceComplete = m_store.isMTTextCompletionSrcLangDataCompleted(offset, duration);
    record.isMTTextCompletionSrcLangCompleted = sourceComplete;

    QVector<int> ids = data.langIds;
    if (sourceComplete && !sourceWasComplete) {
        // Refined texts that came before the source went out as partial updates, which the subtitle panes
        // do not show: the update that completes the source carries every language refined so far.
        if (const MTTextCompletionData *merged = m_store.findMTTextCompletionDataByOffsetAndDuration(offset, duration))
            ids = refinedLangIds(*merged);
    }
    // A complete source sends a full completion update, and anything less sends a partial one.
    m_merger.updateTransSentenceRefView(sourceComplete ? SendGroupMessageMTTextCompletion
                                                        : SendGroupMessageMTTextCompletionPart,
                                         offset, duration, ids, false);

    record.mtTextCompletionTime = at;
    // The record is written back on every applied refined reply, so the completion flags and the
    // stamp persist.
    m_store.updateOffsetAndDuration(offset, duration, record);
}

// ---------------------------------------------------------------- report messages

void GroupMessageRouter::slot_im_recvGroupReportMessage(const QString &userId, const QString &groupId,
                                                        const QString &content)
{
    // This is the same held-group rule as for text messages.
    const QString held = m_actions.classGroupId();
    if (!held.isEmpty() && held != groupId) {
        critical() << "slot_im_recvGroupReportMessage groupId error, m_groupID:" << held << ", groupId:" << groupId
                   << ", userId:" << userId << ", content:" << content;
        return;
    }
    if (userId.isEmpty() || content.isEmpty()) {
        warning() << "slot_im_recvGroupReportMessage userId or content is empty, groupId:" << groupId
                  << ", userId:" << userId << ", content:" << content;
        return;
    }
    QString fromUserId;
    QString key;
    QString value;
    // The payload yields the sender, a key and a value. Every branch below decides from these.
    if (!ServiceD::GroupGroupReportMessageUnmarshal(content.toUtf8(), fromUserId, key, value)) {
        critical() << "slot_im_recvGroupReportMessage, unmarshal failed, userId:" << userId << ", groupId:" << groupId
                   << ", content:" << content;
        return;
    }
    info() << "slot_im_recvGroupReportMessage, userId=" << userId << ", groupId=" << groupId
           << ", fromUserId:" << fromUserId << ", key:" << key << ", value:" << value << ", content:" << content;
    const QString host = m_actions.hostUserId();
    // Reports sent by the host are dropped. A report with an empty sender passes on.
    if (!fromUserId.isEmpty() && fromUserId == host) {
        warning() << "slot_im_recvGroupReportMessage message from local, ignore, fromUserId=" << fromUserId
                  << ", m_userInfo.id=" << host << ", key=" << key << ", value=" << value << ", content=" << content;
        return;
    }

    // The check sees the raw content and the key, and any non-empty reason stops the report.
    const QString problem = GroupMessageCheck::reportProblem(content, key);
    if (!problem.isEmpty()) {
        warning() << "slot_im_recvGroupReportMessage refused, " << problem << ", userId=" << userId
                  << ", groupId=" << groupId << ", fromUserId:" << fromUserId << ", key:" << key;
        return;
    }

    // OPTIMIZER_SWITCH passes every check but has no effect here.
    if (key == "OPTIMIZER_SWITCH")
        return;
    if (key == "MEETING_SWITCH") {
        info() << "slot_im_recvGroupReportMessage MEETING_SWITCH, value=" << value;
        // Whether speech should run, not a flip: the session knows whether it runs.
        const int meetingSwitch = value.toInt();
        info() << "slot_im_recvGroupReportMessage meetingSwitch start, value=" << meetingSwitch;
        m_actions.applyMeetingSwitch(meetingSwitch);
        info() << "slot_im_recvGroupReportMessage meetingSwitch finish, value=" << meetingSwitch;
        return;
    }
    if (key == "SRT_SWITCH") {
        info() << "slot_im_recvGroupReportMessage SRT_SWITCH, value=" << value;
        // Value 0 becomes pause 1, and any other value, a non-number included, becomes pause 0.
        // For example, "1" gives 0.
        const int pause = value.toInt() == 0 ? 1 : 0;
        // The full or the normal desk show is chosen, and the pause goes out only if that one
        // exists.
        const bool full = m_actions.isFullDeskshow();
        if (m_actions.hasDeskShow(full))
            m_actions.emitDeskPauseInput(full, pause);
        return;
    }
    if (key == "CLEAN_SRT") {
        info() << "slot_im_recvGroupReportMessage CLEAN_SRT, value=" << value;
        const bool full = m_actions.isFullDeskshow();
        // Clearing goes out only while the chosen desk show is shown, and it carries the value as
        // a number.
        if (m_actions.isDeskShowShown(full))
            m_actions.emitDeskCleanContent(full, value.toInt());
        return;
    }
    if (key == "HOTWORDS_RELOAD") {
        info() << "slot_im_recvGroupReportMessage HOTWORDS_RELOAD, value=" << value;
        // The two reloads run in this order.
        m_actions.do_GroupLibraryOptionsSelect();
        m_actions.do_phrase_selectByUserId();
        return;
    }
    if (key == "DETECT_LANG") {
        info() << "slot_im_recvGroupReportMessage DETECT_LANG, value=" << value;
        m_actions.slot_langch3result(value);
        return;
    }
    if (key == "UPDATE_SRT") {
        // Only post-edits use the sender, and they use it to guard the host's own source text.
        postEdited(userId, fromUserId, value);
        return;
    }
    if (key == "DELETE_SRT") {
        deleted(userId, value);
        return;
    }
    if (key == "SPEAKER_UPDATED") {
        info() << "slot_im_recvGroupReportMessage SPEAKER_UPDATED, value=" << value;
        m_actions.speakerUpdated(userId, value);
        return;
    }
    // An unknown key is only logged at debug level.
    debug() << "slot_im_recvGroupReportMessage unknown key, ignore, key:" << key;
}

void GroupMessageRouter::postEdited(const QString &userId, const QString &fromUserId, const QString &value)
{
    info() << "slot_im_recvGroupReportMessage UPDATE_SRT, value=" << value;
    GroupPostEditedData data;
    // The flag is false for post-edits and true for deletions, on the same data type.
    if (!ServiceD::GroupGroupPostEditedDataUnmarshal(false, value.toUtf8(), data)) {
        critical() << "GroupGroupPostEditedDataUnmarshal, unmarshal failed, userId:" << userId << ", value:" << value;
        return;
    }
    const quint64 offset = data.offset.toULongLong();
    const quint64 duration = data.duration.toULongLong();
    // A report that names nobody is still taken (the service sends some itself), but not to wipe out what
    // the host said: an empty text for the source of the host's own sentence.
    if (fromUserId.isEmpty()) {
        // A sentence found here is one of the host's own. Without one, no pair is refused.
        const GroupSendGroupMessageRecognizing *own = m_store.findByOffsetAndDuration(offset, duration);
        for (const auto &pair : data.contents) {
            // A pair is refused only when all three hold: the sentence is the host's, the pair's
            // language equals its source language, and its text is blank after trimming. With
            // source 1, pair ("1", "  ") refuses the whole report, while ("2", "") passes.
            if (own && pair.first.toInt() == own->srcLang.toInt() && pair.second.trimmed().isEmpty()) {
                warning() << "slot_im_recvGroupReportMessage UPDATE_SRT refused, it would empty the host's source "
                             "text and names no sender, offset:"
                          << offset << ", duration:" << duration << ", lang:" << pair.first;
                return;
            }
        }
    }
    // Every pair's language is refreshed, one from a non-numeric id included, as 0.
    QVector<int> ids;
    for (const auto &pair : data.contents)
        ids.append(pair.first.toInt());
    // The store receives the raw value as well as the parsed data.
    m_store.updateGroupPostEditedData(offset, duration, value, data);
    m_merger.updateTransSentenceRefView(SendGroupMessagePostEdited, offset, duration, ids, false);
}

void GroupMessageRouter::deleted(const QString &userId, const QString &value)
{
    info() << "slot_im_recvGroupReportMessage DELETE_SRT, value=" << value;
    GroupPostEditedData data;
    if (!ServiceD::GroupGroupPostEditedDataUnmarshal(true, value.toUtf8(), data)) {
        critical() << "GroupGroupPostEditedDataUnmarshal, unmarshal failed, userId:" << userId << ", value:" << value;
        return;
    }
    const quint64 offset = data.offset.toULongLong();
    const quint64 duration = data.duration.toULongLong();
    // A source language of 0 or below is taken to mean the sentence is not known, and nothing is
    // deleted.
    const int srcLangId = m_store.getSrcLangIDByOffsetAndDuration(offset, duration);
    if (srcLangId <= 0) {
        info() << "DELETE_SRT srcLangID <= 0, srcLangID=" << srcLangId << ", offset=" << offset
               << ", duration=" << duration;
        return;
    }
    QVector<int> langs;
    // The target languages come from the store, not from the report.
    if (!m_store.getTarLangsByOffsetAndDuration(offset, duration, langs)) {
        info() << "DELETE_SRT getTarLangsByOffsetAndDuration failed, offset:" << offset << ", duration:" << duration;
        return;
    }
    // The source language goes last when the stored targets lack it.
    if (!langs.contains(srcLangId))
        langs.append(srcLangId);
    // Every language of the sentence becomes a single space: the text that wins over all others.
    QVector<int> updateIds;
    // The report's own contents are dropped and rebuilt from the stored languages. A deletion
    // therefore covers every language the sentence has, whatever the report listed.
    data.contents.clear();
    // Duplicate ids and ids of 0 or below are skipped. Each remaining language gets exactly one
    // pair.
    for (int id : langs) {
        if (id <= 0 || updateIds.contains(id))
            continue; // a translation code the table does not know names no language
        updateIds.append(id);
        data.contents.append(qMakePair(QString::number(id), QStringLiteral(" ")));
    }
    m_store.updateGroupPostEditedData(offset, duration, value, data);
    // The true argument marks this refresh as a deletion.
    m_merger.updateTransSentenceRefView(SendGroupMessagePostEdited, offset, duration, updateIds, true);
    // Both lists are logged so that skipped languages show up.
    info() << "slot_im_recvGroupReportMessage DELETE_SRT, offset:" << offset << ", duration:" << duration
           << ", langIds:" << joinIds(langs) << ", updateIds:" << joinIds(updateIds);
}
