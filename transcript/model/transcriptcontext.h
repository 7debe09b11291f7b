#pragma once

#include <QString>
#include <QVector>

// What the sentence store and the merge rules read of the class they serve. The main window answers from
// its members; tests answer from a small fixture.
class TranscriptContext
{
public:
    virtual ~TranscriptContext() = default;

    virtual QString hostUserId() const = 0;          // the signed-in user's id
    virtual int srcLangId() const = 0;               // the class's source language, 0 none
    virtual int tarLangId() const = 0;               // its target language, 0 none
    virtual int secondTarLangId() const = 0;         // its second target language, 0 none
    virtual bool isAccurateTransMode() const = 0;    // the class's refined-translation switch, read at update time
    virtual int speechRunStat() const = 0;           // 0 no speech session, 1 running, 2 paused
    virtual bool isSpeechStarted() const = 0;        // the host has started speech in this class
    // The class's languages in use, without exceptId (0 excludes nothing).
    virtual QVector<int> getAllLangIds(int exceptId) const = 0;
    // The language table's id of a translation text code ("zh-Hans"), 0 when the table lacks it.
    virtual int getLangIdByTextCode(const QString &textCode) const = 0;
};
