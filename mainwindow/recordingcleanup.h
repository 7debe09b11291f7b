#pragma once

#include <QDateTime>
#include <QString>

// What one sweep of the recordings folder did.
struct RecordingCleanupResult
{
    bool dirExists = false;
    int fileCount = 0;    // plain files listed
    int removedCount = 0; // of them removed
};

// Removes the plain files of dir last modified before cutoff. Sub-folders are neither entered nor removed;
// a missing folder is skipped without a word; a file that cannot be removed is logged and skipped.
RecordingCleanupResult removeExpiredRecordings(const QString &dir, const QDateTime &cutoff);
