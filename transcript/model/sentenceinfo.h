#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>

// One sentence as the subtitle windows receive it, carried in a QVariant.
struct SentenceInfo
{
    qint64 createTimeMs = 0;            // the recognition's creation time, ms since 1970; 0 for another member
    QString userId;                     // the speaking user: the host, or the other member
    QString sessionId;                  // recognition session id
    QString srcContent;                 // source text; empty for another member's sentence
    QString srcLangId;                  // source language id, decimal text
    QString offset;                     // 100-ns ticks, decimal text
    QString duration;                   // 100-ns ticks, decimal text
    int type = 0;                       // SendGroupMessageType of the update
    bool isAccurateTrans = true;        // the sentence's refined-translation flag
    QVector<int> updateIds;             // languages whose text this update changes
    QMap<QString, QString> tarContentMap; // language id (decimal text) -> that language's text

    // Registers the type under the name "SentenceInfo"; safe to call repeatedly.
    static int registerMetaType();
};

Q_DECLARE_METATYPE(SentenceInfo)
