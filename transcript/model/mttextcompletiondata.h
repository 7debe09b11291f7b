#pragma once

#include "groupmessagerecords.h"

#include <QString>
#include <QVector>

// The service's refined translation of one of the host's sentences. Replies arrive per language and are
// merged into one record; the pairs include the source language with its refined text.
struct MTTextCompletionData
{
    bool valid = false;
    int code = 0;
    QVector<int> langIds;
    QString sessionId;
    QString offset;
    QString duration;
    QString srcLang;              // source language id, decimal text
    QString optimizeContent;      // the refined source text
    LangTextPairs transLanguages; // (language id text, refined text)
};
