#pragma once

#include <QCoreApplication>
#include <QString>

// The interface translation: Chinese is the source language of every text; English comes from the
// built-in ":/resources/tr/tr_en.qm". GUI thread only.
class Translation
{
    Q_DECLARE_TR_FUNCTIONS(Translation)

public:
    // Installs the English translation for language type 2 and removes it for any other value. Returns
    // false when English was asked for but the translation could not be loaded.
    static bool apply(int languageType);
    // The language type currently in force (1 or 2).
    static int current();
    // The name of the interface language in force, in that language ("简体中文" or "English").
    static QString currentLanguageName();
};
