#pragma once

#include <QString>

// The status of a transcript row. The row's icon follows it: quick translation, refined, or waiting for
// the refinement with a spinner.
enum TransSentenceItemStatus {
    TransSentenceItemStatusNew = -1,                // a fresh record, not yet given a status
    TransSentenceItemStatusFill = 0,                // the list's empty fill row
    TransSentenceItemStatusRecognized = 1,          // recognised
    TransSentenceItemStatusMTTexted = 2,            // machine translation arrived
    TransSentenceItemStatusMTTextCompleted = 3,     // refined translation complete
    TransSentenceItemStatusPostEditedAccurate = 5,  // post-edited while the class is in refined mode
    TransSentenceItemStatusPostEdited = 6,          // post-edited while the class is in quick mode
    TransSentenceItemStatusAccurateTransing = 99,   // waiting for the refined translation
    TransSentenceItemStatusMTTextCompletionTimeout = 200, // the refined translation timed out
};

// One transcript row: whose sentence, its key, the three column languages and texts, speaker and status.
struct _TransSentenceItemInfo
{
    QString key;              // user id of the speaker's client (the host or another member)
    quint64 offset = 0;       // 100-ns ticks
    quint64 duration = 0;     // 100-ns ticks
    int langId1 = 0;          // the class's source language when the row was made
    int langId2 = 0;          // its target language
    int langId3 = 0;          // its second target language, 0 none
    QString text1;
    QString text2;
    QString text3;
    int speaker_id_type = 0;  // 1 voiceprint match, 2 diarisation label, 3 name set by a speaker update
    QString speaker_id;
    QString speaker_name;
    int sentenceStat = TransSentenceItemStatusNew;
};
