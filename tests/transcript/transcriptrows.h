#pragma once

// Sample transcript rows for the widgets' tests and benchmark.

#include "transsentenceiteminfo.h"

#include <QStringList>

inline QString saidTimes(const QString &sentence, int times, const QString &separator)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << sentence;
    return parts.join(separator);
}

// Sentence n of host u1 in Chinese, English and Japanese; each text is its short sentence said `repeat`
// times, so that a row can be made one to several lines high.
inline _TransSentenceItemInfo sampleRow(int n, int stat = TransSentenceItemStatusRecognized, int repeat = 1)
{
    _TransSentenceItemInfo info;
    info.key = "u1";
    info.offset = quint64(n) * 30000000;
    info.duration = 20000000;
    info.langId1 = 1;
    info.langId2 = 2;
    info.langId3 = 3;
    info.text1 = saidTimes(QString("第%1句。").arg(n), repeat, QString());
    info.text2 = saidTimes(QString("Sentence %1.").arg(n), repeat, " ");
    info.text3 = saidTimes(QString("文%1。").arg(n), repeat, QString());
    info.speaker_id_type = 2;
    info.speaker_name = QString("说话人%1").arg(n % 4 + 1);
    info.sentenceStat = stat;
    return info;
}
