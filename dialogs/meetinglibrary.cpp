/*
 * Turns the service's LibraryInfo records into MeetingLibrary values, reads a language id out of
 * text, and collects the ids and names of the chosen libraries.
 */
#include "meetinglibrary.h"

MeetingLibrary MeetingLibrary::fromInfo(const LibraryInfo &info)
{
    MeetingLibrary library;
    library.id = info.libraryId;
    library.name = info.libraryName;
    library.wordCount = info.wordCount;
    library.srcLangId = langIdOf(info.srcLang);
    library.dstLangId = langIdOf(info.tarLang);
    library.selected = info.bSelected;
    return library;
}

QVector<MeetingLibrary> MeetingLibrary::fromInfos(const QVector<LibraryInfo> &infos)
{
    QVector<MeetingLibrary> libraries;
    libraries.reserve(infos.size());
    for (const LibraryInfo &info : infos)
        libraries.append(fromInfo(info));
    return libraries;
}

int MeetingLibrary::langIdOf(const QString &text)
{
    bool ok = false;
    // The text is trimmed first, so " 12 " gives 12; "", "en" or "1.5" fail and give 0.
    const int id = text.trimmed().toInt(&ok);
    return ok ? id : 0;
}

void MeetingLibrary::chosen(const QVector<LibraryInfo> &infos, QStringList &ids, QStringList &names)
{
    // The outputs are cleared first, so when nothing is chosen both come back empty rather than
    // keeping old entries.
    ids.clear();
    names.clear();
    for (const LibraryInfo &info : infos) {
        if (!info.bSelected || info.libraryId.isEmpty())
            continue;
        ids.append(info.libraryId);
        names.append(info.libraryName);
    }
}
