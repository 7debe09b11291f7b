/*
 * Merges each sentence update into the transcript's rows, the live-text panes and the subtitle
 * windows. updateTransSentenceRefView serves the host's own sentences: it finds the recognition,
 * reads each column's text for the class's languages from the store, drops partials of sentences
 * that already have a final, feeds the subtitle windows, refreshes live text for recognitions,
 * then creates or updates the row with a status chosen from the message type and the row's current
 * status. updateTransSentenceRefViewFromOther does the same for other members, taking the texts
 * straight from the stored request. A row counts as shown only when both the store's row set and
 * the row sink know it; addRow keeps the two in step.
 */
#include "transcriptmerger.h"

#include "livetextsink.h"
#include "overlayfeedsink.h"
#include "sentencestore.h"
#include "transcriptcontext.h"
#include "transcriptrowsink.h"

#include <QDebug>
#include <QVariant>

namespace {

// The log helpers write streamed values without quotes and without spaces between them, so each
// message spells out its own separators.
QDebug logInfo() { return qInfo().noquote().nospace(); }
QDebug logWarning() { return qWarning().noquote().nospace(); }
QDebug logCritical() { return qCritical().noquote().nospace(); }

// The subtitle windows take every kind with text, and the refined part that does not complete the source.
bool feedsOverlays(SendGroupMessageType type)
{
    // This is carriesSentenceText widened by one kind, the refined part; the caller for other
    // members' messages excludes that part again.
    return carriesSentenceText(type) || type == SendGroupMessageMTTextCompletionPart;
}

// The row shows the column texts of the class's languages at the time of the update.
void setColumns(_TransSentenceItemInfo &info, int langId3, const QString (&texts)[3])
{
    // Only the third column's language id is rewritten; langId1 and langId2 keep the ids the row
    // was created with.
    info.langId3 = langId3;
    info.text1 = texts[0];
    info.text2 = texts[1];
    info.text3 = texts[2];
}

void setSpeaker(_TransSentenceItemInfo &info, const GroupSendGroupMessageRecognizing &rec)
{
    info.speaker_id_type = rec.speaker_id_type;
    info.speaker_id = rec.speaker_id;
    info.speaker_name = rec.speaker_name;
}

// A row record for a sentence the list does not show yet.
_TransSentenceItemInfo newRowInfo(const QString &userId, qulonglong offset, qulonglong duration, int stat,
                                  const TranscriptContext &context, const QString (&texts)[3])
{
    // The user id goes into key, which writeRow and addRow later read back as the sentence's user.
    _TransSentenceItemInfo info;
    info.key = userId;
    info.offset = offset;
    info.duration = duration;
    info.sentenceStat = stat;
    info.langId1 = context.srcLangId();
    info.langId2 = context.tarLangId();
    setColumns(info, context.secondTarLangId(), texts);
    return info;
}

} // namespace

TranscriptMerger::TranscriptMerger(SentenceStore &store, const TranscriptContext &context, TranscriptRowSink &rows,
                                   LiveTextSink &liveText, OverlayFeedSink &feed)
    : m_store(store)
    , m_context(context)
    , m_rows(rows)
    , m_liveText(liveText)
    , m_feed(feed)
{
    // The subtitle windows take the sentence through queued connections.
    SentenceInfo::registerMetaType();
}

void TranscriptMerger::feed(const QVariant &sentence)
{
    // Each subtitle window receives the sentence only while it is visible; when both are visible,
    // both receive the same value.
    if (m_feed.isDeskShowVisible())
        m_feed.setDeskMultiTarText(sentence);
    if (m_feed.isDeskShowFullVisible())
        m_feed.setDeskMultiTarTextFull(sentence);
}

bool TranscriptMerger::findRow(const QString &userId, qulonglong offset, qulonglong duration,
                               _TransSentenceItemInfo &info) const
{
    // The sink is asked only when the store records a row, so a row the sink holds but the store
    // has dropped counts as missing.
    return m_store.hasTransSentenceItem(userId, offset, duration)
           && m_rows.rowInfo(UserSentenceKey{offset, duration, userId}, info);
}

void TranscriptMerger::addRow(const _TransSentenceItemInfo &info)
{
    m_rows.addRow(info);
    // The key is inserted only when absent, so repeated adds leave a single entry in the store's
    // row set.
    if (!m_store.hasTransSentenceItem(info.key, info.offset, info.duration))
        m_store.insertTransSentenceItem(info.key, info.offset, info.duration);
}

void TranscriptMerger::writeRow(const _TransSentenceItemInfo &info, bool bDelete)
{
    // Deleting removes the sink's row only; the store's row set is not changed here.
    const UserSentenceKey key{info.offset, info.duration, info.key};
    if (bDelete)
        m_rows.removeRow(key);
    else
        m_rows.updateRow(key, info);
}

void TranscriptMerger::refillThirdColumnFromStore(int langId)
{
    // Each shown row gets its third column refilled for langId; a row whose info cannot be read or
    // whose text lookup fails is left unchanged.
    const QVector<UserSentenceKey> keys = m_rows.rowKeys();
    for (const UserSentenceKey &key : keys) {
        _TransSentenceItemInfo info;
        if (!m_rows.rowInfo(key, info))
            continue;
        // The lookup writes straight into info.text3, and the row is written back only when that
        // lookup succeeds.
        if (m_store.getLangContentByOffsetAndDuration(langId, info.offset, info.duration, info.text3)) {
            qDebug() << "slot_langch2result getLangContentByOffsetAndDuration success, ids:" << langId
                     << ", offset:" << info.offset << ", duration :" << info.duration;
            m_rows.updateRow(key, info);
        }
    }
}

void TranscriptMerger::updateLiveText(SendGroupMessageType type, qulonglong offset, qulonglong duration,
                                      const QString (&texts)[3])
{
    // Column c maps to live-text pane c + 1, and an empty column leaves its pane untouched. A
    // partial replaces the pane with its own text, while a final clears the pane and its segments
    // and adds nothing, so a finished sentence empties the pane.
    for (int c = 0; c < 3; ++c) {
        if (texts[c].isEmpty())
            continue;
        m_liveText.clear(c + 1);
        m_liveText.clearTextSegs(c + 1);
        if (type == SendGroupMessageRecognizing)
            m_liveText.addTextSeg(c + 1, offset, duration, texts[c], false);
    }
}

void TranscriptMerger::updateTransSentenceRefView(SendGroupMessageType type, qulonglong offset, qulonglong duration,
                                                  QVector<int> updateIds, bool bDelete)
{
    // Every kind of update for the host is keyed by the recognition; without one there is nothing
    // to merge.
    const GroupSendGroupMessageRecognizing *found = m_store.findByOffsetAndDuration(offset, duration);
    if (!found) {
        logCritical() << "updateTransSentenceRefView findByOffsetAndDuration failed, offset:" << offset
                      << ", duration:" << duration;
        return;
    }
    // Only recognitions need a running session. Replies, edits, deletions, speakers and time-outs of
    // sentences already spoken still reach their rows after a cancellation.
    if ((type == SendGroupMessageRecognizing || type == SendGroupMessageRecognized) && m_context.speechRunStat() == 0) {
        logInfo() << "updateTransSentenceRefView failed,  m_speechRunStat == 0, offset=" << offset
                  << ", duration=" << duration;
        return;
    }
    // A copy: the sinks call into the windows, which may reach the store again.
    const GroupSendGroupMessageRecognizing rec = *found;
    // The source language is taken from the stored recognition, not from the class; zero or below
    // means it is unknown, and nothing is shown.
    const int srcLangID = m_store.getSrcLangIDByOffsetAndDuration(offset, duration);
    if (srcLangID <= 0) {
        logInfo() << "updateTransSentenceRefView srcLangID <= 0, srcLangID=" << srcLangID << ", offset=" << offset
                  << ", duration=" << duration;
        return;
    }

    const int ids[3] = {m_context.srcLangId(), m_context.tarLangId(), m_context.secondTarLangId()};
    QString texts[3];
    // When there is no second target language the loop stops before the third column, leaving it
    // empty. A failed lookup for any column it reads aborts the whole update.
    for (int c = 0; c < 3; ++c) {
        if (c == 2 && ids[c] <= 0)
            break;
        if (!m_store.getLangContentByOffsetAndDuration(ids[c], offset, duration, texts[c])) {
            logInfo() << "updateTransSentenceRefView getLangContentByOffsetAndDuration failed, ids:" << ids[c]
                      << ", offset:" << offset << ", duration : " << duration;
            return;
        }
    }
    // A deletion passes even when every column is empty, so a blanked sentence can still remove
    // its row.
    if (!bDelete && texts[0].isEmpty() && texts[1].isEmpty() && texts[2].isEmpty()) {
        logWarning() << "updateTransSentenceRefView ignored empty sentence, type:" << type << ", offset:" << offset
                     << ", duration:" << duration;
        return;
    }

    const QString host = m_context.hostUserId();
    if (type == SendGroupMessageRecognizing) {
        // A partial never touches a sentence that already has its final.
        _TransSentenceItemInfo shown;
        if (findRow(host, offset, duration, shown)) {
            const int stat = shown.sentenceStat;
            // Statuses at or above Recognized mean the final has arrived, so a late partial would
            // only overwrite it with older text.
            if (stat >= TransSentenceItemStatusRecognized) {
                logInfo() << "updateTransSentenceRefView failed, sentenceStat >= TransSentenceItemStatusRecognized, type:"
                          << type << ", sentenceStat=" << stat;
                return;
            }
        }
    }

    // In refined-translation mode the plain machine translation is not sent to the subtitle
    // windows. A sentence with no source text is never sent, and the windows get the updateIds of
    // this call.
    if (feedsOverlays(type) && (!m_context.isAccurateTransMode() || type != SendGroupMessageMTText)
        && !texts[0].isEmpty()) {
        SentenceInfo info;
        if (m_store.getSentenceInfoByOffsetAndDuration(offset, duration, type, info)) {
            info.updateIds = updateIds;
            feed(QVariant::fromValue(info));
        }
    }

    if (type == SendGroupMessageRecognizing || type == SendGroupMessageRecognized)
        updateLiveText(type, offset, duration, texts);
    // Partials end here, so the host never gets a row before the sentence's final.
    if (type == SendGroupMessageRecognizing)
        return;

    // The mode recorded on the recognition decides the status, not the class's current switch.
    const bool accurate = rec.accurateTransModeSelected;
    if (type == SendGroupMessageRecognized) {
        _TransSentenceItemInfo info;
        if (findRow(host, offset, duration, info)) {
            // A final may rewrite a row still at Recognized or below, or one waiting for
            // refinement. For example, a row already at MTTexted keeps its translation, and the
            // late final is ignored.
            if (info.sentenceStat != TransSentenceItemStatusAccurateTransing
                && info.sentenceStat > TransSentenceItemStatusRecognized) {
                logInfo() << "updateTransSentenceRefView failed, sentenceStat > TransSentenceItemStatusRecognized, offset:"
                          << offset << ", sentenceStat=" << info.sentenceStat;
                return;
            }
            // In refined mode the row waits at AccurateTransing instead of Recognized.
            info.sentenceStat = accurate ? TransSentenceItemStatusAccurateTransing : TransSentenceItemStatusRecognized;
            setColumns(info, m_context.secondTarLangId(), texts);
            setSpeaker(info, rec);
            writeRow(info, bDelete);
            return;
        }
        info = newRowInfo(
            host, offset, duration,
            accurate ? TransSentenceItemStatusAccurateTransing : TransSentenceItemStatusRecognized, m_context, texts);
        info.speaker_id = rec.speaker_id; // the kind stays 0 on a new row
        info.speaker_name = rec.speaker_name;
        addRow(info);
        return;
    }

    switch (type) {
    case SendGroupMessageMTText:
    case SendGroupMessageMTTextCompletion:
    case SendGroupMessageSpeakerChanged:
    case SendGroupMessagePostEdited:
    case SendGroupMessageMTTextCompletionTimeout:
        break;
    default:
        return; // 100 and 101 change no row
    }
    _TransSentenceItemInfo info;
    // The host's rows are created only by a final, so every later kind needs an existing row.
    if (!findRow(host, offset, duration, info))
        return;
    switch (type) {
    case SendGroupMessageMTText:
        // A machine translation is accepted while the row is below MTTextCompleted or is waiting
        // for refinement; in refined mode the row keeps waiting.
        if (info.sentenceStat < TransSentenceItemStatusMTTextCompleted
            || info.sentenceStat == TransSentenceItemStatusAccurateTransing) {
            info.sentenceStat = accurate ? TransSentenceItemStatusAccurateTransing : TransSentenceItemStatusMTTexted;
        } else {
            logInfo() << "updateTransSentenceRefView failed, sentenceStat > TransSentenceItemStatusMTTexted, offset:"
                      << offset << ", type=" << type << ", sentenceStat=" << info.sentenceStat;
            return;
        }
        break;
    case SendGroupMessageMTTextCompletion:
        // A refinement always marks the row completed, whatever its earlier status.
        info.sentenceStat = TransSentenceItemStatusMTTextCompleted;
        break;
    case SendGroupMessagePostEdited:
        // The recognition's recorded mode picks which of the two post-edited statuses is used.
        info.sentenceStat = accurate ? TransSentenceItemStatusPostEditedAccurate : TransSentenceItemStatusPostEdited;
        break;
    case SendGroupMessageMTTextCompletionTimeout:
        // The time-out check asks for every target language of the recognition, which a refinement of the
        // class's languages need not cover: a row already refined or post-edited keeps saying so.
        if (info.sentenceStat == TransSentenceItemStatusMTTextCompleted
            || info.sentenceStat == TransSentenceItemStatusPostEditedAccurate
            || info.sentenceStat == TransSentenceItemStatusPostEdited) {
            logInfo() << "updateTransSentenceRefView, refined time-out keeps sentenceStat=" << info.sentenceStat
                      << ", offset:" << offset << ", duration:" << duration;
        } else {
            info.sentenceStat = TransSentenceItemStatusMTTextCompletionTimeout;
        }
        break;
    default: // the speaker keeps the status
        break;
    }
    // The columns are refreshed for every kind that reaches this point, but the speaker is copied
    // only for SpeakerChanged.
    setColumns(info, m_context.secondTarLangId(), texts);
    if (type == SendGroupMessageSpeakerChanged)
        setSpeaker(info, rec);
    writeRow(info, bDelete);
}

void TranscriptMerger::updateTransSentenceRefViewFromOther(SendGroupMessageType type, const QString &userId,
                                                           qulonglong offset, qulonglong duration)
{
    QString texts[3];
    const GroupSendGroupMessageRequest *found =
        m_store.findGroupMessageFromOtherByOffsetAndDuration(userId, offset, duration);
    // The speech-started test comes before the lookup, so while speech is stopped a missing
    // message logs nothing critical.
    if (!m_context.isSpeechStarted()) {
        logInfo() << "updateTransSentenceRefViewFromOther failed, m_bT3Y1Started == false, offset=" << offset
                  << ", duration=" << duration;
        return;
    }
    if (!found) {
        logCritical() << "updateTransSentenceRefViewFromOther failed, type=" << type << ", userId=" << userId
                      << ", offset=" << offset << ", duration=" << duration;
        return;
    }
    // The message is copied for the same reason as the host's recognition: the sinks may reach the
    // store again.
    const GroupSendGroupMessageRequest msg = *found;
    const int srcLangId = m_context.srcLangId();
    const int tarLangId = m_context.tarLangId();
    const int secondTarLangId = m_context.secondTarLangId();
    // The columns follow the class's languages; the source text never goes to the third.
    const int msgSrc = msg.srcLang.toInt();
    // The source text fills the first or second column when its language is the class's source or
    // target. For example, with class languages 1, 2 and 3, a message in language 2 with
    // translations for 1 and 3 gives columns [translation 1, source text, translation 3].
    if (msgSrc == srcLangId)
        texts[0] = msg.srcContent;
    if (msgSrc == tarLangId)
        texts[1] = msg.srcContent;
    for (const auto &pair : msg.transLanguages) {
        const int lang = pair.first.toInt();
        if (pair.second.isEmpty() || lang <= 0)
            continue;
        // Translations fill the first two columns only when they are still empty, so the source
        // text wins there. The third column takes every matching translation, so the last pair for
        // that language wins.
        if (lang == srcLangId && texts[0].isEmpty())
            texts[0] = pair.second;
        if (lang == tarLangId && texts[1].isEmpty())
            texts[1] = pair.second;
        if (lang == secondTarLangId)
            texts[2] = pair.second;
    }
    if (texts[0].isEmpty() && texts[1].isEmpty() && texts[2].isEmpty()) {
        logWarning() << "updateTransSentenceRefViewFromOther ignored empty sentence, type:" << type
                     << ", userId:" << userId << ", offset:" << offset << ", duration:" << duration;
        return;
    }
    if (type == SendGroupMessageRecognizing) {
        _TransSentenceItemInfo shown;
        if (findRow(userId, offset, duration, shown)) {
            const int stat = shown.sentenceStat;
            if (stat >= TransSentenceItemStatusRecognized) {
                logWarning() << "updateTransSentenceRefViewFromOther failed, sentenceStat >= "
                                "TransSentenceItemStatusRecognized, userId:"
                             << userId << ", type:" << type << ", offset:" << offset << ", duration:" << duration
                             << ", sentenceStat=" << stat;
                return;
            }
        }
    }
    // Unlike the host's path, the refined part is never sent to the subtitle windows for other
    // members, and the windows get the message's own updateIds.
    if (feedsOverlays(type) && type != SendGroupMessageMTTextCompletionPart && !texts[0].isEmpty()) {
        SentenceInfo info;
        if (m_store.getSentenceInfoByOffsetAndDurationFromOther(userId, offset, duration, type, info)) {
            info.updateIds = msg.updateIds;
            feed(QVariant::fromValue(info));
        }
    }
    if (type == SendGroupMessageRecognizing || type == SendGroupMessageRecognized)
        updateLiveText(type, offset, duration, texts);
    if (type == SendGroupMessageRecognizing)
        return;

    // The lambda reads texts by reference, so it always builds a row from the columns chosen
    // above.
    auto newInfo = [&](int stat) { return newRowInfo(userId, offset, duration, stat, m_context, texts); };
    _TransSentenceItemInfo info;
    const bool hasRow = findRow(userId, offset, duration, info);
    if (type == SendGroupMessageRecognized) {
        if (!hasRow) {
            // Another member's final always starts at Recognized; there is no refined-waiting
            // status on this path.
            addRow(newInfo(TransSentenceItemStatusRecognized));
            return;
        }
        // An existing row is reset to Recognized only while it is below MTTexted or waiting for
        // refinement; any later status keeps its text.
        if (info.sentenceStat == TransSentenceItemStatusAccurateTransing
            || info.sentenceStat < TransSentenceItemStatusMTTexted) {
            info.sentenceStat = TransSentenceItemStatusRecognized;
            setColumns(info, secondTarLangId, texts);
            writeRow(info, false);
        } else {
            logInfo() << "updateTransSentenceRefViewFromOther failed, sentenceStat > TransSentenceItemStatusRecognized, "
                         "userId:"
                      << userId << ", sentenceStat=" << info.sentenceStat;
        }
        return;
    }
    if (type != SendGroupMessageMTText && type != SendGroupMessageMTTextCompletion
        && type != SendGroupMessageSpeakerChanged && type != SendGroupMessagePostEdited)
        return;
    // A translation, refinement or post-edit can create a row that was never shown. A machine
    // translation creates it at MTTexted, and every other kind creates it at MTTextCompleted.
    if (!hasRow) {
        if (type == SendGroupMessageSpeakerChanged)
            return; // another member's rows never carry a speaker
        addRow(newInfo(type == SendGroupMessageMTText ? TransSentenceItemStatusMTTexted
                                                       : TransSentenceItemStatusMTTextCompleted));
        logInfo() << "updateTransSentenceRefViewFromOther failed, sentenceItem not found, userId:" << userId
                  << ", type:" << type << ", offset:" << offset << ", duration:" << duration;
        return;
    }
    switch (type) {
    case SendGroupMessageMTText:
        // A translation never lowers a row that already went past MTTexted.
        if (info.sentenceStat > TransSentenceItemStatusMTTexted) {
            logInfo() << "updateTransSentenceRefViewFromOther failed, sentenceStat > TransSentenceItemStatusMTTexted, "
                         "userId:"
                      << userId << ", offset:" << offset << ", duration:" << duration
                      << ", sentenceStat=" << info.sentenceStat;
            return;
        }
        info.sentenceStat = TransSentenceItemStatusMTTexted;
        break;
    case SendGroupMessageMTTextCompletion:
        // A refinement completes the row only when the store reports every language done;
        // otherwise the row stays at MTTexted.
        info.sentenceStat = m_store.isGroupSendGroupMessageFromOtherCompleted(userId, offset, duration)
                                ? TransSentenceItemStatusMTTextCompleted
                                : TransSentenceItemStatusMTTexted;
        break;
    case SendGroupMessagePostEdited:
        // For other members the class's current switch decides the post-edited status, because no
        // per-sentence mode is recorded.
        info.sentenceStat = m_context.isAccurateTransMode() ? TransSentenceItemStatusPostEditedAccurate
                                                            : TransSentenceItemStatusPostEdited;
        break;
    // SpeakerChanged keeps the status and only the columns are refreshed, since these rows carry
    // no speaker.
    default:
        break;
    }
    setColumns(info, secondTarLangId, texts);
    writeRow(info, false);
}
