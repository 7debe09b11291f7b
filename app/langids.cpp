/*
 * Collects a class's language ids in a fixed order, each id once.
 */
#include "langids.h"

#include "mylangcode.h"

QVector<int> getAllLangIds(const ClassLangIds &langs, int exceptId, const MyLangCode *langCode)
{
    QVector<int> ids;
    if (!langCode)
        return ids;
    // A repeated id keeps its first place. For example, src 1, tar 2, second 1 with exceptId 1
    // gives [2, 1].
    auto take = [&](int id, bool checkExcept) {
        if (id <= 0 || (checkExcept && id == exceptId) || !langCode->containsLangId(id) || ids.contains(id))
            return;
        ids.append(id);
    };
    take(langs.srcLangId, true);
    take(langs.tarLangId, true);
    take(langs.secondTarLangId, false);
    for (int id : langs.deskshowLangIDs)
        take(id, false);
    return ids;
}
