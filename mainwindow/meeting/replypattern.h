#pragma once

// How every reply slot of the main window reads its body: log it, parse it, test the envelope. The slot's
// own action follows on Ok; the other two outcomes are logged here already.

#include "logmask.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

enum class ReplyStatus { ParseError, NotOk, Ok };

struct ReplyLog
{
    const char *slot;         // "slot_group_addGroup_finish"
    const char *unmarshal;    // "GroupAddGroupReplyUnmarshal"
    bool withCode = false;    // the not-ok line ends with ", code=" and the code
    bool logData = true;      // the first line: slot + " data: " + body (info)
};

namespace replypattern {

// The parse-failure and not-ok lines, for slots that phrase their own first line.
inline void logParseError(const ReplyLog &log, const QByteArray &body)
{
    qCritical().noquote() << QString::fromLatin1(log.unmarshal) + " error, data: " + LogMask::mask(body);
}

template <typename Record>
void logNotOk(const ReplyLog &log, const QByteArray &body, const Record &record)
{
    QString line = QString::fromLatin1(log.slot) + " result=false, msg=" + record.msg + ", data=" + LogMask::mask(body);
    if (log.withCode)
        line += ", code=" + QString::number(record.code);
    qCritical().noquote() << line;
}

} // namespace replypattern

// unmarshal is a ServiceD parser: bool (const QByteArray &, Record &).
template <typename Record, typename Unmarshal>
ReplyStatus readReply(const ReplyLog &log, const QByteArray &body, Record &record, Unmarshal unmarshal)
{
    if (log.logData)
        qInfo().noquote() << QString::fromLatin1(log.slot) + " data: " + LogMask::mask(body);
    if (!unmarshal(body, record)) {
        replypattern::logParseError(log, body);
        return ReplyStatus::ParseError;
    }
    if (!record.ok) {
        replypattern::logNotOk(log, body, record);
        return ReplyStatus::NotOk;
    }
    return ReplyStatus::Ok;
}
