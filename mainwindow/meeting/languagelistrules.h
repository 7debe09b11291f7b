#pragma once

// The rules of the service's language list and of the language choices, free of widgets: which ids a
// class keeps when the list is reloaded at class start, the set of spoken languages to detect, and the map
// the speech driver gets for it. The main window applies the results to its windows. GUI thread.

#include "languageitemdata.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class MyLangCode;

class LanguageListRules
{
public:
    static QVector<int> ids(const QVector<LanguageItemData> &list);
    // Same ids as sets (same count, each found in the other).
    static bool sameIds(const QVector<LanguageItemData> &a, const QVector<LanguageItemData> &b);

    // What a class-start reload changes in the class's languages.
    struct ClassLanguages
    {
        QVector<int> fromLanguages; // m_currentFromLanguages
        QVector<int> deskshowLangIds; // m_deskshowLangIDs
        int secondTarLangId = 0;      // m_secondTarLangId
    };
    struct ReloadPlan
    {
        bool fromLanguagesChanged = false; // as a set
        QVector<int> fromLanguages;
        bool deskshowChanged = false;      // by count
        QVector<int> deskshowLangIds;
        bool clearSecondTarget = false;
    };
    // ids is the new list's ids and must not be empty.
    static ReloadPlan planReload(const ClassLanguages &current, const QVector<int> &ids);

    // The detect-language set of a choice: the ids of text (joined by ","; non-numbers skipped) known to the
    // table, without repeats, then the source and the target when > 0, known and not yet there.
    static QVector<int> detectLanguageSet(const QString &text, int srcLangId, int tarLangId, const MyLangCode &table);

    // Speech code -> language id for the speech driver: ids the speech service cannot detect and ids
    // without a speech code are skipped; a later id with the same code replaces an earlier one.
    static QMap<QString, int> detectLanguageMap(const QVector<int> &fromLanguages, const MyLangCode &table,
                                                const std::function<bool(int)> &unsupported);
    // The map's speech codes as the log shows them: "(a, b)".
    static QString mapCodesText(const QMap<QString, int> &map);
};
