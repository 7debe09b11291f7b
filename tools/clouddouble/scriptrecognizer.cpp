/*
 * Turns the test's script into recognition results purely by byte position. Each ranged line that
 * applies to the session's mode yields partials while the stream passes through its range and a
 * final once the stream passes its end. refresh() rebuilds the per-line state whenever the source
 * hands out a script with another version. feed() advances the position and emits results, flush()
 * finalises lines caught midway, and make() and cut() shape each hypothesis.
 */
#include "scriptrecognizer.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace cd {

ScriptRecognizer::ScriptRecognizer(ScriptSource script, QString mode, qint64 partialStep)
    : m_source(std::move(script))
    , m_mode(std::move(mode))
    , m_step(std::max<qint64>(2, partialStep))
{
}

QString ScriptRecognizer::cut(const QString &text, double share, bool final)
{
    if (final || text.isEmpty())
        return text;
    const bool words = text.contains(' ');
    const QStringList parts = words ? text.split(' ', Qt::SkipEmptyParts) : QStringList();
    const int n = words ? parts.size() : text.size();
    // Example: "a b c d" with share 0.5 gives n 4 and k 2, so "a b"; share 1.0 gives k 4, clamped
    // to 3, so "a b c".
    int k = static_cast<int>(std::ceil(n * std::clamp(share, 0.0, 1.0)));
    k = std::clamp(k, 1, std::max(1, n - 1));
    return words ? parts.mid(0, k).join(' ') : text.left(k);
}

void ScriptRecognizer::refresh()
{
    std::shared_ptr<const SpeechScript> now = m_source();
    // With the same version the line state is kept; a new script restarts every line that has not
    // yet ended at the current position.
    if (m_script && now && now->version == m_script->version)
        return;
    m_script = now;
    m_order.clear();
    for (int i = 0; i < m_script->lines.size(); ++i)
        if (m_script->lines[i].ranged() && m_script->lines[i].appliesTo(m_mode))
            m_order.push_back(i);
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](int a, int b) { return m_script->lines[a].begin < m_script->lines[b].begin; });
    m_lastPartial = QVector<qint64>(m_script->lines.size(), 0);
    m_done = QVector<bool>(m_script->lines.size(), false);
    // Lines that ended before the audio we have seen can no longer be heard.
    for (int i : m_order)
        if (m_script->lines[i].end <= m_pos)
            m_done[i] = true;
}

void ScriptRecognizer::reset(qint64 pos)
{
    m_pos = pos;
    // Dropping the script forces refresh() to rebuild and to mark done lines against the new
    // position, even when the version is unchanged.
    m_script.reset();
    refresh();
}

Hypothesis ScriptRecognizer::make(const SpeechLine &line, qint64 heardEnd, bool final) const
{
    Hypothesis h;
    h.begin = line.begin;
    h.end = heardEnd;
    h.final = final;
    // Example: begin 1000, end 5000, heard up to 3000 gives progress 0.5; only a final that
    // reached the line's end gets 1.0 and the uncut text.
    h.progress = final && heardEnd >= line.end ? 1.0
                                               : double(heardEnd - line.begin) / double(line.end - line.begin);
    h.text = cut(line.text, h.progress, final && heardEnd >= line.end);
    h.language = line.language;
    h.translations = line.translations;
    h.untranslatable = line.untranslatable;
    h.speaker = line.speaker;
    return h;
}

void ScriptRecognizer::feed(const QByteArray &pcm, qint64 pos, std::vector<Hypothesis> &out)
{
    refresh();
    // From here on the position is the end of this chunk.
    m_pos = pos + pcm.size();
    for (int i : m_order) {
        const SpeechLine &line = m_script->lines[i];
        if (m_done[i] || m_pos <= line.begin)
            continue;
        if (m_pos >= line.end) {
            out.push_back(make(line, line.end, true));
            m_done[i] = true;
            continue;
        }
        const qint64 heard = m_pos - line.begin;
        // Example: step 3200, begin 1000. A chunk ending at 4300 has heard 3300, so it emits and
        // remembers 3300; the next partial waits until 6500 bytes of the line are heard.
        if (heard - m_lastPartial[i] >= m_step) {
            out.push_back(make(line, m_pos, false));
            m_lastPartial[i] = heard;
        }
    }
}

void ScriptRecognizer::flush(std::vector<Hypothesis> &out)
{
    if (!m_script)
        return;
    for (int i : m_order) {
        const SpeechLine &line = m_script->lines[i];
        if (!m_done[i] && line.begin < m_pos && m_pos < line.end) {
            Hypothesis h = make(line, m_pos, true);
            // Cut short: only the words heard so far.
            h.text = cut(line.text, h.progress, false);
            out.push_back(h);
            m_done[i] = true;
        }
    }
}

} // namespace cd
