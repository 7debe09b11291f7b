/*
 * Sweeps one folder once. It lists the folder's plain files, hidden ones included and symlinks
 * excluded, deletes those last modified strictly before the cutoff, and counts what it found and
 * removed.
 */
#include "recordingcleanup.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

RecordingCleanupResult removeExpiredRecordings(const QString &dir, const QDateTime &cutoff)
{
    RecordingCleanupResult result;
    QDir folder(dir);
    if (!folder.exists())
        return result;
    result.dirExists = true;
    const QFileInfoList files =
        folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    result.fileCount = files.size();
    for (const QFileInfo &file : files) {
        // A file modified exactly at the cutoff is kept.
        if (file.lastModified() >= cutoff)
            continue;
        const QString path = file.absoluteFilePath();
        if (QFile::remove(path)) {
            qInfo() << "cleanupMediaRecorderFiles removed expired file:" << path;
            ++result.removedCount;
        } else {
            qWarning() << "cleanupMediaRecorderFiles remove file failed:" << path;
        }
    }
    return result;
}
