/*
 * Turns a stream of 16-bit little-endian mono PCM into utterance hypotheses. feed cuts the bytes
 * into 640-byte frames and keeps any remainder in m_carry, so stream positions stay exact. frame
 * decides whether each frame is voiced by its RMS and drives a two-state machine, inside or
 * outside an utterance, that pushes partial and final Hypothesis values into the caller's vector.
 * make fills each hypothesis from the decoder, or else from the script line that takeLine picked
 * when the utterance began. reset drops the carry and any open utterance without output and keeps
 * m_nextLine, so script lines continue across resets.
 */
#include "vadrecognizer.h"

#include "scriptrecognizer.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace cd {

// The partial step is at least one frame and the longest utterance at least ten frames (6400
// bytes), so zero or negative arguments still give a working cut.
VadRecognizer::VadRecognizer(ScriptSource script, QString mode, qint64 partialStep, qint64 maxUtterance,
                             std::unique_ptr<PocketSphinxDecoder> decoder)
    : m_source(std::move(script))
    , m_mode(std::move(mode))
    , m_step(std::max<qint64>(FrameBytes, partialStep))
    , m_max(std::max<qint64>(FrameBytes * 10, maxUtterance))
    , m_decoder(std::move(decoder))
{
}

void VadRecognizer::reset(qint64 pos)
{
    m_carry.clear();
    m_carryPos = pos;
    m_inUtt = false;
}

void VadRecognizer::feed(const QByteArray &pcm, qint64 pos, std::vector<Hypothesis> &out)
{
    // The expected position is just after the carried bytes: with 100 bytes carried from 6400,
    // only pos 6500 continues the stream.
    if (pos != m_carryPos + m_carry.size()) {
        // A gap in the stream: what was in progress ends where we lost it.
        flush(out);
        m_carry.clear();
        m_carryPos = pos;
    }
    m_carry.append(pcm);
    int used = 0;
    while (m_carry.size() - used >= FrameBytes) {
        frame(m_carry.constData() + used, m_carryPos + used, out);
        used += FrameBytes;
    }
    m_carry.remove(0, used);
    m_carryPos += used;
}

void VadRecognizer::frame(const char *data, qint64 pos, std::vector<Hypothesis> &out)
{
    short samples[FrameBytes / 2];
    double sum = 0;
    for (int i = 0; i < FrameBytes / 2; ++i) {
        samples[i] = qFromLittleEndian<qint16>(data + 2 * i);
        sum += double(samples[i]) * samples[i];
    }
    // RMS over the 320 samples of the frame: a frame whose samples are all ±500 gives exactly 500
    // and counts as voiced.
    const bool voiced = std::sqrt(sum / (FrameBytes / 2)) >= SpeechRms;
    const qint64 frameEnd = pos + FrameBytes;
    if (!m_inUtt) {
        if (!voiced)
            return;
        m_inUtt = true;
        m_begin = pos;
        m_lastVoicedEnd = frameEnd;
        m_lastPartialEnd = pos;
        takeLine();
        if (m_decoder)
            m_decoder->begin();
    } else if (voiced) {
        m_lastVoicedEnd = frameEnd;
    }
    if (m_decoder)
        m_decoder->process(samples, FrameBytes / 2);

    // Once 12800 bytes (20 frames) have passed since the last voiced frame, the final ends at that
    // voiced frame's end and leaves the trailing silence out.
    if (frameEnd - m_lastVoicedEnd >= HangoverBytes) {
        out.push_back(make(m_lastVoicedEnd, true));
        m_inUtt = false;
    } else if (frameEnd - m_begin >= m_max) {
        out.push_back(make(frameEnd, true));
        m_inUtt = false;
    } else if (frameEnd - m_lastPartialEnd >= m_step) {
        Hypothesis h = make(frameEnd, false);
        // Partials without text are not sent, but the partial clock still advances.
        if (!h.text.isEmpty())
            out.push_back(h);
        m_lastPartialEnd = frameEnd;
    }
}

void VadRecognizer::flush(std::vector<Hypothesis> &out)
{
    if (!m_inUtt)
        return;
    out.push_back(make(m_lastVoicedEnd, true));
    m_inUtt = false;
}

void VadRecognizer::takeLine()
{
    m_haveLine = false;
    if (m_decoder)
        return;
    const std::shared_ptr<const SpeechScript> script = m_source();
    int seen = 0;
    for (const SpeechLine &line : script->lines) {
        if (line.ranged() || !line.appliesTo(m_mode))
            continue;
        if (seen++ == m_nextLine) {
            m_line = line;
            m_haveLine = true;
            ++m_nextLine;
            return;
        }
    }
}

Hypothesis VadRecognizer::make(qint64 end, bool final)
{
    Hypothesis h;
    h.begin = m_begin;
    h.end = end;
    h.final = final;
    if (m_decoder) {
        h.text = final ? m_decoder->end() : m_decoder->partial();
        h.language = "en-US";
        return h;
    }
    if (!m_haveLine)
        return h;
    // The length of the utterance is not known before its end: reveal about one word every 300 ms
    // (one character every 200 ms without spaces).
    const bool words = m_line.text.contains(' ');
    const int units = words ? m_line.text.split(' ', Qt::SkipEmptyParts).size() : m_line.text.size();
    const double perUnit = words ? 9600.0 : 6400.0;
    // Example: a three-word line needs 3 × 9600 = 28800 bytes, so 14400 bytes into the utterance a
    // partial gets progress 0.5; a final always gets 1.0.
    h.progress = final ? 1.0 : std::min(1.0, double(end - m_begin) / (std::max(1, units) * perUnit));
    h.text = ScriptRecognizer::cut(m_line.text, h.progress, final);
    h.language = m_line.language;
    h.translations = m_line.translations;
    h.untranslatable = m_line.untranslatable;
    h.speaker = m_line.speaker;
    return h;
}

} // namespace cd
