#include "libraryrules.h"

#include "logmask.h"
#include "serviced.h"

#include <QDebug>

namespace {

void replaceWith(QVector<LibraryInfo> &list, const QVector<LibraryInfo> &entries)
{
    list.clear();
    for (const LibraryInfo &l : entries)
        list.append(l);
}

} // namespace

bool LibraryRules::applyOptionsReply(const QByteArray &body, QVector<LibraryInfo> &hotWords,
                                     QVector<LibraryInfo> &sensitive, QVector<LibraryInfo> &terms,
                                     QVector<LibraryInfo> &optimize)
{
    const QString data = LogMask::mask(body);
    qInfo().noquote() << "slot_GroupLibraryOptionsSelect_finish data: " + data;
    GroupLibraryOptionsSelectReply reply;
    if (!ServiceD::GroupLibraryOptionsSelectReplyUnmarshal(body, reply)) {
        qCritical().noquote() << "GroupLibraryOptionsSelectReplyUnmarshal failed, data=" + data;
        return false;
    }
    if (!reply.ok) {
        qCritical().noquote() << "slot_GroupLibraryOptionsSelect_finish result=false, msg=" + reply.msg + ", data="
                                     + data;
        return false;
    }
    replaceWith(hotWords, reply.hotWordLibraries);
    replaceWith(sensitive, reply.sensitiveLibraries);
    replaceWith(terms, reply.termLibraries);
    replaceWith(optimize, reply.optimizeLibraries);
    auto n = [](const QVector<LibraryInfo> &list) { return QString::number(list.size()); };
    qInfo().noquote() << "slot_GroupLibraryOptionsSelect_finish hotWords[" + n(reply.hotWordLibraries) + "]:"
                             + n(hotWords) + ", sensitive[" + n(reply.sensitiveLibraries) + "]: " + n(sensitive)
                             + ", term[" + n(reply.termLibraries) + "]: " + n(terms) + ", optimize["
                             + n(reply.optimizeLibraries) + "]: " + n(optimize);
    return true;
}

QVector<QString> LibraryRules::mergeLibraryIds(const QString &hotWords, const QString &sensitive,
                                               const QString &terms, const QString &optimize)
{
    QVector<QString> ids;
    for (const QString &text : {hotWords, sensitive, terms, optimize}) {
        if (text.isEmpty())
            continue;
        for (const QString &id : text.split(',', Qt::KeepEmptyParts))
            if (!ids.contains(id))
                ids.append(id);
    }
    return ids;
}

bool LibraryRules::updateReplyAsksReload(const QByteArray &body)
{
    const QString data = LogMask::mask(body);
    qInfo().noquote() << "slot_GroupLibraryOptionsUpdate_finish data: " + data;
    GroupLibraryOptionsUpdateReply reply;
    if (!ServiceD::GroupLibraryOptionsUpdateReplyUnmarshal(body, reply)) {
        qCritical().noquote() << "GroupLibraryOptionsUpdateReplyUnmarshal failed, data=" + data;
        return false;
    }
    if (!reply.ok) {
        qCritical().noquote() << "slot_GroupLibraryOptionsUpdate_finish result=false, msg=" + reply.msg + ", data="
                                     + data;
        return false;
    }
    qInfo().noquote() << "slot_GroupLibraryOptionsUpdate_finish success, reload library options";
    return true;
}
