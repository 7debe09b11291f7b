#pragma once

#include "sendgroupmessagetype.h"
#include "transsentenceiteminfo.h"

#include <QString>
#include <QVariant>
#include <QVector>

class LiveTextSink;
class OverlayFeedSink;
class SentenceStore;
class TranscriptContext;
class TranscriptRowSink;

// Where every change of a sentence ends: it reads the sentence's best texts from the store and updates the
// live text boxes, the transcript row (under a small status machine) and the visible subtitle windows
// together. One function for the host's own sentences, one for the other members'. GUI thread only.
class TranscriptMerger
{
public:
    TranscriptMerger(SentenceStore &store, const TranscriptContext &context, TranscriptRowSink &rows,
                     LiveTextSink &liveText, OverlayFeedSink &feed);
    // Tests record the merges they cause by overriding the two entries.
    virtual ~TranscriptMerger() = default;

    virtual void updateTransSentenceRefView(SendGroupMessageType type, qulonglong offset, qulonglong duration,
                                            QVector<int> updateIds = QVector<int>(), bool bDelete = false);
    virtual void updateTransSentenceRefViewFromOther(SendGroupMessageType type, const QString &userId,
                                                     qulonglong offset, qulonglong duration);
    // A second target language was chosen: every row shows the sentence's text in it, where the store has it.
    void refillThirdColumnFromStore(int langId);

private:
    void feed(const QVariant &sentence);
    // The row of a sentence the store knows to be shown; false when there is none.
    bool findRow(const QString &userId, qulonglong offset, qulonglong duration, _TransSentenceItemInfo &info) const;
    void addRow(const _TransSentenceItemInfo &info);
    void writeRow(const _TransSentenceItemInfo &info, bool bDelete);
    // Partials and finals with text for a column rewrite its live box; a partial's text is shown there.
    void updateLiveText(SendGroupMessageType type, qulonglong offset, qulonglong duration, const QString (&texts)[3]);

    SentenceStore &m_store;
    const TranscriptContext &m_context;
    TranscriptRowSink &m_rows;
    LiveTextSink &m_liveText;
    OverlayFeedSink &m_feed;
};
