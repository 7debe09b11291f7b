#pragma once

#include <QCoreApplication>
#include <QString>

class QTranslator;

// The interface translation: Chinese is the source language of every text; English comes from the
// built-in English file. One translator is installed at a time. GUI thread only.
class Translation
{
    Q_DECLARE_TR_FUNCTIONS(Translation)

public:
    // Swaps the installed translator for a new one owned by the application: English (type 2) loads the
    // built-in file, any other type stays empty, so every text shows in its Chinese source. The translator
    // it replaces is deleted. Returns false, changing nothing, when the current translator cannot be removed.
    // An English file that does not load leaves the new translator empty (the interface stays Chinese);
    // englishLoaded tells.
    static bool apply(int languageType, bool *englishLoaded = nullptr);
    // The language type currently in force (1 or 2).
    static int current();
    // The name of the interface language in force, in that language ("简体中文" or "English").
    static QString currentLanguageName();
    // The translator installed now; null before the first apply.
    static QTranslator *installed();
    // Where the English file is read from.
    static QString englishFilePath();
};
