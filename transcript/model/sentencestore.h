#pragma once

#include "boundedstore.h"
#include "groupmessagerecords.h"
#include "groupsendgroupmessagerecognizing.h"
#include "groupspeechdiarizationdata.h"
#include "mttextcompletiondata.h"
#include "mttextdata.h"
#include "sendgroupmessagetype.h"
#include "sentencekey.h"
#include "sentenceinfo.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class TranscriptContext;

// Everything the class knows about its sentences, per kind of information, each store keyed by the
// sentence and bounded to its newest 1000 entries: the host's recognitions, the service's machine and
// refined translations of them, post-edits, speaker-attributed results, the other members' sentences and
// which of them the transcript shows as rows. It answers which text wins for a language, whether a sentence is
// complete, builds the record the subtitle windows receive, and times out sentences whose translation
// never came. GUI thread only.
//
// A recognition is kept once per utterance: each partial replaces the previous partial of its offset and
// the final replaces the partials, so the bound holds 1000 sentences, not 1000 partials.
class SentenceStore
{
public:
    static constexpr int kMaxEntries = 1000;
    static constexpr qint64 kProcessingTimeoutMs = 30000;
    static constexpr quint64 kDiarizationMatchAfterEnd = 5000000; // 0.5 s

    using RecognitionStore = BoundedStore<SentenceKey, GroupSendGroupMessageRecognizing, kMaxEntries>;
    using MTTextStore = BoundedStore<SentenceKey, MTTextData, kMaxEntries>;
    using MTTextCompletionStore = BoundedStore<SentenceKey, MTTextCompletionData, kMaxEntries>;
    using PostEditedStore = BoundedStore<SentenceKey, GroupPostEditedData, kMaxEntries>;
    using DiarizationStore = BoundedStore<SentenceKey, GroupSpeechDiarizationData, kMaxEntries>;
    using FromOtherStore = BoundedStore<UserSentenceKey, GroupSendGroupMessageRequest, kMaxEntries>;
    // The sentences the transcript shows a row for; the rows themselves are the transcript's.
    using RowStore = BoundedStore<UserSentenceKey, bool, kMaxEntries>;

    using Clock = std::function<qint64()>; // ms since 1970
    // The host's merge (updateTransSentenceRefView), run by the time-out check.
    using ViewUpdate = std::function<void(SendGroupMessageType type, quint64 offset, quint64 duration)>;

    explicit SentenceStore(const TranscriptContext &context);

    void setClock(Clock clock);
    void setViewUpdate(ViewUpdate update);

    // Lookups; none logs.
    GroupSendGroupMessageRecognizing *findByOffsetAndDuration(quint64 offset, quint64 duration);
    const GroupSendGroupMessageRecognizing *findByOffsetAndDuration(quint64 offset, quint64 duration) const;
    GroupSendGroupMessageRequest *findGroupMessageFromOtherByOffsetAndDuration(const QString &userId, quint64 offset,
                                                                               quint64 duration);
    const GroupSendGroupMessageRequest *findGroupMessageFromOtherByOffsetAndDuration(const QString &userId,
                                                                                     quint64 offset,
                                                                                     quint64 duration) const;
    // The speaker-attributed result ending nearest before (or up to 0.5 s after) the sentence's end.
    const GroupSpeechDiarizationData *findDiarizationDataByOffsetAndDuration(quint64 offset, quint64 duration) const;
    // The transcript shows a row for the sentence.
    bool hasTransSentenceItem(const QString &userId, quint64 offset, quint64 duration) const;
    const MTTextData *findMTTextDataByOffsetAndDuration(quint64 offset, quint64 duration) const;
    const MTTextCompletionData *findMTTextCompletionDataByOffsetAndDuration(quint64 offset, quint64 duration) const;
    const GroupPostEditedData *findGroupPostEditedDataByOffsetAndDuration(quint64 offset, quint64 duration) const;

    // Inserts; the text is for the log line only. The recognition and diarisation inserts return false when
    // they drop a partial that came after its utterance's final.
    bool insertOffsetAndDuration(quint64 offset, quint64 duration, const QString &text,
                                 const GroupSendGroupMessageRecognizing &data);
    void insertMTTextData(quint64 offset, quint64 duration, const QString &text, const MTTextData &data);
    void insertMTTextCompletionData(quint64 offset, quint64 duration, const QString &text,
                                    const MTTextCompletionData &data);
    void insertGroupPostEditedData(quint64 offset, quint64 duration, const QString &text,
                                   const GroupPostEditedData &data);
    bool insertGroupSpeechDiarizationData(quint64 offset, quint64 duration, const QString &text,
                                          const GroupSpeechDiarizationData &data);
    void insertGroupSendGroupMessageFromOther(GroupSendGroupMessageRequest msg);
    void insertTransSentenceItem(const QString &userId, quint64 offset, quint64 duration);

    // Updates. updateOffsetAndDuration changes nothing when the key is unknown and returns false.
    bool updateOffsetAndDuration(quint64 offset, quint64 duration, const GroupSendGroupMessageRecognizing &data);
    void updateMTTextCompletionData(quint64 offset, quint64 duration, const QString &text,
                                    const MTTextCompletionData &data);
    void updateGroupPostEditedData(quint64 offset, quint64 duration, const QString &text,
                                   const GroupPostEditedData &data);
    // False when the message was dropped (a partial after its utterance's final).
    bool updateGroupSendGroupMessageFromOther(const GroupSendGroupMessageRequest &msg);

    // Getters and tests.
    bool getLangContentByOffsetAndDuration(int langID, quint64 offset, quint64 duration, QString &content) const;
    int getSrcLangIDByOffsetAndDuration(quint64 offset, quint64 duration) const;
    bool getTarLangsByOffsetAndDuration(quint64 offset, quint64 duration, QVector<int> &langs) const;
    bool getSentenceInfoByOffsetAndDuration(quint64 offset, quint64 duration, SendGroupMessageType type,
                                            SentenceInfo &info) const;
    bool getSentenceInfoByOffsetAndDurationFromOther(const QString &userId, quint64 offset, quint64 duration,
                                                     SendGroupMessageType type, SentenceInfo &info) const;
    bool isMTTextCompletionDataCompleted(quint64 offset, quint64 duration) const;
    bool isMTTextCompletionSrcLangDataCompleted(quint64 offset, quint64 duration) const;
    bool isGroupSendGroupMessageFromOtherCompleted(const QString &userId, quint64 offset, quint64 duration) const;

    // Marks finals whose translation has not come within 30 s and tells the view; run by the heartbeat.
    void checkSentenceProcessingTimeout();
    // The transcript dropped the rows of these sentences.
    void slot_sentenceItemsRemoved(const QList<UserSentenceKey> &keys);

    // Class end and a fresh window: every store, the post-edits too (keys restart at 0 with the next class,
    // so an old deletion would blank a new sentence).
    void clear();
    // The transcript was cleared: only the rows are gone.
    void clearTransSentenceItems();

    const RecognitionStore &recognitionStore() const { return m_recognitions; }
    const MTTextStore &mtTextStore() const { return m_mtTexts; }
    const MTTextCompletionStore &mtTextCompletionStore() const { return m_mtTextCompletions; }
    const PostEditedStore &postEditedStore() const { return m_postEdits; }
    const DiarizationStore &diarizationStore() const { return m_diarizations; }
    const FromOtherStore &fromOtherStore() const { return m_fromOthers; }
    const RowStore &rowStore() const { return m_rows; }

private:
    struct Sources;
    Sources sourcesOf(quint64 offset, quint64 duration) const;
    bool langContent(const Sources &s, int langID, quint64 offset, quint64 duration, QString &content) const;
    qint64 now() const;

    const TranscriptContext &m_context;
    Clock m_clock;
    ViewUpdate m_viewUpdate;

    RecognitionStore m_recognitions;
    MTTextStore m_mtTexts;
    MTTextCompletionStore m_mtTextCompletions;
    PostEditedStore m_postEdits;
    DiarizationStore m_diarizations;
    FromOtherStore m_fromOthers;
    RowStore m_rows;
};
