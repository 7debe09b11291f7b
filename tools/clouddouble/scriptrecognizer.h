#pragma once

#include "speechrecognizer.h"

#include <QVector>

namespace cd {

// Follows the ranged lines of the script: once audio past a line's first byte has arrived it sends
// partials every partialStep bytes (same begin, growing end and text), and the final once the line's
// last byte has arrived. Audio outside every line is silence to it.
class ScriptRecognizer : public SpeechRecognizer
{
public:
    ScriptRecognizer(ScriptSource script, QString mode, qint64 partialStep);
    void reset(qint64 pos) override;
    void feed(const QByteArray &pcm, qint64 pos, std::vector<Hypothesis> &out) override;
    void flush(std::vector<Hypothesis> &out) override;

    // The first share of the words (or, without spaces, characters) of text; never all of it before the end.
    static QString cut(const QString &text, double share, bool final);

private:
    void refresh();
    Hypothesis make(const SpeechLine &line, qint64 heardEnd, bool final) const;

    ScriptSource m_source;
    QString m_mode;
    qint64 m_step;
    std::shared_ptr<const SpeechScript> m_script;
    QVector<int> m_order; // indices of usable lines by begin
    QVector<qint64> m_lastPartial;
    QVector<bool> m_done;
    qint64 m_pos = 0;
};

} // namespace cd
