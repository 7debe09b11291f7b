/*
 * Decides whether a class start is taken and derives the class's source-language set and
 * refined-translation switch. It also turns the active-class reply into resume values and judges
 * whether that reply ends the held class. Each function reads only its arguments and writes
 * nothing but log lines.
 */
#include "classstartrules.h"

#include "common.h"

#include <QDebug>

ClassStartRules::Decision ClassStartRules::check(const ClassStartRecord &params, const QString &heldGroupId)
{
    // Both fields are checked before the held-class check, so a bad request is logged even while a
    // class runs.
    if (params.groupId.isEmpty() || params.srcLang.isEmpty()) {
        qCritical().noquote() << "webClassStart new class error: param is empty, groupId:" + params.groupId
                                     + params.logText();
        return Decision::MissingParam;
    }
    // The page may call again while a class runs; the class in hand stays.
    if (!heldGroupId.isEmpty())
        return Decision::AlreadyHeld;
    return Decision::Start;
}

int ClassStartRules::langId(const QString &text)
{
    // QString::toInt gives 0 for text that is not a number, so the known-language check decides
    // whether such an id is kept.
    return text.toInt();
}

QVector<int> ClassStartRules::sourceLanguageSet(int srcLangId, int tarLangId, const QString &detectLangs,
                                                const std::function<bool(int)> &knownLanguage)
{
    // For example, source 1, target 2 and detectLangs "2,5", all known, give {1, 2, 5}; the
    // repeated 2 is skipped by the contains check.
    QVector<int> set;
    if (knownLanguage(srcLangId))
        set.append(srcLangId);
    if (knownLanguage(tarLangId))
        set.append(tarLangId);
    for (int id : Common::splitToIntVector(detectLangs, ","))
        if (knownLanguage(id) && !set.contains(id))
            set.append(id);
    return set;
}

ClassStartRules::RefinedSwitch ClassStartRules::refinedSwitch(const QString &optimizerSwitch, int accurateTransEnabled)
{
    RefinedSwitch r;
    // With "-1", an accurateTransEnabled of 3 gives switch 1 with the switch shown, and 0 gives
    // switch 0 with it hidden.
    if (optimizerSwitch == QLatin1String("-1")) {
        r.optimizerSwitch = accurateTransEnabled != 0 ? 1 : 0;
        r.hideRefinedSwitch = accurateTransEnabled == 0;
    } else {
        r.optimizerSwitch = optimizerSwitch.toInt();
    }
    return r;
}

ClassStartRules::ActiveClass ClassStartRules::fromReply(const GroupActiveGroupSelectReply &reply)
{
    ActiveClass a;
    a.usable = reply.ok;
    if (!reply.ok)
        return a;
    a.params.groupId = reply.groupId;
    a.params.srcLang = reply.srcLang;
    a.params.tarLang = reply.secondSrcLang;
    a.params.industryId = reply.industryId.isEmpty() ? QStringLiteral("18") : reply.industryId;
    a.params.detectLangs = reply.detectLang;
    a.params.audioSourceType = reply.audioType;
    a.params.audioSourceMicName = reply.audioChannel;
    a.params.optimizerSwitch = QString::number(reply.optimizerSwitch);
    a.params.meetingSwitch = QStringLiteral("0");
    a.startTime = reply.startTime;
    // A zero or negative offset becomes 0 before the unsigned cast, so the cast cannot wrap.
    a.lastOffset = reply.lastOffset > 0 ? static_cast<quint64>(reply.lastOffset) : 0;
    // An ok reply with an empty group id is usable but names no class, which is the case endingFor
    // treats as the class having ended.
    a.exists = !reply.groupId.isEmpty();
    return a;
}

ClassStartRules::Ending ClassStartRules::endingFor(const ActiveClass &active, const QString &groupIdAtRequest,
                                                   const QString &heldGroupId)
{
    // For example, when "g2" is held but the query was asked while "g1" was held, a good reply
    // with no class gives StaleReply, not EndClass.
    if (!active.usable || active.exists || heldGroupId.isEmpty())
        return Ending::Keep;
    if (groupIdAtRequest != heldGroupId)
        return Ending::StaleReply;
    return Ending::EndClass;
}
