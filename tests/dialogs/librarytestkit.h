/*
 * Builds LibraryInfo records field by field and refills the shared g_langList with three fixed
 * languages. chosen is library with the selected flag forced on, and fillLangList replaces the
 * global list's contents rather than adding to them.
 */
#pragma once

// Libraries and a language list for the tests of the library settings windows.

#include "languageitemdata.h"
#include "libraryinfo.h"

#include <QString>
#include <QVector>

namespace librarytest {

inline LibraryInfo library(const QString &id, const QString &name, int wordCount, const QString &srcLang = QString(),
                           const QString &tarLang = QString(), bool selected = false)
{
    LibraryInfo info;
    info.libraryId = id;
    info.libraryName = name;
    info.wordCount = wordCount;
    info.srcLang = srcLang;
    info.tarLang = tarLang;
    info.bSelected = selected;
    return info;
}

inline LibraryInfo chosen(const QString &id, const QString &name, int wordCount = 10, const QString &srcLang = QString(),
                          const QString &tarLang = QString())
{
    // For example, chosen("a", "A") yields wordCount 10, empty languages and bSelected true.
    return library(id, name, wordCount, srcLang, tarLang, true);
}

// Chinese, English and Japanese, as the service lists them.
inline void fillLangList()
{
    // Clearing first means repeated calls, across tests, leave exactly three entries instead of
    // duplicates.
    g_langList.clear();
    const struct
    {
        int id;
        const char *zh;
        const char *en;
        const char *speech;
    } langs[] = {{1, "中文", "Chinese", "zh-CN"}, {2, "英语", "English", "en-US"}, {3, "日语", "Japanese", "ja-JP"}};
    for (const auto &l : langs) {
        LanguageItemData item;
        item.languageId = l.id;
        item.langNameZh = QString::fromUtf8(l.zh);
        item.langNameEn = QString::fromUtf8(l.en);
        // The speech codes are plain ASCII, so Latin-1 reads them, while the names need UTF-8.
        item.speechLanguageCode = QString::fromLatin1(l.speech);
        g_langList.append(item);
    }
}

} // namespace librarytest
