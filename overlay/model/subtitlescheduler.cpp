/*
 * Schedules one subtitle pane's sentences onto a text layout, typing them in token by token.
 * replaceTextSeg and addTextSeg store incoming versions in m_textMap, with m_textMapKeys holding
 * arrival order. updateText asks detectNextTextSeg for the first sentence whose wait is over and
 * passes it to processTextSegs, which either starts typing a new sentence or rewrites a shown one.
 * What is on screen lives in m_textEditMap, with m_textEditMapKeys in layout order and each
 * entry's pos its start in the layout text; every write goes through textEdit_addTextSeg or
 * textEdit_replaceTextSeg so that positions and layout stay aligned. While typing, typeNextToken
 * extends the shown text one token per call, and textEdit_trimTextMapIfNeeded drops the oldest
 * shown sentences once the screen is full.
 */
#include "subtitlescheduler.h"

#include "common.h"
#include "showntext.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

const QString SubtitleScheduler::kPlaceholder = QStringLiteral("  ");

uint qHash(const TextSegKey &key, uint seed)
{
    // Hashing the offset with a different seed keeps two equal part hashes from cancelling to zero
    // in the XOR.
    return qHash(key.userId, seed) ^ qHash(key.offset, seed << 1);
}

namespace {

// The layout editor turns line feeds, carriage returns and frame marks into block boundaries, which would
// make the layout's positions drift from the texts' lengths: a subtitle flows on one line anyway.
QString flattenLineBreaks(const QString &text)
{
    static const QString breaks = QStringLiteral("\r\n\u2029\ufdd0\ufdd1");
    bool any = false;
    for (QChar c : text) {
        if (breaks.contains(c)) {
            any = true;
            break;
        }
    }
    // Without any break character, the text is returned as it is.
    if (!any)
        return text;
    QString out = text;
    // A CR LF pair is replaced first so that it becomes one space, not two; each remaining break
    // character then becomes one space. Example: "a\r\nb" gives "a b", and "a\rb" also gives "a
    // b".
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : out) {
        if (breaks.contains(c))
            c = QLatin1Char(' ');
    }
    return out;
}

bool isCjkSyllable(uint cp)
{
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x3040 && cp <= 0x30FF)
        || (cp >= 0xAC00 && cp <= 0xD7AF);
}

bool isSpaceToken(uint cp)
{
    return cp == 0x20 || (cp >= 0x2000 && cp <= 0x200B) || cp == 0x3000;
}

bool isPunctuationToken(uint cp)
{
    static const QString listed = QString::fromUtf8("，。！？；：、…“”‘’");
    return (cp >= 0x2000 && cp <= 0x206F) || (cp <= 0xFFFF && listed.contains(QChar(static_cast<ushort>(cp))));
}

bool isLetterOrMark(uint cp)
{
    const QChar::Category c = QChar::category(cp);
    return QChar::isLetter(cp) || c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining
        || c == QChar::Mark_Enclosing;
}

// A combining mark of no script of its own (an accent) belongs to the letter it sits on.
bool sameScript(uint cp, QChar::Script script)
{
    const QChar::Script s = QChar::script(cp);
    return s == script || s == QChar::Script_Inherited;
}

// The code point at i and its length in UTF-16 units (an unpaired surrogate counts as one).
uint codePointAt(const QString &text, int i, int *units)
{
    const QChar c = text.at(i);
    // A high surrogate at the end of the text, or one not followed by a low surrogate, is returned
    // alone as its own code unit value.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

} // namespace

// Without a logOwner, the scheduler's own address tags the log lines.
SubtitleScheduler::SubtitleScheduler(SubtitleTextLayout &layout, const void *logOwner)
    : m_layout(layout)
    , m_logOwner(logOwner ? logOwner : this)
    , m_clock([] { return Common::getSteadyMilliseconds(); })
{
}

void SubtitleScheduler::setClock(Clock clock)
{
    // A null clock restores the steady default instead of leaving m_clock empty, since now() calls
    // it unconditionally.
    m_clock = clock ? std::move(clock) : Clock([] { return Common::getSteadyMilliseconds(); });
}

qint64 SubtitleScheduler::now()
{
    const qint64 t = m_clock();
    // The steady clock never goes back, but a replaced clock may. A step longer than the longest wait would
    // hold every sentence for as long as the step, so the waits move with it; a shorter one delays at most
    // by that wait.
    constexpr qint64 kLongestWaitMs = 5000;
    // Example: with a last reading of 10000, a new reading of 4000 is below 10000 - 5000, so every
    // stored time shifts by -6000. A reading of 6000 is not, and only m_lastNowMs moves back.
    if (t < m_lastNowMs - kLongestWaitMs) {
        qWarning().noquote() << logPrefix("now") << "clock stepped back by" << (m_lastNowMs - t)
                             << "ms, waits shifted with it";
        shiftTimes(t - m_lastNowMs);
    }
    m_lastNowMs = t;
    return t;
}

void SubtitleScheduler::shiftTimes(qint64 deltaMs)
{
    auto shift = [deltaMs](QHash<TextSegKey, TextSeg3> &map) {
        for (TextSeg3 &seg : map) {
            seg.addTimeMs += deltaMs;
            seg.updateTimeMs += deltaMs;
            // A value of 0 means unset for lastProcessedTimeMs and delayUntilMs, so such values
            // stay 0.
            if (seg.lastProcessedTimeMs != 0)
                seg.lastProcessedTimeMs += deltaMs;
            if (seg.delayUntilMs != 0)
                seg.delayUntilMs += deltaMs;
        }
    };
    shift(m_textMap);
    shift(m_textEditMap);
    // An empty typing segment has addTimeMs 0 and is left as it is.
    if (m_typingSeg.addTimeMs != 0) {
        m_typingSeg.addTimeMs += deltaMs;
        m_typingSeg.updateTimeMs += deltaMs;
    }
}

QString SubtitleScheduler::logPrefix(const char *operation) const
{
    return QStringLiteral("obj=%1 %2 langId=%3:")
        .arg(QString::number(reinterpret_cast<quintptr>(m_logOwner), 16))
        .arg(QLatin1String(operation))
        .arg(m_langId);
}

// ---------------------------------------------------------------------------------------------------------
// The segment map

int SubtitleScheduler::replaceTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId,
                                      int langId, const QString &text, int type, bool accurateTransMode)
{
    const qint64 t = now();
    const TextSegKey key{userId, offset};

    // An update to a sentence this pane never saw is dropped, except for the languages whose panes are fed
    // translations without the recognition before them.
    static const QSet<int> keptUnknownLangs{44, 57, 92, 98};
    auto stored = m_textMap.find(key);
    // Only the listed types are dropped when unknown. Any other type with an unseen key falls
    // through and is added as a new sentence.
    if (stored == m_textMap.end() && !keptUnknownLangs.contains(langId)
        && (type == 3 || type == 4 || type == 6 || type == 101)) {
        qInfo().noquote() << logPrefix("replaceTextSeg") << "not found segment, userId=" << userId
                          << "offset=" << offset << "type=" << type;
        return 0;
    }

    // A sentence that never ends shows its last part only.
    QString value = flattenLineBreaks(ShownText::tail(text));
    // A lone space counts as no text, so the sentence keeps its place with an empty string.
    if (value == QLatin1String(" "))
        value.clear();

    if (stored != m_textMap.end()) {
        // Once a stored version has type 4 or above, an update of a lower type is discarded; below
        // 4, any update replaces it. Example: stored 5 with incoming 4 is discarded, and stored 2
        // with incoming 1 replaces it.
        if (stored->type < 4 || stored->type <= type) {
            TextSeg3 seg = *stored; // pos, ids of the first version, times kept
            seg.userId = userId;
            seg.offset = offset;
            seg.duration = duration;
            seg.text = value;
            seg.type = type;
            seg.accurateTransMode = accurateTransMode;
            // updateTimeMs moves forward so that detectNextTextSeg sees a version newer than the
            // one on screen.
            seg.updateTimeMs = t;
            *stored = seg;
        } else {
            qWarning().noquote() << logPrefix("replaceTextSeg") << "userId=" << userId << "offset=" << offset
                                 << "] discard message, type:" << type << "stored type:" << stored->type;
        }
        // Returns 0 on every path, a discard included.
        return 0;
    }

    // A key that arrives again must not still be waiting to hand its screen place to another
    // sentence.
    m_textDeletedMapKeys.removeAll(key);
    // A new sentence of a speaker replaces that speaker's oldest partial at another offset (the recogniser
    // corrected where the sentence starts). Other speakers' partials are theirs and stay.
    for (int i = 0; i < m_textMapKeys.size(); ++i) {
        const TextSegKey &old = m_textMapKeys.at(i);
        const auto it = m_textMap.constFind(old);
        // Only this speaker's first type-1 segment at a different offset qualifies, in arrival
        // order, and at most one is removed per new sentence.
        if (it == m_textMap.constEnd() || it->type != 1 || old.offset == offset || old.userId != userId)
            continue;
        const TextSegKey removed = old;
        m_textMap.remove(removed);
        m_textMapKeys.removeAt(i);
        // If the removed partial is on screen, its key is kept so that processTextSegs can move
        // its screen place to the new sentence; its text stays in the layout until then.
        if (m_textEditMap.contains(removed))
            m_textDeletedMapKeys.append(removed);
        break;
    }
    return addTextSeg(userId, offset, duration, srcLangId, langId, value, type, accurateTransMode);
}

int SubtitleScheduler::addTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId,
                                  int langId, const QString &text, int type, bool accurateTransMode)
{
    const qint64 t = now();
    TextSeg3 seg;
    seg.userId = userId;
    seg.offset = offset;
    seg.duration = duration;
    seg.srcLangId = srcLangId;
    seg.langId = langId;
    // tail is applied here as well, but the line-break flattening done in replaceTextSeg is not.
    seg.text = ShownText::tail(text);
    seg.type = type;
    seg.accurateTransMode = accurateTransMode;
    seg.addTimeMs = t;
    seg.updateTimeMs = t;
    const TextSegKey key = seg.key();
    m_textMap.insert(key, seg);
    m_textMapKeys.append(key);
    return 0;
}

void SubtitleScheduler::clear()
{
    // Stops any typing first so that typeNextToken has nothing left to write. Only this object's
    // maps and typing state are reset, with no call to the layout.
    finishTyping();
    m_typingSeg = TextSeg3();
    m_textMap.clear();
    m_textMapKeys.clear();
    m_textDeletedMapKeys.clear();
    m_textEditMap.clear();
    m_textEditMapKeys.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Scheduling

bool SubtitleScheduler::updateText()
{
    // While a sentence is being typed no other one starts, so the screen follows typing order.
    if (m_isTyping)
        return false;
    TextSeg3 seg;
    if (!detectNextTextSeg(seg))
        return false;
    const qint64 t = now();
    const TextSegKey key = seg.key();
    processTextSegs(seg);
    // A sentence that just started typing is not yet in m_textEditMap, so it is not stamped here;
    // an emptied sentence or a rewrite is stamped at once.
    const auto shown = m_textEditMap.find(key);
    if (shown != m_textEditMap.end()) {
        shown->lastProcessedTimeMs = t;
        const auto stored = m_textMap.find(key);
        if (stored != m_textMap.end()) {
            // The stored version takes over the screen position, so trimming and later lookups
            // agree on where it starts.
            stored->pos = shown->pos;
            stored->lastProcessedTimeMs = t;
        }
        // A place taken over from a removed partial is already listed, and this check keeps the
        // key from appearing twice.
        if (!m_textEditMapKeys.contains(key))
            m_textEditMapKeys.append(key);
    }
    return true;
}

bool SubtitleScheduler::detectNextTextSeg(TextSeg3 &out)
{
    const qint64 t = now();
    const int count = m_textMapKeys.size();
    // Walks sentences in arrival order. Returning false stops the walk, so a waiting sentence
    // holds back every later one, while continue lets a later one go first.
    for (int i = 0; i < count; ++i) {
        const TextSegKey &key = m_textMapKeys.at(i);
        const auto curIt = m_textMap.find(key);
        if (curIt == m_textMap.end())
            continue;
        TextSeg3 &cur = *curIt;
        const TextSegKey *prevKey = i > 0 ? &m_textMapKeys.at(i - 1) : nullptr;
        bool prevIsPlaceholder = false;
        if (prevKey) {
            const auto prev = m_textMap.constFind(*prevKey);
            prevIsPlaceholder = prev != m_textMap.constEnd() && prev->text == kPlaceholder;
        }

        // A sentence after a held-back one waits 5 s for it.
        if (prevIsPlaceholder) {
            // The delay is set once, from the arrival time and not from now: a sentence added at
            // 10000 waits until 15000 however late it is first checked.
            if (cur.delayUntilMs == 0) {
                cur.delayUntilMs = cur.addTimeMs + 5000;
                qInfo().noquote() << logPrefix("detectNextTextSeg") << "wait for previous placeholder, offset="
                                  << cur.offset;
            }
            if (t < cur.delayUntilMs)
                return false;
        }

        // On screen already: re-show a newer version, source texts at most every 400 ms, translations 1 s.
        const auto shown = m_textEditMap.constFind(key);
        if (shown != m_textEditMap.constEnd()) {
            const bool source = shown->srcLangId == m_langId;
            // Example: a source text last processed at 20000 is skipped up to 20400. At 20401 it
            // is shown again if its stored version is newer than the shown one.
            if (t <= shown->lastProcessedTimeMs + (source ? 400 : 1000))
                continue;
            if (cur.updateTimeMs > shown->updateTimeMs) {
                out = cur;
                return true;
            }
            // An unchanged shown sentence is passed over, so it never blocks later ones.
            continue;
        }

        bool prevShown = false;
        if (prevKey) {
            const auto prev = m_textEditMap.constFind(*prevKey);
            prevShown = prev != m_textEditMap.constEnd() && !prev->text.trimmed().isEmpty();
        }
        // With no visible predecessor, any pending delay holds. After a visible one, the delay is
        // dropped so that the sentence can follow at once.
        if (i == 0 || prevIsPlaceholder || !prevShown) {
            if (t < cur.delayUntilMs)
                return false;
        } else if (t < cur.delayUntilMs) {
            cur.delayUntilMs = 0;
            qInfo().noquote() << logPrefix("detectNextTextSeg") << "cancel sentence delay, offset=" << cur.offset;
        }

        // Behind five hidden sentences (held back or delayed), wait 5 s for them too.
        if (!prevShown && cur.text != kPlaceholder && i >= 5) {
            // Looks at the five sentences just before this one. Any of them with real text and no
            // pending delay counts as visible and lifts this rule.
            bool anyVisible = false;
            for (int j = i - 5; j < i; ++j) {
                const auto p = m_textMap.constFind(m_textMapKeys.at(j));
                if (p != m_textMap.constEnd() && p->text != kPlaceholder && p->delayUntilMs <= t) {
                    anyVisible = true;
                    break;
                }
            }
            if (!anyVisible) {
                const qint64 until = cur.addTimeMs + 5000;
                // The deadline is recomputed on each pass from the arrival time; changed only
                // limits the log line to the first time the deadline is set.
                const bool changed = cur.delayUntilMs != until;
                cur.delayUntilMs = until;
                if (t < until) {
                    if (changed)
                        qInfo().noquote() << logPrefix("detectNextTextSeg") << "delay sentence, offset=" << cur.offset;
                    return false;
                }
            }
        }

        if (cur.srcLangId != m_langId) {
            // Quick translations of recognitions wait 3 s, machine and refined translations 1 s; a young
            // translation holds back everything after it.
            if (cur.type < 3 && t <= cur.addTimeMs + 3000)
                return false;
            // Example: a translation of type 4 added at 30000 is held, with everything after it,
            // until after 31000.
            if (cur.type > 2 && t <= cur.addTimeMs + 1000)
                return false;
            out = cur;
            return true;
        }
        // A source text must be more than 1 s old, but unlike a translation a younger one does not
        // block: the walk goes on to the next sentence.
        if (cur.addTimeMs + 1000 < t) {
            out = cur;
            return true;
        }
    }
    return false;
}

int SubtitleScheduler::typingIntervalMs(const TextSeg3 &seg) const
{
    // The interval depends on this pane's language and on whether the sentence is a source text
    // for it.
    return Common::getTypingInterval(m_langId, seg.srcLangId == m_langId);
}

void SubtitleScheduler::processTextSegs(TextSeg3 seg)
{
    const TextSegKey key = seg.key();

    // Take over the screen place of this speaker's partial that the sentence replaced.
    if (!m_textEditMap.contains(key)) {
        // Pruning happens during the search: a deleted key no longer on screen leaves the list, so
        // d only advances past other speakers' keys.
        for (int d = 0; d < m_textDeletedMapKeys.size();) {
            const TextSegKey deleted = m_textDeletedMapKeys.at(d);
            const int index = m_textEditMapKeys.indexOf(deleted);
            if (index < 0) {
                m_textDeletedMapKeys.removeAt(d);
                continue;
            }
            if (deleted.userId != key.userId) {
                ++d;
                continue;
            }
            // The moved entry keeps the pos and text of the removed partial, so the new sentence
            // then takes a rewrite path below instead of typing from scratch.
            TextSeg3 place = m_textEditMap.take(deleted);
            place.userId = key.userId;
            place.offset = key.offset;
            m_textEditMap.insert(key, place);
            // In place, so that the layout stays the shown texts in list order.
            m_textEditMapKeys[index] = key;
            m_textDeletedMapKeys.removeAt(d);
            qWarning().noquote() << logPrefix("processTextSegs") << "resume textSeg, offset" << deleted.offset
                                 << "->" << key.offset;
            break;
        }
    }

    if (!m_textEditMap.contains(key)) {
        m_typingSeg = seg;
        m_typingTokens = splitTextTokens(seg.text);
        m_typingIndex = 0;
        // Returning here without setting m_isTyping lets the next updateText go on at once.
        if (m_typingTokens.isEmpty()) {
            // Nothing to type (an emptied sentence): give it its place at once, so that its pos is real.
            textEdit_addTextSeg(seg);
            qInfo().noquote() << logPrefix("processTextSegs") << "empty text shown, offset=" << seg.offset;
            return;
        }
        m_isTyping = true;
        // The layout is told the interval; typeNextToken then grows the text by one token per call
        // until every token is shown.
        m_layout.typingStarted(typingIntervalMs(seg), true);
        qInfo().noquote() << logPrefix("processTextSegs") << "typing start, offset=" << seg.offset
                          << "tokens=" << m_typingTokens.size();
        return;
    }

    // Only the last shown sentence can grow by typing, because its text ends the layout and adding
    // tokens moves nothing after it.
    if (isLastTextEditKey(key)) {
        TextSeg3 &te = m_textEditMap[key];
        const QString old = te.text;
        if (seg.text.size() > old.size()) {
            const QStringList tokens = splitTextTokens(seg.text);
            QString prefix;
            int i = 0;
            // Finds the shortest token prefix at least as long as the old text. Example: old
            // "Hello" and new "Hello world" give the tokens Hello, space and world with i = 0, so
            // typing resumes with "Hello" and then adds the space and "world".
            for (; i < tokens.size(); ++i) {
                prefix += tokens.at(i);
                if (prefix.size() >= old.size())
                    break;
            }
            te.offset = seg.offset;
            te.type = seg.type;
            te.accurateTransMode = seg.accurateTransMode;
            te.updateTimeMs = seg.updateTimeMs;
            // te's text changes with the next write, so that it always is what the layout holds.
            if (i < tokens.size()) {
                // Types on from the running prefix: the next tick shows tokens 0..i, later ticks one more each.
                m_typingSeg = seg;
                m_typingTokens = tokens;
                m_typingIndex = i;
                m_isTyping = true;
                m_layout.typingStarted(typingIntervalMs(seg), false);
                qInfo().noquote() << logPrefix("processTextSegs") << "partial replace, offset=" << seg.offset
                                  << "from token" << i << "of" << tokens.size();
            } else {
                te.text = prefix;
                textEdit_replaceTextSeg(te);
                qInfo().noquote() << logPrefix("processTextSegs") << "length longer but curTokens shorten";
            }
        } else {
            // A text that is not longer is written in one step, with no typing.
            textEdit_replaceTextSeg(seg);
            qInfo().noquote() << logPrefix("processTextSegs") << "length shorten, offset=" << seg.offset;
        }
        return;
    }

    // A shown sentence that is not the last is rewritten in one step, together with everything
    // after it.
    textEdit_replaceTextSeg(seg);
    qInfo().noquote() << logPrefix("processTextSegs") << "just replace, offset=" << seg.offset;
}

bool SubtitleScheduler::typeNextToken()
{
    // Returns false when no typing runs or every token is already shown. It does not clear
    // m_isTyping, which only finishTyping does, so updateText stays idle until then.
    if (!m_isTyping || m_typingIndex >= m_typingTokens.size())
        return false;
    ++m_typingIndex;
    QString text;
    // The whole prefix is rebuilt on each call, so the shown text is always tokens 0 to
    // m_typingIndex - 1 joined.
    for (int i = 0; i < m_typingIndex; ++i)
        text += m_typingTokens.at(i);
    m_typingSeg.text = text;
    // The first call finds no shown entry and adds one at the end of the layout; later calls
    // rewrite it.
    textEdit_replaceTextSeg(m_typingSeg);
    return true;
}

void SubtitleScheduler::finishTyping()
{
    m_isTyping = false;
    m_typingIndex = 0;
    m_typingTokens.clear();
}

// ---------------------------------------------------------------------------------------------------------
// What is shown

int SubtitleScheduler::textEdit_replaceTextSeg(TextSeg3 seg)
{
    const TextSegKey key = seg.key();
    const int k = m_textEditMapKeys.indexOf(key);
    // A key not yet shown is appended instead.
    if (k < 0 || !m_textEditMap.contains(key))
        return textEdit_addTextSeg(seg);

    QString text = seg.text;
    // Every shown sentence but the first starts with a space, so neighbours never run together; a
    // text of only a space becomes empty.
    if (!text.isEmpty() && k > 0 && text.at(0) != QLatin1Char(' '))
        text.prepend(QLatin1Char(' '));
    if (text == QLatin1String(" "))
        text.clear();

    TextSeg3 &entry = m_textEditMap[key];
    entry.text = text;
    entry.duration = seg.duration;
    entry.type = seg.type;
    entry.accurateTransMode = seg.accurateTransMode;
    entry.updateTimeMs = seg.updateTimeMs;

    // This segment and every later one go, and come back in order with their new positions: one edit, so
    // the layout is redone once.
    QString tail;
    // min guards against a stored pos beyond the layout's current length.
    const int start = std::min(entry.pos, m_layout.textLength());
    int pos = entry.pos;
    // Example: A is at 0 with "Hi", B at 2 with " there" and C at 8 with " now". B becoming "
    // there all" gives the tail " there all now" from 2 and moves C to 12.
    for (int i = k; i < m_textEditMapKeys.size(); ++i) {
        TextSeg3 &e = m_textEditMap[m_textEditMapKeys.at(i)];
        e.pos = pos;
        tail += e.text;
        pos += e.text.size();
    }
    // All positions from k on are recomputed before the layout call, so pos stays each text's
    // start in the layout.
    m_layout.replaceTail(start, tail, text);
    return 0;
}

int SubtitleScheduler::textEdit_addTextSeg(TextSeg3 seg)
{
    const TextSegKey key = seg.key();
    if (m_textEditMap.contains(key))
        return textEdit_replaceTextSeg(seg);

    QString text = seg.text;
    bool afterFinal = false;
    // The space goes in front if any shown sentence anywhere in the map has text and a type above
    // 1, not only the sentence before it.
    for (auto it = m_textEditMap.cbegin(); it != m_textEditMap.cend(); ++it) {
        if (!it->text.isEmpty() && it->type > 1) {
            afterFinal = true;
            break;
        }
    }
    if (afterFinal && !text.isEmpty() && text.at(0) != QLatin1Char(' '))
        text.prepend(QLatin1Char(' '));
    if (text == QLatin1String(" "))
        text.clear();

    // pos is the layout length before the append, which is where this text starts.
    seg.pos = m_layout.textLength();
    seg.text = text;
    m_textEditMap.insert(key, seg);
    m_textEditMapKeys.append(key);
    m_layout.append(text);
    return 0;
}

bool SubtitleScheduler::textEdit_trimTextMapIfNeeded(int totalLines)
{
    const int shownCount = m_textEditMapKeys.size();
    // Trims when both the segment count and the line count reach their limits, or when the segment
    // count alone reaches the hard limit.
    const bool full = shownCount >= kTrimSegmentCount && totalLines >= kTrimLineCount;
    if (!full && shownCount < kTrimHardSegmentCount)
        return false;
    qWarning().noquote() << logPrefix("textEdit_trimTextMapIfNeeded") << "trim, shown segments:" << shownCount
                         << "lines:" << totalLines;

    // The oldest kTrimDropCount shown sentences, in layout order, are dropped, or fewer if fewer
    // are shown.
    const QList<TextSegKey> dropped = m_textEditMapKeys.mid(0, kTrimDropCount);
    int start = 0;
    int end = 0;
    // Removes the text from the first dropped sentence's start up to the first kept sentence's
    // start, or to the layout's end when none is kept.
    const auto first = m_textEditMap.constFind(dropped.first());
    if (first != m_textEditMap.constEnd()) {
        start = first->pos;
        end = m_layout.textLength();
        if (m_textEditMapKeys.size() > kTrimDropCount) {
            const auto next = m_textEditMap.constFind(m_textEditMapKeys.at(kTrimDropCount));
            if (next != m_textEditMap.constEnd())
                end = next->pos;
        }
    }
    m_layout.removeRange(start, end);

    const QSet<TextSegKey> gone(dropped.cbegin(), dropped.cend());
    const auto isGone = [&gone](const TextSegKey &k) { return gone.contains(k); };
    for (const TextSegKey &key : dropped) {
        m_textEditMap.remove(key);
        // Dropped sentences also leave m_textMap, so a late update to one is treated as unknown by
        // replaceTextSeg.
        m_textMap.remove(key);
    }
    m_textMapKeys.erase(std::remove_if(m_textMapKeys.begin(), m_textMapKeys.end(), isGone), m_textMapKeys.end());
    m_textDeletedMapKeys.erase(std::remove_if(m_textDeletedMapKeys.begin(), m_textDeletedMapKeys.end(), isGone),
                               m_textDeletedMapKeys.end());
    // The dropped keys are the first ones of the list, so they are cut off the front directly.
    m_textEditMapKeys.erase(m_textEditMapKeys.begin(), m_textEditMapKeys.begin() + dropped.size());

    // shift is minus the removed length, and every kept entry moves back by it. Example: removing
    // 0 to 40 moves a sentence at 55 to 15.
    const int shift = start - end;
    for (auto it = m_textEditMap.begin(); it != m_textEditMap.end(); ++it)
        it->pos += shift;
    // Stored versions of shown sentences copy the new pos; stored ones that are not shown keep
    // theirs.
    for (auto it = m_textMap.begin(); it != m_textMap.end(); ++it) {
        if (m_textEditMap.contains(it.key()))
            it->pos = m_textEditMap.value(it.key()).pos;
    }

    qWarning().noquote() << logPrefix("textEdit_trimTextMapIfNeeded") << "trimmed, segments:" << m_textMapKeys.size()
                         << "shown:" << m_textEditMapKeys.size() << "deleted:" << m_textDeletedMapKeys.size();
    return true;
}

QStringList SubtitleScheduler::splitTextTokens(const QString &text)
{
    QStringList tokens;
    const int n = text.size();
    int i = 0;
    // Example: "Hi 你好2024!" gives Hi, space, 你, 好, 2024 and !; a character in none of the groups,
    // such as !, becomes a token of one code point.
    while (i < n) {
        int units = 1;
        const uint cp = codePointAt(text, i, &units);
        int end = i + units;
        if (isCjkSyllable(cp) || isSpaceToken(cp) || isPunctuationToken(cp)) {
            // one token per character
        } else if (QChar::isDigit(cp)) {
            while (end < n) {
                int u = 1;
                const uint next = codePointAt(text, end, &u);
                if (!QChar::isDigit(next))
                    break;
                end += u;
            }
        } else if (isLetterOrMark(cp)) {
            const QChar::Script script = QChar::script(cp);
            while (end < n) {
                int u = 1;
                const uint next = codePointAt(text, end, &u);
                // A letter run stops at a CJK syllable, at a non-letter or at a change of script,
                // so mixed-script words split at the boundary; inherited-script marks stay with
                // their letter.
                if (isCjkSyllable(next) || !isLetterOrMark(next) || !sameScript(next, script))
                    break;
                end += u;
            }
        }
        // The tokens cover the whole text in order, so joining them gives the text back.
        tokens.append(text.mid(i, end - i));
        i = end;
    }
    return tokens;
}

bool SubtitleScheduler::isLastTextEditKey(const TextSegKey &key) const
{
    return !m_textEditMapKeys.isEmpty() && m_textEditMapKeys.last() == key;
}
