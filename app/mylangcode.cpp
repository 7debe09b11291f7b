/*
 * Keeps the table that maps a service language id to its speech code, text code and names, and
 * answers lookups against it. The constructor fills it from a built-in list. loadLangOnline later
 * replaces the whole table with the service's entries, sorted by id and renumbered, but only when
 * the service sends at least one entry. Each lookup scans the list in order, by id or by text
 * code, and gives an empty string, 0 or null when nothing matches.
 */
#include "mylangcode.h"

#include <QDebug>
#include <QMap>

MyLangCode::MyLangCode()
{
    m_langCodeList.clear();
    loadLangDefault();
    m_languageType = 1;
}

// Appends to the list without clearing it; the constructor clears first. A second call would add
// duplicates, and find returns the first of equal ids.
void MyLangCode::loadLangDefault()
{
    // Used until the service's list arrives. The odd values (Malay recognised as en-GB, Ukrainian as
    // ru-RU, Hebrew as ar-AE, Myanmar's placeholders) are what the service has always paired them with.
    struct Row
    {
        int id;
        // Display position: the other rows run 1 to 16 in table order, and two rows carry -1.
        int order;
        const char *zh;
        const char *en;
        const char *speech;
        const char *text;
        const char *native;
    };
    // The literals hold UTF-8 text (Chinese and native names), so each field is converted with
    // fromUtf8 below.
    static const Row rows[] = {
        {1, 1, "中文", "Chinese", "zh-CN", "zh-Hans", "中文"},
        {2, 2, "英语", "English", "en-US", "en", "English"},
        {3, 3, "日语", "Japanese", "ja-JP", "ja", "日本語"},
        {4, 4, "法语", "French", "fr-FR", "fr", "Français"},
        {6, 5, "俄语", "Russian", "ru-RU", "ru", "Pусский"},
        {7, 6, "韩语", "Korean", "ko-KR", "ko", "한국어"},
        {11, 7, "西班牙语", "Spanish", "es-ES", "es", "Español"},
        {13, 8, "阿拉伯语", "Arabic", "ar-SA", "ar", "العربية"},
        {14, 9, "土耳其语", "Turkish", "tr-TR", "tr", "Türkçe"},
        {19, 10, "马来语", "Malay", "en-GB", "ms", "Bahasa Melayu"},
        {23, -1, "印地语", "HindiIndia", "hi-IN", "hi", "हिन्दी"},
        {27, 11, "乌克兰语", "Ukrainian", "ru-RU", "uk", "Українська"},
        {32, 12, "波兰语", "Polish", "pl-PL", "pl", "Polski"},
        {33, 13, "罗马尼亚语", "Romanian", "ro-RO", "ro", "Română"},
        {35, 14, "捷克语", "Czech", "cs-CZ", "cs", "Čeština"},
        {37, 15, "匈牙利语", "Hungarian", "hu-HU", "hu", "Magyar"},
        {39, 16, "希伯莱语", "Rabbinic", "ar-AE", "he", "עִברִית"},
        {44, -1, "缅甸语", "Myanmese", "44_speechCode", "44_textCode", "ဗာရမ် "},
    };
    for (const Row &r : rows) {
        LangCodeItem item;
        item.langId = r.id;
        item.order = r.order;
        item.nameZh = QString::fromUtf8(r.zh);
        item.nameEn = QString::fromUtf8(r.en);
        item.speechCode = QString::fromUtf8(r.speech);
        item.textCode = QString::fromUtf8(r.text);
        item.nativeName = QString::fromUtf8(r.native);
        m_langCodeList.append(item);
    }
}

void MyLangCode::loadLangOnline(const QVector<LanguageItemData> &list)
{
    qInfo() << "loadLangOnline,languageCode size:" << list.size();
    // The map both removes duplicate ids and sorts by id. For example, ids [7, 2, 7] become {2,
    // the second 7}, which then get orders 1 and 2.
    QMap<int, LanguageItemData> byId;
    for (const LanguageItemData &entry : list) {
        qDebug() << "languageId:" << entry.languageId;
        byId.insert(entry.languageId, entry); // the last of equal ids wins
    }
    // An empty or all-duplicate-free-but-empty reply keeps whatever table is loaded now, the
    // built-in one or an earlier online one.
    if (byId.isEmpty())
        return;

    // Cleared only once there is something to replace it with, so the table is never left empty.
    m_langCodeList.clear();
    int order = 1;
    for (auto it = byId.constBegin(); it != byId.constEnd(); ++it) {
        const LanguageItemData &e = it.value();
        LangCodeItem item;
        item.langId = e.languageId;
        item.nameZh = e.langNameZh;
        item.nameEn = e.langNameEn;
        item.nativeName = e.langHome;
        // A missing speech code becomes the id plus a suffix, for example 44 gives
        // "44_speechCode". This keeps every code non-empty.
        item.speechCode = e.speechLanguageCode.isEmpty() ? QString::number(e.languageId) + "_speechCode"
                                                         : e.speechLanguageCode;
        // The service writes "1" where a language has no translation code.
        const QString text = e.textLanguageCode == "1" ? QString() : e.textLanguageCode;
        // Because no text code is empty, getLangIdByTextCode with an empty string finds nothing
        // and returns 0.
        item.textCode = text.isEmpty() ? QString::number(e.languageId) + "_textCode" : text;
        // Order follows ascending id, starting at 1, so a -1 from the built-in list does not
        // survive an online load.
        item.order = order++;
        m_langCodeList.append(item);
    }
}

// Stored without any check. getLangName takes its own type argument and does not read this value.
void MyLangCode::setLanguageType(int type)
{
    m_languageType = type;
}

const LangCodeItem *MyLangCode::find(int langId) const
{
    // The returned pointer points into the vector. It stays valid only until the list is cleared
    // or appended to.
    for (const LangCodeItem &item : m_langCodeList)
        if (item.langId == langId)
            return &item;
    return nullptr;
}

QString MyLangCode::getSpeechCode(int langId) const
{
    const LangCodeItem *item = find(langId);
    return item ? item->speechCode : QString();
}

QString MyLangCode::getTextCode(int langId) const
{
    const LangCodeItem *item = find(langId);
    return item ? item->textCode : QString();
}

QString MyLangCode::getLangName(int langId, int languageType) const
{
    const LangCodeItem *item = find(langId);
    if (!item)
        return QString();
    // Only 2 picks the English name; any other value, such as 0 or 3, gives the Chinese name.
    return languageType == 2 ? item->nameEn : item->nameZh;
}

int MyLangCode::getLangIdByTextCode(const QString &textCode) const
{
    // First match in list order. The result 0 is not an id in the built-in list.
    for (const LangCodeItem &item : m_langCodeList)
        if (item.textCode == textCode)
            return item.langId;
    return 0;
}

bool MyLangCode::containsLangId(int langId) const
{
    return find(langId) != nullptr;
}
