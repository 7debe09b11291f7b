#pragma once

#include "sentencekey.h"
#include "transsentenceiteminfo.h"

#include <QVector>

// The transcript as the merge rules drive it, one row per sentence, named by the sentence's key (the
// speaking user, offset and duration). Whoever shows the rows keeps them; the model never holds one.
class TranscriptRowSink
{
public:
    virtual ~TranscriptRowSink() = default;

    // A new row for the sentence info.key, info.offset, info.duration.
    virtual void addRow(const _TransSentenceItemInfo &info) = 0;
    virtual void updateRow(const UserSentenceKey &key, const _TransSentenceItemInfo &info) = 0;
    virtual void removeRow(const UserSentenceKey &key) = 0;
    // What the row of the sentence shows; false when there is none.
    virtual bool rowInfo(const UserSentenceKey &key, _TransSentenceItemInfo &info) const = 0;
    // The sentences shown, top row first.
    virtual QVector<UserSentenceKey> rowKeys() const = 0;
};
