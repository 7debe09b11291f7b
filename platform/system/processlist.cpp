/*
 * Lists process names by scanning the numeric entries of /proc. For each process it tries the
 * executable link's target, then the first command-line argument, then comm. isProcessRunning
 * compares those names with the wanted one, ignoring case and cutting a trailing ".exe" from both
 * sides.
 */
#include "processlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace platform {

namespace {
QString stripExe(const QString &name)
{
    // "notepad.EXE" becomes "notepad"; only a trailing suffix is cut.
    if (name.endsWith(".exe", Qt::CaseInsensitive))
        return name.left(name.size() - 4);
    return name;
}
} // namespace

QStringList runningProcessNames()
{
    QStringList names;
    const QDir proc("/proc");
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        // Non-numeric entries such as "self" or "sys" are not processes.
        if (!numeric)
            continue;
        // comm is cut to 15 characters; the executable's link or the first argument has the whole name.
        QString name = QFileInfo(QFile::symLinkTarget(proc.filePath(entry + "/exe"))).fileName();
        if (name.isEmpty()) {
            QFile cmdline(proc.filePath(entry + "/cmdline"));
            if (cmdline.open(QIODevice::ReadOnly)) {
                // Arguments in cmdline are separated by NUL bytes. The first is the program as it
                // was started, and fileName strips any folder from it.
                const QByteArray first = cmdline.readAll().split('\0').value(0);
                name = QFileInfo(QString::fromLocal8Bit(first)).fileName();
            }
        }
        if (name.isEmpty()) {
            QFile comm(proc.filePath(entry + "/comm"));
            if (comm.open(QIODevice::ReadOnly))
                name = QString::fromLocal8Bit(comm.readAll()).trimmed();
        }
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool isProcessRunning(const QString &exeName)
{
    const QString wanted = stripExe(exeName);
    // An empty name, or ".exe" alone, matches nothing.
    if (wanted.isEmpty())
        return false;
    for (const QString &name : runningProcessNames()) {
        if (stripExe(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace platform
