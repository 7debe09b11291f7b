#pragma once

#include <QString>
#include <QVector>

// One language of the service's list. The parser lives with the service client; the record lives here
// because the language table and several windows read the process-wide copy.
struct LanguageItemData
{
    int languageId = 0;
    QString imageUrl;
    QString langHome;
    QString langNameEn;
    QString langNameZh;
    QString speechLanguageCode;
    QString textLanguageCode;
};

// The service's language list, replaced by the main window with each language-list reply. GUI thread only.
extern QVector<LanguageItemData> g_langList;
