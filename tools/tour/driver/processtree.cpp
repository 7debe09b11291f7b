/*
 * Reads process state and memory from Linux /proc. It checks whether a process still runs, reads
 * one process's resident size, and sums that size over a whole process tree. The tree is found by
 * reading every process's parent id.
 */
#include "processtree.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QVector>

namespace processtree {

namespace {

// A process that is gone, or a status file that cannot be read, gives an empty array. Every field
// lookup in it then yields -1.
QByteArray status(qint64 pid)
{
    QFile f(QString("/proc/%1/status").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the first word after "Name:". For example, "VmRSS:\t  12345 kB" gives 12345 and "PPid:\t1"
// gives 1.
qint64 field(const QByteArray &status, const QByteArray &name)
{
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

bool alive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name in parentheses can itself hold spaces or ')', so the state letter is found
    // two bytes after the last ')'. For example, in "42 (a b) S 1 ..." it is 'S'.
    const int close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

qint64 residentKiB(qint64 pid)
{
    const QByteArray s = status(pid);
    return s.isEmpty() ? -1 : field(s, "VmRSS");
}

qint64 residentTreeKiB(qint64 pid)
{
    QMap<qint64, QVector<qint64>> children;
    // Builds a map from parent id to children over every numeric /proc entry. A process that
    // vanishes before its status is read is filed under -1.
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 p = entry.toLongLong(&ok);
        if (ok)
            children[field(status(p), "PPid")].append(p);
    }
    qint64 total = 0;
    QVector<qint64> todo{pid};
    // Walks the tree depth-first with a stack. Processes that ended meanwhile give -1 and are
    // skipped.
    while (!todo.isEmpty()) {
        const qint64 p = todo.takeLast();
        const qint64 rss = residentKiB(p);
        if (rss > 0)
            total += rss;
        todo += children.value(p);
    }
    return total;
}

} // namespace processtree
