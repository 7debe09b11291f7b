#pragma once

#include "libraryinfo.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A library as the library settings dialog and its pickers see it. The service's record keeps the wire
// names and carries the languages as text; the windows want the ids as numbers, so this is the one place
// that reads one into the other.
struct MeetingLibrary
{
    QString id;
    QString name;
    int wordCount = 0;
    // 0 when the library has no such language (empty, or not a number).
    int srcLangId = 0;
    int dstLangId = 0;
    bool selected = false;

    static MeetingLibrary fromInfo(const LibraryInfo &info);
    static QVector<MeetingLibrary> fromInfos(const QVector<LibraryInfo> &infos);

    // A language id written as text; 0 for an empty or non-numeric one.
    static int langIdOf(const QString &text);

    // The ids and names of the libraries chosen for the class, in list order; a chosen library without an
    // id is left out (nothing could report it).
    static void chosen(const QVector<LibraryInfo> &infos, QStringList &ids, QStringList &names);
};
