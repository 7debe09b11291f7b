#pragma once

#include "transsentenceiteminfo.h"

// A row of the transcript list. The model never looks inside: it keeps the pointer the list handed out
// and gives it back, until the list announces the row removed.
class TransSentenceItem;

// The transcript list as the merge rules drive it.
class TranscriptRowSink
{
public:
    virtual ~TranscriptRowSink() = default;

    virtual TransSentenceItem *addNewItem(const _TransSentenceItemInfo &info) = 0;
    virtual void updateItem(TransSentenceItem *item, const _TransSentenceItemInfo &info) = 0;
    // The list announces the row removed (SentenceStore::slot_sentenceItemsRemoved) before it deletes it.
    virtual void deleteItem(TransSentenceItem *item) = 0;
    virtual _TransSentenceItemInfo getItemInfo(TransSentenceItem *item) const = 0;
};
