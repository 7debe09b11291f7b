#pragma once

#include <QString>

// One library of words (hot words, sensitive words, terms, optimisation) that a class can use.
struct LibraryInfo
{
    QString libraryId;
    QString libraryType;
    QString srcLang;
    QString tarLang;
    QString libraryName;
    QString userId;
    int wordCount = 0;
    bool bSelected = false;
};
