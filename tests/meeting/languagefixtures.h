#pragma once

// Language lists and tables made of bare ids: each language gets the speech code "s<id>" and the text
// code "t<id>".

#include "languageitemdata.h"
#include "mylangcode.h"

#include <QVector>

namespace meetingtest {

inline QVector<LanguageItemData> languageList(const QVector<int> &ids)
{
    QVector<LanguageItemData> list;
    for (int id : ids) {
        LanguageItemData d;
        d.languageId = id;
        d.langNameZh = QString("L%1").arg(id);
        d.speechLanguageCode = QString("s%1").arg(id);
        d.textLanguageCode = QString("t%1").arg(id);
        list.append(d);
    }
    return list;
}

inline MyLangCode languageTable(const QVector<int> &ids)
{
    MyLangCode table;
    table.loadLangOnline(languageList(ids));
    return table;
}

} // namespace meetingtest
