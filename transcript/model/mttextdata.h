#pragma once

#include "groupmessagerecords.h"

#include <QString>
#include <QVector>

// The service's machine translation of one of the host's sentences, built from the group's text message.
struct MTTextData
{
    bool valid = false;           // true once built from a message
    int code = 0;
    QVector<int> langIds;         // the source language when the message had a source text, then each translated language once
    QString sessionId;
    QString offset;
    QString duration;
    QString srcLang;              // source language id, decimal text
    LangTextPairs transLanguages; // (language id text, translated text)
};
