#pragma once

#include <QString>

// One row of the language table.
struct LangCodeItem
{
    int langId = 0;      // the service's language id, unique within the table
    int order = -1;      // place in the language list from 1; -1 for a built-in row that is not listed
    QString nameZh;
    QString nameEn;
    QString speechCode;  // recognition language given to the speech service ("zh-CN")
    QString textCode;    // translation language given to, and reported back by, the speech service ("zh-Hans")
    QString nativeName;
};
