#pragma once

// The rules of a class start, free of widgets: which starts are taken, the languages and the switches a
// class starts with, the class a resume takes from the active-class reply, and when that reply ends the
// class the client holds. The main window applies the outcomes to its members and widgets. GUI thread.

#include "classstartrecord.h"
#include "replyrecords.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

class ClassStartRules
{
public:
    enum class Decision {
        Start,        // a new class
        MissingParam, // no group id or no source language: logged, nothing changes
        AlreadyHeld,  // a class is held: the second start is dropped without a word
    };
    // heldGroupId is the group of the class the client holds (empty when none).
    static Decision check(const ClassStartRecord &params, const QString &heldGroupId);

    // A language id from its text; 0 when the text is not a number.
    static int langId(const QString &text);

    // The class's source-language set: the source and then the target when the table knows them, then
    // each detect language the table knows and the set does not hold yet, in order. Parts of detectLangs
    // that are not numbers are skipped.
    static QVector<int> sourceLanguageSet(int srcLangId, int tarLangId, const QString &detectLangs,
                                          const std::function<bool(int)> &knownLanguage);

    // Refined translation of the class: "-1" lets the account decide (and then, with the account's
    // feature off, the refined switch is hidden); any other text is taken as a number (0 when none).
    struct RefinedSwitch
    {
        int optimizerSwitch = 0;
        bool hideRefinedSwitch = false;
    };
    static RefinedSwitch refinedSwitch(const QString &optimizerSwitch, int accurateTransEnabled);

    // What the active-class reply says: whether it could be read and was ok, and the class it names.
    struct ActiveClass
    {
        bool usable = false;     // parsed and ok
        bool exists = false;     // the service has an open class for the account
        ClassStartRecord params; // the nine values a resume starts with
        QString startTime;       // as the service writes it
        quint64 lastOffset = 0;
    };
    // The resume's values from a parsed reply: id, slang, secondSrcLang, industryId ("18" when empty),
    // detectLang, audioType, audioChannel, the optimizer switch as decimal text, meetingSwitch "0".
    static ActiveClass fromReply(const GroupActiveGroupSelectReply &reply);

    // The heartbeat's and the class start's query. The class ends only on a good reply that has no class,
    // and only when the class held now is the one that was held when the query was asked: a reply to a
    // query asked before a class started says nothing about that class.
    enum class Ending { Keep, EndClass, StaleReply };
    static Ending endingFor(const ActiveClass &active, const QString &groupIdAtRequest, const QString &heldGroupId);
};
