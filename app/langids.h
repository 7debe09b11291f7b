#pragma once

#include <QVector>

class MyLangCode;

// The languages a class has in play: the spoken (source) language, the first and second target, and the
// extra languages shown on the desktop subtitles. An id of 0 or below means none.
struct ClassLangIds
{
    int srcLangId = 0;
    int tarLangId = 0;
    int secondTarLangId = 0;
    QVector<int> deskshowLangIDs;
};

// The languages in use, each once, in this order: source and target (each unless it is exceptId), the
// second target and the desktop subtitle languages (never compared with exceptId). Only ids above 0 that
// the language table knows are taken; without a table the list is empty. Pass 0 to exclude nothing, or a
// sentence's source language to get the languages it must be translated into.
// Widget-free, so that the sentence model can share it with the main window.
QVector<int> getAllLangIds(const ClassLangIds &langs, int exceptId, const MyLangCode *langCode);
