/*
 * Holds every result about each sentence of the speech timeline in its own keyed store: the host's
 * recognitions, machine translations, refined translations, post-edits, speaker diarization, other
 * members' messages, and the rows already shown. Keys are offset and duration, plus the user id
 * for members. Partial and final results pass through placeUtterance, so an utterance keeps one
 * entry, while later translation replies are merged per language. Readers gather one sentence's
 * records into a Sources value, from which langContent picks each language's text by precedence to
 * build a SentenceInfo. checkSentenceProcessingTimeout uses the settable clock to mark overdue
 * final sentences and reports them through the view-update callback.
 */
#include "sentencestore.h"

#include "transcriptcontext.h"

#include <QDateTime>
#include <QDebug>
#include <QLoggingCategory>
#include <QStringList>

namespace {

// A sentence of a hundred languages makes a hundred debug lines per recognition: they are formatted only
// when the default category lets debug messages through (the log file never writes them).
#define logDebug()                                                                                              \
    for (bool debugOn = QLoggingCategory::defaultCategory()->isDebugEnabled(); debugOn; debugOn = false)       \
    qDebug().noquote().nospace()
// The logDebug macro's for loop runs its body at most once, so nothing streamed after logDebug()
// is evaluated when debug output is off. These helpers always format their arguments. noquote and
// nospace print strings bare, so every separator must be written in the call, as in ", offset:".
QDebug logInfo() { return qInfo().noquote().nospace(); }
QDebug logWarning() { return qWarning().noquote().nospace(); }
QDebug logCritical() { return qCritical().noquote().nospace(); }

// Formats ids for the log as comma-separated decimals: {3,17} gives "3,17", and an empty vector
// gives an empty string.
QString joinIds(const QVector<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(',');
}

// Merges the pairs of a newer reply into the stored ones: a language already held is replaced in place, a
// new language is appended. With keepOnEmpty an empty newer text leaves the held one.
void mergePairs(LangTextPairs &merged, const LangTextPairs &newer, bool keepOnEmpty)
{
    // With keepOnEmpty false, merged [("1","a"),("2","b")] and newer [("2",""),("3","c")] give
    // [("1","a"),("2",""),("3","c")]; with keepOnEmpty true, "b" stays. Ids are compared as text,
    // so "2" and "02" count as different languages. Each newer pair scans the held list.
    for (const auto &pair : newer) {
        bool found = false;
        for (auto &held : merged) {
            if (held.first == pair.first) {
                if (!keepOnEmpty || !pair.second.isEmpty())
                    held = pair;
                found = true;
                break;
            }
        }
        if (!found)
            merged.append(pair);
    }
}

// A keyed insert: the record replaces the one held under its key, or is appended. True when appended.
template <typename Store, typename Record>
bool replaceOrAppend(Store &store, const SentenceKey &key, const Record &record)
{
    // find returns the first entry with the key, and only that entry is overwritten, whole, with
    // no merge.
    if (Record *held = store.find(key)) {
        *held = record;
        return false;
    }
    store.append(key, record);
    return true;
}

// Index i of the result is the id of pair i, which lets langContent walk ids and pairs with one
// counter. A non-numeric id text becomes 0, which no langID above 0 matches.
QVector<int> pairLangIds(const LangTextPairs &pairs)
{
    QVector<int> ids;
    ids.reserve(pairs.size());
    for (const auto &pair : pairs)
        ids.append(pair.first.toInt());
    return ids;
}

// The languages that only a few recognition models cover: the service translates their finals slowly, so
// they are timed out like refined-mode sentences.
bool isSlowTranslationLang(int langId)
{
    return langId == 44 || langId == 57 || langId == 92 || langId == 98;
}

bool isPartialFromOther(const GroupSendGroupMessageRequest &msg)
{
    return msg.type.toInt() == SendGroupMessageRecognizing;
}

// insertUtterance appends on NotHeld and overwrites on FinalHeld, whereas
// updateGroupSendGroupMessageFromOther merges on both.
enum class Utterance {
    Dropped,   // a partial after its utterance's final
    Placed,    // took the place of the utterance's partial(s)
    FinalHeld, // the final itself is held under this key
    NotHeld,   // the store holds nothing of the utterance
};

// Keeps one entry per utterance in a store of partial and final results: a partial replaces the held
// partial, a final takes the place of the partials under its own key, a partial after the final is
// dropped. sameUtterance(key) tells the entries of the utterance, isFinal(record) a held record's kind.
template <typename Store, typename Key, typename Record, typename SameUtterance, typename IsFinal>
Utterance placeUtterance(Store &store, const Key &key, const Record &record, bool recordIsFinal,
                         SameUtterance sameUtterance, IsFinal isFinal)
{
    // One pass finds the utterance's final and its first partial. The final found is an entry
    // whose key equals the new key if there is one, else the first final.
    int finalAt = -1;
    int partialAt = -1;
    for (int i = 0; i < store.size(); ++i) {
        if (!sameUtterance(store.keyAt(i)))
            continue;
        if (isFinal(store.at(i))) {
            if (finalAt < 0 || store.keyAt(i) == key)
                finalAt = i;
        } else if (partialAt < 0) {
            partialAt = i;
        }
    }
    // Worked case at offset 100, with partial (100,20) held. Partial (100,35) replaces it in
    // place, key and record, and gives Placed. Final (100,50) then replaces (100,35) the same way.
    // A later partial (100,60) finds the final and is Dropped. A repeated final (100,50) gives
    // FinalHeld.
    if (!recordIsFinal) {
        if (finalAt >= 0)
            return Utterance::Dropped;
        if (partialAt < 0)
            return Utterance::NotHeld;
        store.replaceAt(partialAt, key, record);
        return Utterance::Placed;
    }
    // A final whose duration differs from the held final's is not FinalHeld. With no partial left
    // it returns NotHeld, so the caller may end up holding two finals for one offset.
    if (finalAt >= 0 && store.keyAt(finalAt) == key)
        return Utterance::FinalHeld;
    if (partialAt < 0)
        return Utterance::NotHeld;
    store.replaceAt(partialAt, key, record);
    // Walks backwards so that removeAt does not shift indices still to visit. Nothing before
    // partialAt is removed, because partialAt is the utterance's first partial.
    for (int i = store.size() - 1; i > partialAt; --i)
        if (sameUtterance(store.keyAt(i)) && !isFinal(store.at(i)))
            store.removeAt(i);
    return Utterance::Placed;
}

// The insert of a store of partial and final results keyed by (offset, duration), one entry per offset.
// NotHeld means the record was appended.
template <typename Store, typename Record, typename IsFinal>
Utterance insertUtterance(Store &store, const SentenceKey &key, const Record &record, bool recordIsFinal,
                          IsFinal isFinal)
{
    // An utterance here is every entry sharing the offset, whatever its duration, so a longer
    // partial at the same offset replaces the shorter one.
    const quint64 offset = key.offset;
    const Utterance placed = placeUtterance(
        store, key, record, recordIsFinal, [offset](const SentenceKey &k) { return k.offset == offset; }, isFinal);
    // FinalHeld means an entry with this exact key exists, so find is not null here; the repeated
    // final overwrites it whole.
    if (placed == Utterance::FinalHeld)
        *store.find(key) = record;
    else if (placed == Utterance::NotHeld)
        store.append(key, record);
    return placed;
}

} // namespace

// Everything that may hold a text for one sentence, looked up once, with the language ids of each source
// read once, so that a sentence of a hundred languages costs a hundred small scans, not a hundred store
// searches.
struct SentenceStore::Sources
{
    // The pointers point into the stores. An insert or removal can move or drop the entries they
    // reach, so a Sources value is built and used within one const call.
    const GroupSendGroupMessageRecognizing *rec = nullptr;
    QVector<QPair<int, QString>> quick; // translations in key order, text code read as language id
    const MTTextData *mt = nullptr;
    // mtIds[i] is the id of mt->transLanguages[i], and the same holds for completionIds and
    // postEditIds. langContent indexes each pair list with the id list's counter.
    QVector<int> mtIds;
    const MTTextCompletionData *completion = nullptr;
    QVector<int> completionIds;
    const GroupPostEditedData *postEdit = nullptr;
    QVector<int> postEditIds;
};

// The default clock is the wall clock in ms since 1970, the unit the time-out compares createTime
// in.
SentenceStore::SentenceStore(const TranscriptContext &context)
    : m_context(context)
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

// now() and the time-out follow whatever clock is set here. It must count in the same unit as the
// records' createTime.
void SentenceStore::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

// Without a callback, time-outs are still marked on the records and logged, but no update is sent.
void SentenceStore::setViewUpdate(ViewUpdate update)
{
    m_viewUpdate = std::move(update);
}

qint64 SentenceStore::now() const
{
    return m_clock();
}

// ---- lookups ----

GroupSendGroupMessageRecognizing *SentenceStore::findByOffsetAndDuration(quint64 offset, quint64 duration)
{
    // Exact match on both offset and duration: a partial stored under another duration at the same
    // offset is not found.
    return m_recognitions.find({offset, duration});
}

const GroupSendGroupMessageRecognizing *SentenceStore::findByOffsetAndDuration(quint64 offset,
                                                                               quint64 duration) const
{
    return m_recognitions.find({offset, duration});
}

// The user id is part of the key, so two members' sentences with the same offset and duration stay
// apart.
GroupSendGroupMessageRequest *SentenceStore::findGroupMessageFromOtherByOffsetAndDuration(const QString &userId,
                                                                                         quint64 offset,
                                                                                         quint64 duration)
{
    return m_fromOthers.find({offset, duration, userId});
}

const GroupSendGroupMessageRequest *
SentenceStore::findGroupMessageFromOtherByOffsetAndDuration(const QString &userId, quint64 offset,
                                                            quint64 duration) const
{
    return m_fromOthers.find({offset, duration, userId});
}

const GroupSpeechDiarizationData *SentenceStore::findDiarizationDataByOffsetAndDuration(quint64 offset,
                                                                                       quint64 duration) const
{
    // The match is tolerant, not by key. It picks the entry with the latest end (offset +
    // duration) that does not pass the sentence's end by more than kDiarizationMatchAfterEnd. For
    // a sentence spanning 1000 to 1500 and entries ending at 1400 and 1600, both qualify once the
    // limit reaches 1600, and 1600 wins. Starts are never compared, so a segment ending well
    // before the sentence can still match.
    const quint64 limit = offset + duration + kDiarizationMatchAfterEnd;
    int best = -1;
    quint64 bestEnd = 0;
    for (int i = 0; i < m_diarizations.size(); ++i) {
        const SentenceKey &k = m_diarizations.keyAt(i);
        const quint64 end = k.offset + k.duration;
        // The strict greater-than keeps the earlier entry when two ends tie.
        if (end <= limit && (best < 0 || end > bestEnd)) {
            best = i;
            bestEnd = end;
        }
    }
    return best < 0 ? nullptr : &m_diarizations.at(best);
}

bool SentenceStore::hasTransSentenceItem(const QString &userId, quint64 offset, quint64 duration) const
{
    // Rows carry no data; only the presence of the (user, offset, duration) key counts.
    return m_rows.indexOf({offset, duration, userId}) >= 0;
}

const MTTextData *SentenceStore::findMTTextDataByOffsetAndDuration(quint64 offset, quint64 duration) const
{
    return m_mtTexts.find({offset, duration});
}

const MTTextCompletionData *SentenceStore::findMTTextCompletionDataByOffsetAndDuration(quint64 offset,
                                                                                      quint64 duration) const
{
    return m_mtTextCompletions.find({offset, duration});
}

const GroupPostEditedData *SentenceStore::findGroupPostEditedDataByOffsetAndDuration(quint64 offset,
                                                                                    quint64 duration) const
{
    return m_postEdits.find({offset, duration});
}

// ---- inserts and updates ----

bool SentenceStore::insertOffsetAndDuration(quint64 offset, quint64 duration, const QString &text,
                                            const GroupSendGroupMessageRecognizing &data)
{
    // Returns false only for a partial whose utterance already holds its final, so a late partial
    // cannot overwrite a finished sentence. In every other case the data is stored and true is
    // returned.
    const Utterance placed = insertUtterance(m_recognitions, {offset, duration}, data, data.isRecognized,
                                             [](const GroupSendGroupMessageRecognizing &r) { return r.isRecognized; });
    if (placed == Utterance::Dropped) {
        logInfo() << "insertOffsetAndDuration ignored partial after its final, offset:" << offset
                  << ", duration:" << duration << ", text:" << text;
        return false;
    }
    // Logged only when the data was appended, not when it replaced a partial or a repeated final.
    if (placed == Utterance::NotHeld)
        logDebug() << "insertOffsetAndDuration, size:" << m_recognitions.size() << ", offset:" << offset
                   << ", duration:" << duration << ", text:" << text;
    return true;
}

void SentenceStore::insertMTTextData(quint64 offset, quint64 duration, const QString &text, const MTTextData &data)
{
    // A second reply under the same key replaces the first one whole. The completion and post-edit
    // update methods merge instead of calling this when the key is held.
    if (replaceOrAppend(m_mtTexts, {offset, duration}, data))
        logDebug() << "insertMTTextData, size:" << m_mtTexts.size() << ", offset:" << offset
                   << ", duration:" << duration << ", text:" << text;
}

void SentenceStore::insertMTTextCompletionData(quint64 offset, quint64 duration, const QString &text,
                                               const MTTextCompletionData &data)
{
    if (replaceOrAppend(m_mtTextCompletions, {offset, duration}, data))
        logDebug() << "insertMTTextCompletionData, size:" << m_mtTextCompletions.size() << ", offset:" << offset
                   << ", duration:" << duration << ", text:" << text;
}

void SentenceStore::insertGroupPostEditedData(quint64 offset, quint64 duration, const QString &text,
                                              const GroupPostEditedData &data)
{
    if (replaceOrAppend(m_postEdits, {offset, duration}, data))
        logDebug() << "insertGroupPostEditedData, size:" << m_postEdits.size() << ", offset:" << offset
                   << ", duration:" << duration << ", text:" << text;
}

bool SentenceStore::insertGroupSpeechDiarizationData(quint64 offset, quint64 duration, const QString &text,
                                                     const GroupSpeechDiarizationData &data)
{
    // isTranscribed plays the part of isRecognized: an untranscribed diarization result is a
    // partial of its offset.
    const Utterance placed = insertUtterance(m_diarizations, {offset, duration}, data, data.isTranscribed,
                                             [](const GroupSpeechDiarizationData &d) { return d.isTranscribed; });
    if (placed == Utterance::Dropped) {
        logInfo() << "insertGroupSpeechDiarizationData ignored partial after its final, offset:" << offset
                  << ", duration:" << duration << ", text:" << text;
        return false;
    }
    if (placed == Utterance::NotHeld)
        logInfo() << "insertGroupSpeechDiarizationData, size:" << m_diarizations.size() << ", offset:" << offset
                  << ", duration:" << duration << ", text:" << text << ", speaker_id:" << data.speaker_id
                  << ", speaker_name:" << data.speaker_name;
    return true;
}

void SentenceStore::insertGroupSendGroupMessageFromOther(GroupSendGroupMessageRequest msg)
{
    // The mode is read from the context at insert time. The stored message keeps it even if the
    // context's mode changes later, since the merge path never rewrites it.
    msg.accurateTransModeSelected = m_context.isAccurateTransMode();
    // Appends without looking for the key. updateGroupSendGroupMessageFromOther calls this only
    // after its own find failed.
    m_fromOthers.append({msg.offset.toULongLong(), msg.duration.toULongLong(), msg.userId}, msg);
    logInfo() << "insertGroupSendGroupMessageFromOther, size:" << m_fromOthers.size() << ", type=" << msg.type
              << ", updateIds=" << joinIds(msg.updateIds) << ", offset=" << msg.offset
              << ", duration=" << msg.duration;
}

void SentenceStore::insertTransSentenceItem(const QString &userId, quint64 offset, quint64 duration)
{
    // Duplicates are not checked. slot_sentenceItemsRemoved removes one entry per listed key.
    m_rows.append({offset, duration, userId}, true);
    logDebug() << "insertTransSentenceItem, size:" << m_rows.size() << ", userId:" << userId << ", offset:" << offset
               << ", duration:" << duration;
}

bool SentenceStore::updateOffsetAndDuration(quint64 offset, quint64 duration,
                                            const GroupSendGroupMessageRecognizing &data)
{
    // The whole record is replaced, flags such as isTimeout included, which is how
    // checkSentenceProcessingTimeout saves its marks.
    GroupSendGroupMessageRecognizing *held = findByOffsetAndDuration(offset, duration);
    if (!held) {
        logCritical() << "updateOffsetAndDuration not found, offset:" << offset << ", duration:" << duration;
        return false;
    }
    *held = data;
    return true;
}

void SentenceStore::updateMTTextCompletionData(quint64 offset, quint64 duration, const QString &text,
                                               const MTTextCompletionData &data)
{
    MTTextCompletionData *held = m_mtTextCompletions.find({offset, duration});
    if (!held) {
        insertMTTextCompletionData(offset, duration, text, data);
        return;
    }
    // Merges into a copy that is assigned at the end. An empty text in the reply replaces the held
    // one: held [("1","a")] with reply [("1",""),("5","e")] gives [("1",""),("5","e")].
    LangTextPairs merged = held->transLanguages;
    mergePairs(merged, data.transLanguages, false);
    // The first refined source text stays: later replies only add languages.
    if (held->srcLang.isEmpty() && !data.srcLang.isEmpty())
        held->srcLang = data.srcLang;
    if (held->optimizeContent.isEmpty() && !data.optimizeContent.isEmpty())
        held->optimizeContent = data.optimizeContent;
    // langIds follow the latest reply. valid, code, sessionId, offset and duration stay as the
    // first reply set them.
    held->langIds = data.langIds;
    held->transLanguages = merged;
}

void SentenceStore::updateGroupPostEditedData(quint64 offset, quint64 duration, const QString &text,
                                              const GroupPostEditedData &data)
{
    GroupPostEditedData *held = m_postEdits.find({offset, duration});
    if (!held) {
        insertGroupPostEditedData(offset, duration, text, data);
        return;
    }
    // Texts are replaced even when empty, since langContent lets a post-edit win whatever its
    // text.
    mergePairs(held->contents, data.contents, false);
    // Only the record's offset and duration text fields follow the reply; the store key stays the
    // same.
    held->offset = data.offset;
    held->duration = data.duration;
}

bool SentenceStore::updateGroupSendGroupMessageFromOther(const GroupSendGroupMessageRequest &msg)
{
    const UserSentenceKey key{msg.offset.toULongLong(), msg.duration.toULongLong(), msg.userId};
    const int type = msg.type.toInt();
    // Only recognition updates take part in utterance placement. Any other update type of a member
    // goes straight to the merge below.
    if (type == SendGroupMessageRecognizing || type == SendGroupMessageRecognized) {
        // One entry per utterance of each member, as for the host's own recognitions.
        GroupSendGroupMessageRequest record = msg;
        record.accurateTransModeSelected = m_context.isAccurateTransMode();
        // The utterance is this user's entries at this offset. A held record counts as final
        // unless its type is Recognizing, so an entry stored by any other update type also blocks
        // later partials. On Placed, the stamped message takes the entry's place whole, with no
        // merge.
        switch (placeUtterance(
            m_fromOthers, key, record, type == SendGroupMessageRecognized,
            [&key](const UserSentenceKey &k) { return k.offset == key.offset && k.userId == key.userId; },
            [](const GroupSendGroupMessageRequest &m) { return !isPartialFromOther(m); })) {
        case Utterance::Dropped:
            logInfo() << "updateGroupSendGroupMessageFromOther ignored partial after its final, userId:"
                      << msg.userId << ", offset:" << msg.offset << ", duration:" << msg.duration;
            return false;
        case Utterance::Placed:
            logInfo() << "updateGroupSendGroupMessageFromOther, size:" << m_fromOthers.size() << ", userId:"
                      << msg.userId << ", type=" << msg.type << ", offset=" << msg.offset
                      << ", duration=" << msg.duration;
            return true;
        case Utterance::FinalHeld: // a repeated final merges like any later update
        case Utterance::NotHeld:
            break;
        }
    }

    // After NotHeld no entry has this key, so find fails and the message is appended. After
    // FinalHeld, find returns that final for the merge.
    GroupSendGroupMessageRequest *held = m_fromOthers.find(key);
    if (!held) {
        insertGroupSendGroupMessageFromOther(msg);
        return true;
    }
    LangTextPairs merged = held->transLanguages;
    // Here keepOnEmpty is true, unlike the completion merge: held ("2","hola") with update
    // ("2","") keeps "hola".
    mergePairs(merged, msg.transLanguages, true);
    if (!msg.srcLang.isEmpty())
        held->srcLang = msg.srcLang;
    if (!msg.srcContent.isEmpty())
        held->srcContent = msg.srcContent;
    // updateIds are replaced, since they name this update's languages only. The held type,
    // sessionId and mode flag stay as first stored.
    held->updateIds = msg.updateIds;
    held->transLanguages = merged;
    logInfo() << "updateGroupSendGroupMessageFromOther, size:" << m_fromOthers.size() << ", userId:" << msg.userId
              << ", type=" << msg.type << ", updateIds=" << joinIds(msg.updateIds) << ", offset=" << msg.offset
              << ", duration=" << msg.duration;
    return true;
}

// ---- getters ----

SentenceStore::Sources SentenceStore::sourcesOf(quint64 offset, quint64 duration) const
{
    // When the host recognition is missing, only rec is left null and the other stores are not
    // searched, since langContent fails without a recognition anyway.
    Sources s;
    s.rec = findByOffsetAndDuration(offset, duration);
    if (!s.rec)
        return s;
    s.quick.reserve(s.rec->translations.size());
    for (auto it = s.rec->translations.cbegin(); it != s.rec->translations.cend(); ++it)
        s.quick.append({m_context.getLangIdByTextCode(it.key()), it.value()});
    s.mt = m_mtTexts.find({offset, duration});
    if (s.mt)
        s.mtIds = pairLangIds(s.mt->transLanguages);
    s.completion = m_mtTextCompletions.find({offset, duration});
    if (s.completion)
        s.completionIds = pairLangIds(s.completion->transLanguages);
    s.postEdit = m_postEdits.find({offset, duration});
    if (s.postEdit)
        s.postEditIds = pairLangIds(s.postEdit->contents);
    return s;
}

bool SentenceStore::langContent(const Sources &s, int langID, quint64 offset, quint64 duration,
                                QString &content) const
{
    // content is written only by a source that supplies the language. When none does, the caller's
    // value is kept and true is still returned.
    if (langID <= 0) {
        logCritical() << "getLangContentByOffsetAndDuration failed, langID <= 0, langID:" << langID
                      << ", offset:" << offset << ", duration:" << duration;
        return false;
    }
    if (!s.rec) {
        logCritical() << "getLangContentByOffsetAndDuration findByOffsetAndDuration failed, langID:" << langID
                      << ", offset:" << offset << ", duration:" << duration;
        return false;
    }
    // Later sources override earlier ones: speech service, machine translation, refined, post-edit.
    int kind = 0;
    // The recognition's source language takes srcContent, and any other language takes the first
    // non-empty translation with that id. kind serves only the log: 1 partial, 2 final, 3 MT, 4
    // refined, 6 post-edit.
    if (langID == s.rec->srcLang.toInt()) {
        content = s.rec->srcContent;
        kind = s.rec->isRecognized ? 2 : 1;
    } else {
        for (const auto &q : s.quick) {
            if (q.first == langID && !q.second.isEmpty()) {
                content = q.second;
                kind = s.rec->isRecognized ? 2 : 1;
                break;
            }
        }
    }
    // MT can also override the source language when its pairs carry the source id. Empty texts and
    // the "<no value>" text are skipped, and the earlier text stays.
    if (s.mt && s.mt->valid) {
        for (int i = 0; i < s.mtIds.size(); ++i) {
            const QString &text = s.mt->transLanguages.at(i).second;
            if (s.mtIds.at(i) == langID && !text.isEmpty() && text != QLatin1String("<no value>")) {
                content = text;
                kind = 3;
                break;
            }
        }
    }
    // For the source language the refined text is optimizeContent, never a pair, even though the
    // pairs include the source language.
    if (s.completion && s.completion->valid) {
        if (langID != s.rec->srcLang.toInt()) {
            for (int i = 0; i < s.completionIds.size(); ++i) {
                const QString &text = s.completion->transLanguages.at(i).second;
                if (s.completionIds.at(i) == langID && !text.isEmpty() && text != QLatin1String("<no value>")) {
                    content = text;
                    kind = 4;
                    break;
                }
            }
        } else if (!s.completion->optimizeContent.isEmpty()) {
            content = s.completion->optimizeContent;
            kind = 4;
        }
    }
    if (s.postEdit) {
        // A post-edit wins even when blank: a single space is how a deletion reads.
        for (int i = 0; i < s.postEditIds.size(); ++i) {
            // The first pair with the id wins. The merge updates a held id in place, so ids
            // written through it stay unique.
            if (s.postEditIds.at(i) == langID) {
                content = s.postEdit->contents.at(i).second;
                kind = 6;
                break;
            }
        }
    }
    logDebug() << "getLangContentByOffsetAndDuration success, langID:" << langID << ", type:" << kind
               << ", content:" << content;
    return true;
}

bool SentenceStore::getLangContentByOffsetAndDuration(int langID, quint64 offset, quint64 duration,
                                                      QString &content) const
{
    if (langID <= 0) // before any look-up, as the look-ups cannot help it
        return langContent(Sources(), langID, offset, duration, content);
    return langContent(sourcesOf(offset, duration), langID, offset, duration, content);
}

int SentenceStore::getSrcLangIDByOffsetAndDuration(quint64 offset, quint64 duration) const
{
    // srcLang is parsed with toInt, so a non-numeric value gives 0, not the -1 of a missing
    // sentence.
    const GroupSendGroupMessageRecognizing *rec = findByOffsetAndDuration(offset, duration);
    if (!rec) {
        logCritical() << "getSrcLangIDByOffsetAndDuration findByOffsetAndDuration failed, offset:" << offset
                      << ", duration:" << duration;
        return -1;
    }
    return rec->srcLang.toInt();
}

bool SentenceStore::getTarLangsByOffsetAndDuration(quint64 offset, quint64 duration, QVector<int> &langs) const
{
    const GroupSendGroupMessageRecognizing *rec = findByOffsetAndDuration(offset, duration);
    if (!rec) {
        logCritical() << "getTarLangsByOffsetAndDuration findByOffsetAndDuration failed, offset:" << offset
                      << ", duration:" << duration;
        return false;
    }
    // Appends to langs without clearing it, in the map's key order. Codes the context cannot map
    // come through as 0 or below.
    for (auto it = rec->translations.cbegin(); it != rec->translations.cend(); ++it)
        langs.append(m_context.getLangIdByTextCode(it.key()));
    return true;
}

bool SentenceStore::getSentenceInfoByOffsetAndDuration(quint64 offset, quint64 duration, SendGroupMessageType type,
                                                       SentenceInfo &info) const
{
    // One Sources lookup serves the source text and every language below, so each store is
    // searched once per sentence.
    const Sources s = sourcesOf(offset, duration);
    if (!s.rec) {
        logCritical() << "getSentenceInfoByOffsetAndDuration findByOffsetAndDuration failed, offset:" << offset
                      << ", duration:" << duration;
        return false;
    }
    const int srcLangId = s.rec->srcLang.toInt();
    // The source text follows the same precedence as the targets, so a refined or post-edited
    // source replaces the recognised text.
    if (!langContent(s, srcLangId, offset, duration, info.srcContent)) {
        logCritical() << "getSentenceInfoByOffsetAndDuration getLangContentByOffsetAndDuration failed, langID:"
                      << srcLangId << ", offset:" << offset << ", duration:" << duration;
        return false;
    }
    info.createTimeMs = s.rec->createTime;
    info.userId = m_context.hostUserId();
    info.sessionId = s.rec->sessionId;
    info.srcLangId = s.rec->srcLang;
    info.offset = QString::number(offset);
    info.duration = QString::number(duration);
    info.type = type;
    info.isAccurateTrans = s.rec->accurateTransModeSelected;

    QVector<int> seen;
    seen.reserve(s.quick.size());
    // code walks rec->translations in step with s.quick, which sourcesOf built from the same map
    // in the same order, so code.key() is q's text code. It advances on every pass, skipped ones
    // included.
    auto code = s.rec->translations.cbegin();
    for (const auto &q : s.quick) {
        const int id = q.first;
        if (id <= 0) {
            logCritical() << "getSentenceInfoByOffsetAndDuration getLangIdByYCode failed, lang:" << code.key();
        } else {
            // Starting from the quick translation keeps the recognition's text when no later
            // source holds the language. langContent's result is ignored: the id is above 0 and
            // the recognition exists.
            QString content = q.second;
            langContent(s, id, offset, duration, content);
            info.tarContentMap.insert(QString::number(id), content);
            seen.append(id);
        }
        ++code;
    }
    // Every language of the class gets an entry, possibly empty.
    for (int id : m_context.getAllLangIds(srcLangId)) {
        if (seen.contains(id))
            continue;
        QString content;
        langContent(s, id, offset, duration, content);
        info.tarContentMap.insert(QString::number(id), content);
    }
    return true;
}

bool SentenceStore::getSentenceInfoByOffsetAndDurationFromOther(const QString &userId, quint64 offset,
                                                                quint64 duration, SendGroupMessageType type,
                                                                SentenceInfo &info) const
{
    const GroupSendGroupMessageRequest *msg = findGroupMessageFromOtherByOffsetAndDuration(userId, offset, duration);
    if (!msg) {
        logCritical() << "getSentenceInfoByOffsetAndDurationFromOther findGroupMessageFromOtherByOffsetAndDuration "
                         "failed, userId:"
                      << userId << ", offset:" << offset << ", duration:" << duration;
        return false;
    }
    // A member's sentence has no creation time, and srcContent is left as the caller set it. The
    // texts are the held pairs as merged, with no precedence between sources.
    info.createTimeMs = 0;
    info.userId = userId;
    info.sessionId = msg->sessionId;
    info.srcLangId = msg->srcLang;
    info.offset = QString::number(offset);
    info.duration = QString::number(duration);
    info.type = type;
    info.isAccurateTrans = msg->accurateTransModeSelected;
    // The map key is the pair's id text as received.
    for (const auto &pair : msg->transLanguages)
        info.tarContentMap.insert(pair.first, pair.second);
    return true;
}

bool SentenceStore::isMTTextCompletionDataCompleted(quint64 offset, quint64 duration) const
{
    const GroupSendGroupMessageRecognizing *rec = findByOffsetAndDuration(offset, duration);
    if (!rec) {
        logCritical() << "isMTTextCompletionDataCompleted findByOffsetAndDuration failed, offset:" << offset
                      << ", duration:" << duration;
        return false;
    }
    // wanted is every target of the recognition plus its source. Targets {2,3} with source 1 give
    // {2,3,1}. A completion with srcLang "1", an optimizeContent and pairs for 2 and 3 is
    // complete; one lacking 3 is not.
    QVector<int> wanted;
    if (!getTarLangsByOffsetAndDuration(offset, duration, wanted)) {
        logCritical() << "isMTTextCompletionDataCompleted getTarLangsByOffsetAndDuration failed, offset:" << offset
                      << ", duration:" << duration;
        return false;
    }
    const int srcLangId = rec->srcLang.toInt();
    if (!wanted.contains(srcLangId))
        wanted.append(srcLangId);
    const MTTextCompletionData *completion = findMTTextCompletionDataByOffsetAndDuration(offset, duration);
    if (!completion) {
        logCritical() << "isMTTextCompletionDataCompleted findMTTextCompletionDataByOffsetAndDuration failed, offset:"
                      << offset << ", duration:" << duration;
        return false;
    }
    // Without a refined source text the sentence is never complete, whatever pairs have arrived.
    if (completion->srcLang.isEmpty() || completion->optimizeContent.isEmpty())
        return false;
    const QVector<int> have = pairLangIds(completion->transLanguages);
    const int completionSrc = completion->srcLang.toInt();
    for (int id : wanted) {
        // The source id needs no pair, because optimizeContent, checked above, holds its text.
        if (id == completionSrc || have.contains(id))
            continue;
        logWarning() << "isMTTextCompletionDataCompleted lang not found, elapsedTime:" << (now() - rec->createTime)
                     << "ms, srcLang:" << rec->srcLang << ", langid:" << id << ", offset:" << offset
                     << ", duration:" << duration;
        return false;
    }
    return true;
}

bool SentenceStore::isMTTextCompletionSrcLangDataCompleted(quint64 offset, quint64 duration) const
{
    if (!findByOffsetAndDuration(offset, duration)) {
        logCritical() << "isMTTextCompletionSrcLangDataCompleted findByOffsetAndDuration failed, offset:" << offset
                      << ", duration:" << duration;
        return false;
    }
    QVector<int> wanted;
    if (!getTarLangsByOffsetAndDuration(offset, duration, wanted)) {
        logCritical() << "isMTTextCompletionSrcLangDataCompleted getTarLangsByOffsetAndDuration failed, offset:"
                      << offset << ", duration:" << duration;
        return false;
    }
    const MTTextCompletionData *completion = findMTTextCompletionDataByOffsetAndDuration(offset, duration);
    if (!completion) {
        logCritical() << "isMTTextCompletionSrcLangDataCompleted findMTTextCompletionDataByOffsetAndDuration failed, "
                         "offset:"
                      << offset << ", duration:" << duration;
        return false;
    }
    // The targets are fetched only for the failure check above. The answer depends on the refined
    // source fields alone.
    return !completion->srcLang.isEmpty() && !completion->optimizeContent.isEmpty();
}

bool SentenceStore::isGroupSendGroupMessageFromOtherCompleted(const QString &userId, quint64 offset,
                                                              quint64 duration) const
{
    const GroupSendGroupMessageRequest *msg = findGroupMessageFromOtherByOffsetAndDuration(userId, offset, duration);
    if (!msg) {
        logCritical() << "isGroupSendGroupMessageFromOtherCompleted failed, userId:" << userId << ", offset:" << offset
                      << ", duration:" << duration;
        return false;
    }
    // The wanted languages are the record's own pairs and its source, so only the source can be missing.
    return !msg->srcLang.isEmpty() && !msg->srcContent.isEmpty();
}

// ---- time-out and rows ----

void SentenceStore::checkSentenceProcessingTimeout()
{
    // nowMs is read once, so every sentence in one pass is measured against the same instant.
    const qint64 nowMs = now();
    for (int i = 0; i < m_recognitions.size(); ++i) {
        const GroupSendGroupMessageRecognizing &rec = m_recognitions.at(i);
        // Only final recognitions time out, and only in refined mode or for a slow-translation
        // language. A sentence that is already completed or already timed out is skipped, so each
        // one is marked at most once.
        if (!rec.isRecognized)
            continue;
        if (!rec.accurateTransModeSelected && !isSlowTranslationLang(rec.srcLang.toInt()))
            continue;
        if (rec.isMTTextCompletionCompleted || rec.isTimeout)
            continue;
        // Signed: when the wall clock steps back, a sentence "created in the future" has not waited at all.
        const qint64 elapsed = nowMs - rec.createTime;
        // With createTime 10000 and a limit of T ms, the sentence times out on the first pass at
        // or after 10000 + T.
        if (elapsed < kProcessingTimeoutMs)
            continue;
        const SentenceKey key = m_recognitions.keyAt(i);
        // The copy is taken first because updateOffsetAndDuration overwrites the element that rec
        // refers to. Saving the mark makes later passes skip this sentence.
        GroupSendGroupMessageRecognizing marked = rec;
        marked.isTimeout = true;
        marked.timeoutTime = nowMs;
        updateOffsetAndDuration(key.offset, key.duration, marked);

        SendGroupMessageType update;
        const char *what;
        if (marked.accurateTransModeSelected) {
            update = SendGroupMessageMTTextCompletionTimeout;
            what = "], sentence mtCompletion timeout[";
        } else if (!marked.isMTTextFinished) {
            update = SendGroupMessageMTTextTimeout;
            what = "], sentence mtText timeout[";
        } else {
            continue;
        }
        if (m_viewUpdate)
            m_viewUpdate(update, key.offset, key.duration);
        logCritical() << "checkSentenceProcessingTimeout, accurateTransModeSelected["
                      << marked.accurateTransModeSelected << what << elapsed
                      << "], isMTTextFinished:" << marked.isMTTextFinished << ",  offset:" << key.offset
                      << ", duration:" << key.duration << ", srcLang" << marked.srcLang
                      << ", srcContent:" << marked.srcContent;
    }
}

void SentenceStore::slot_sentenceItemsRemoved(const QList<UserSentenceKey> &items)
{
    int removed = 0;
    // Keys not held are ignored. A key listed twice removes two held copies if two exist.
    for (const UserSentenceKey &key : items) {
        const int i = m_rows.indexOf(key);
        if (i >= 0) {
            m_rows.removeAt(i);
            ++removed;
        }
    }
    logInfo() << "Removed " << removed << " sentence items from map, remaining size:" << m_rows.size()
              << ", items size: " << items.size();
}

// Empties every store, rows included. clearTransSentenceItems empties only the rows, so the
// sentence data still answers lookups afterwards.
void SentenceStore::clear()
{
    m_recognitions.clear();
    m_mtTexts.clear();
    m_mtTextCompletions.clear();
    m_postEdits.clear();
    m_diarizations.clear();
    m_fromOthers.clear();
    m_rows.clear();
}

void SentenceStore::clearTransSentenceItems()
{
    m_rows.clear();
}
