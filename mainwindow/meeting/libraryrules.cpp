/*
 * Reads the word-library replies of the service and merges library choices. One shared template
 * masks each reply for the log, unmarshals it, and checks its ok flag. Only a reply that passes
 * both checks replaces the caller's four lists or reports that the options should be fetched
 * again. mergeLibraryIds flattens four comma-joined choices into the single id list an update
 * request sends.
 */
#include "libraryrules.h"

#include "logmask.h"
#include "serviced.h"

#include <QDebug>

namespace {

// The library replies' own wording of the reply pattern: "failed, data=" where the others say "error".
template <typename Record>
bool readLibraryReply(const char *slot, const char *unmarshalName, const QByteArray &body, Record &reply,
                      bool (*unmarshal)(const QByteArray &, Record &))
{
    // The body is masked once, and that masked text is used in every log line below.
    const QString data = LogMask::mask(body);
    qInfo().noquote() << QString::fromLatin1(slot) + " data: " + data;
    // Both an unparsable body and a reply whose ok is false return before the caller's output is
    // touched. This is what leaves the previous lists in place on failure.
    if (!unmarshal(body, reply)) {
        qCritical().noquote() << QString::fromLatin1(unmarshalName) + " failed, data=" + data;
        return false;
    }
    if (!reply.ok) {
        qCritical().noquote() << QString::fromLatin1(slot) + " result=false, msg=" + reply.msg + ", data=" + data;
        return false;
    }
    return true;
}

void replaceWith(QVector<LibraryInfo> &list, const QVector<LibraryInfo> &entries)
{
    // The list is emptied first, so an empty reply vector leaves an empty list rather than the
    // previous entries.
    list.clear();
    for (const LibraryInfo &l : entries)
        list.append(l);
}

} // namespace

bool LibraryRules::applyOptionsReply(const QByteArray &body, QVector<LibraryInfo> &hotWords,
                                     QVector<LibraryInfo> &sensitive, QVector<LibraryInfo> &terms,
                                     QVector<LibraryInfo> &optimize)
{
    GroupLibraryOptionsSelectReply reply;
    if (!readLibraryReply("slot_GroupLibraryOptionsSelect_finish", "GroupLibraryOptionsSelectReplyUnmarshal", body,
                          reply, &ServiceD::GroupLibraryOptionsSelectReplyUnmarshal))
        return false;
    replaceWith(hotWords, reply.hotWordLibraries);
    replaceWith(sensitive, reply.sensitiveLibraries);
    replaceWith(terms, reply.termLibraries);
    replaceWith(optimize, reply.optimizeLibraries);
    // Each kind is logged as the reply's count in brackets, then the list's count. After the
    // replacement above the two numbers are equal.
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
        // An empty string is skipped whole, because splitting it would yield one empty id.
        if (text.isEmpty())
            continue;
        // Qt::KeepEmptyParts keeps empty pieces, so "a,,b" yields a, an empty id, and b. The
        // contains check lets an id, including an empty one, in only once, and the first kind to
        // name it fixes its position.
        for (const QString &id : text.split(',', Qt::KeepEmptyParts))
            if (!ids.contains(id))
                ids.append(id);
    }
    return ids;
}

bool LibraryRules::updateReplyAsksReload(const QByteArray &body)
{
    GroupLibraryOptionsUpdateReply reply;
    if (!readLibraryReply("slot_GroupLibraryOptionsUpdate_finish", "GroupLibraryOptionsUpdateReplyUnmarshal", body,
                          reply, &ServiceD::GroupLibraryOptionsUpdateReplyUnmarshal))
        return false;
    // The update reply carries nothing else used here, so passing the checks alone means the
    // options should be requested again.
    qInfo().noquote() << "slot_GroupLibraryOptionsUpdate_finish success, reload library options";
    return true;
}
