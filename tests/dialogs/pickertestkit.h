#pragma once

// What the language pickers' tests share: language lists, the rows of a picker, and waiting for a
// pop-up's slide to end.

#include "languageitemdata.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <QWidget>

#include <type_traits>

namespace pickertest {

inline LanguageItemData lang(int id, const QString &en, const QString &zh)
{
    LanguageItemData item;
    item.languageId = id;
    item.langNameEn = en;
    item.langNameZh = zh;
    return item;
}

// Languages with ids 1..count, named "Language N" and "语言N".
inline QVector<LanguageItemData> numbered(int count, int firstId = 1)
{
    QVector<LanguageItemData> list;
    for (int i = 0; i < count; ++i)
        list << lang(firstId + i, QString("Language %1").arg(firstId + i), QString::fromUtf8("语言%1").arg(firstId + i));
    return list;
}

// The service's sort of list: real names in both languages.
inline QVector<LanguageItemData> serviceList()
{
    return {lang(1, "Chinese", QString::fromUtf8("中文")),     lang(2, "English", QString::fromUtf8("英语")),
            lang(3, "Japanese", QString::fromUtf8("日语")),    lang(4, "French", QString::fromUtf8("法语")),
            lang(6, "Russian", QString::fromUtf8("俄语")),     lang(7, "Korean", QString::fromUtf8("韩语")),
            lang(11, "Spanish", QString::fromUtf8("西班牙语")), lang(13, "Arabic", QString::fromUtf8("阿拉伯语"))};
}

// The rows a picker's items point at, in position order.
template <typename Picker>
auto rows(const Picker &picker)
{
    using Button = std::remove_pointer_t<decltype(picker.items().first().button)>;
    QList<Button *> list;
    for (const auto &item : picker.items())
        list << item.button;
    return list;
}

template <typename Picker>
auto rowOf(const Picker &picker, int languageId)
{
    for (const auto &item : picker.items())
        if (item.languageId == languageId)
            return item.button;
    return decltype(picker.items().first().button)(nullptr);
}

// The widgets of a kind that live in the picker's list page (rows deleted later are gone once the
// deferred deletions ran).
template <typename Row>
int rowsInPage(QWidget *picker, const QString &namePrefix)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (Row *row : picker->findChild<QWidget *>("widgetB1")->findChildren<Row *>())
        n += row->objectName().startsWith(namePrefix) ? 1 : 0;
    return n;
}

inline bool sliding(QWidget *popup)
{
    for (QPropertyAnimation *a : popup->findChildren<QPropertyAnimation *>())
        if (a->state() == QAbstractAnimation::Running)
            return true;
    return false;
}

} // namespace pickertest
