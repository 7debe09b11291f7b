#pragma once

// The class's word libraries, free of widgets: the options reply fills the four lists the meeting settings
// dialog shows, a new choice becomes one list of library ids, and a good update reply asks for the options
// again. GUI thread.

#include "libraryinfo.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class LibraryRules
{
public:
    // The four lists of the last good options reply; a reply that fails leaves them as they are.
    static bool applyOptionsReply(const QByteArray &body, QVector<LibraryInfo> &hotWords,
                                  QVector<LibraryInfo> &sensitive, QVector<LibraryInfo> &terms,
                                  QVector<LibraryInfo> &optimize);

    // The chosen ids of the four kinds (each joined by ","), in that order, every id once.
    static QVector<QString> mergeLibraryIds(const QString &hotWords, const QString &sensitive, const QString &terms,
                                            const QString &optimize);

    // True when the update was taken and the options must be fetched again.
    static bool updateReplyAsksReload(const QByteArray &body);
};
