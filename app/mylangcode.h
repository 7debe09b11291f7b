#pragma once

#include "langcodeitem.h"
#include "languageitemdata.h"

#include <QString>
#include <QVector>

// The language table: service language id <-> speech code, text code and names. Owned by the main
// window; filled with a built-in list at once and replaced by the service's list when it arrives.
// GUI thread only.
class MyLangCode
{
public:
    MyLangCode();

    void loadLangDefault();
    void loadLangOnline(const QVector<LanguageItemData> &list);
    void setLanguageType(int type);
    int languageType() const { return m_languageType; }

    QString getSpeechCode(int langId) const;
    QString getTextCode(int langId) const;
    QString getLangName(int langId, int languageType) const;
    int getLangIdByTextCode(const QString &textCode) const;
    bool containsLangId(int langId) const;
    const QVector<LangCodeItem> &getLangCodeList() const { return m_langCodeList; }

private:
    const LangCodeItem *find(int langId) const;

    QVector<LangCodeItem> m_langCodeList;
    int m_languageType = 1;
};
