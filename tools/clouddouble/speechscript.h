#pragma once

#include <QJsonArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace cd {

// What a test says the speaker says. A line with a byte range [begin, end) of the stream is used by the
// script recogniser; lines without one are taken in order by the voice-activity recogniser, one per
// utterance it detects. mode restricts a line to "translation" or "transcription" sessions.
struct SpeechLine
{
    qint64 begin = -1;
    qint64 end = -1;
    QString text;
    QString language;                   // empty: the session's own language
    QMap<QString, QString> translations; // text code -> text
    QStringList untranslatable;          // text codes given as null: left untranslated, not marked
    QString speaker;                    // "Guest-N"; empty: Guest-1
    QString mode;                       // empty: every session

    bool ranged() const { return begin >= 0 && end > begin; }
    bool appliesTo(const QString &sessionMode) const { return mode.isEmpty() || mode == sessionMode; }
};

struct SpeechScript
{
    QVector<SpeechLine> lines;
    int version = 0;

    // Lines that are not objects, or have a range with end <= begin, are skipped (and counted in *bad).
    static SpeechScript fromJson(const QJsonArray &array, int *bad = nullptr);
};

} // namespace cd
