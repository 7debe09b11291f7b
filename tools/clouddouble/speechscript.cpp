/*
 * Parses a JSON array of script lines. Each object is kept with its text, language, speaker, mode
 * and translations. Entries that are not objects, or that carry an unusable range, are dropped and
 * counted.
 */
#include "speechscript.h"

#include <QJsonObject>

namespace cd {

SpeechScript SpeechScript::fromJson(const QJsonArray &array, int *bad)
{
    SpeechScript script;
    int skipped = 0;
    for (const QJsonValue &v : array) {
        if (!v.isObject()) {
            ++skipped;
            continue;
        }
        const QJsonObject o = v.toObject();
        SpeechLine line;
        if (o.contains("begin") || o.contains("end")) {
            // A missing begin or end reads as -1, so an object with only one of them is skipped;
            // an object with neither stays unranged.
            line.begin = static_cast<qint64>(o.value("begin").toDouble(-1));
            line.end = static_cast<qint64>(o.value("end").toDouble(-1));
            if (line.begin < 0 || line.end <= line.begin) {
                ++skipped;
                continue;
            }
        }
        line.text = o.value("text").toString();
        line.language = o.value("language").toString();
        line.speaker = o.value("speaker").toString();
        line.mode = o.value("mode").toString();
        const QJsonObject tr = o.value("translations").toObject();
        for (auto it = tr.begin(); it != tr.end(); ++it) {
            // A null translation marks the target as untranslatable; any other non-string value
            // becomes an empty text.
            if (it.value().isNull())
                line.untranslatable << it.key();
            else
                line.translations.insert(it.key(), it.value().toString());
        }
        script.lines.push_back(line);
    }
    if (bad)
        *bad = skipped;
    return script;
}

} // namespace cd
