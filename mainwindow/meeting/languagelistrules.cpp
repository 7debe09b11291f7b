/*
 * Works out a class's language lists without touching any widget. planReload trims the class's
 * chosen languages to those a reloaded service list still holds, and reports what changed.
 * detectLanguageSet turns a comma-joined choice plus source and target into the set of spoken
 * languages. detectLanguageMap and mapCodesText turn that set into the speech-code map and its log
 * text. All methods are static and share no state.
 */
#include "languagelistrules.h"

#include "common.h"
#include "mylangcode.h"

#include <QStringList>

QVector<int> LanguageListRules::ids(const QVector<LanguageItemData> &list)
{
    QVector<int> out;
    out.reserve(list.size());
    for (const LanguageItemData &item : list)
        out.append(item.languageId);
    return out;
}

bool LanguageListRules::sameIds(const QVector<LanguageItemData> &a, const QVector<LanguageItemData> &b)
{
    return Common::isSameIntList(ids(a), ids(b));
}

LanguageListRules::ReloadPlan LanguageListRules::planReload(const ClassLanguages &current, const QVector<int> &ids)
{
    ReloadPlan plan;
    // Filtering keeps the current order and drops both missing ids and repeats. For example,
    // current {3,5,3,9} with new ids {3,9} gives {3,9}.
    for (int id : current.fromLanguages)
        if (ids.contains(id) && !plan.fromLanguages.contains(id))
            plan.fromLanguages.append(id);
    // When Common::isSameIntList finds the trimmed list equal to the old one, the old vector is
    // kept unchanged, so its exact order survives.
    plan.fromLanguagesChanged = !Common::isSameIntList(plan.fromLanguages, current.fromLanguages);
    if (!plan.fromLanguagesChanged)
        plan.fromLanguages = current.fromLanguages;

    for (int id : current.deskshowLangIds)
        if (ids.contains(id))
            plan.deskshowLangIds.append(id);
    // Deskshow ids are filtered without dropping repeats, so the count falls only when some id was
    // removed. That is why comparing counts is enough here.
    plan.deskshowChanged = plan.deskshowLangIds.size() != current.deskshowLangIds.size();
    if (!plan.deskshowChanged)
        plan.deskshowLangIds = current.deskshowLangIds;

    // The second target is cleared only when one is set (greater than 0) and the new list no
    // longer contains it.
    plan.clearSecondTarget = current.secondTarLangId > 0 && !ids.contains(current.secondTarLangId);
    return plan;
}

QVector<int> LanguageListRules::detectLanguageSet(const QString &text, int srcLangId, int tarLangId,
                                                  const MyLangCode &table)
{
    QVector<int> out;
    // An id is added only if the table knows it and it is not already there. Ids from text
    // therefore keep their order and come before the source and target.
    auto add = [&out, &table](int id) {
        if (table.containsLangId(id) && !out.contains(id))
            out.append(id);
    };
    for (int id : Common::splitToIntVector(text, ","))
        add(id);
    if (srcLangId > 0)
        add(srcLangId);
    if (tarLangId > 0)
        add(tarLangId);
    return out;
}

QMap<QString, int> LanguageListRules::detectLanguageMap(const QVector<int> &fromLanguages, const MyLangCode &table,
                                                        const std::function<bool(int)> &unsupported)
{
    QMap<QString, int> map;
    for (int id : fromLanguages) {
        // A null unsupported function filters nothing.
        if (unsupported && unsupported(id))
            continue;
        const QString code = table.getSpeechCode(id);
        if (code.isEmpty())
            continue;
        map.insert(code, id);
    }
    return map;
}

QString LanguageListRules::mapCodesText(const QMap<QString, int> &map)
{
    // QMap yields its keys sorted, so the codes appear in ascending order whatever the order of
    // fromLanguages. An empty map gives "()".
    return "(" + QStringList(map.keys()).join(", ") + ")";
}
