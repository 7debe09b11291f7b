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
class TransSentenceItem;

// Where every change of a sentence ends: it reads the sentence's best texts from the store and updates the
// live text boxes, the transcript row (under a small status machine) and the visible subtitle windows
// together. One function for the host's own sentences, one for the other members'. GUI thread only.
class TranscriptMerger
{
public:
    TranscriptMerger(SentenceStore &store, const TranscriptContext &context, TranscriptRowSink &rows,
                     LiveTextSink &liveText, OverlayFeedSink &feed);

    void updateTransSentenceRefView(SendGroupMessageType type, qulonglong offset, qulonglong duration,
                                    QVector<int> updateIds = QVector<int>(), bool bDelete = false);
    void updateTransSentenceRefViewFromOther(SendGroupMessageType type, const QString &userId, qulonglong offset,
                                             qulonglong duration);

private:
    void feed(const QVariant &sentence);
    void writeRow(TransSentenceItem *row, const _TransSentenceItemInfo &info, bool bDelete);
    // Partials and finals with text for a column rewrite its live box; a partial's text is shown there.
    void updateLiveText(SendGroupMessageType type, qulonglong offset, qulonglong duration, const QString (&texts)[3]);

    SentenceStore &m_store;
    const TranscriptContext &m_context;
    TranscriptRowSink &m_rows;
    LiveTextSink &m_liveText;
    OverlayFeedSink &m_feed;
};
