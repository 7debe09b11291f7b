#include "dynamictextedit3.h"

#include "common.h"
#include "showntext.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

const QString DynamicTextEdit3::kPlaceholder = QStringLiteral("  ");

uint qHash(const TextSegKey &key, uint seed)
{
    return qHash(key.userId, seed) ^ qHash(key.offset, seed << 1);
}

namespace {

// Languages written right to left (13 is Arabic in the built-in table).
const QSet<int> &rightToLeftLangIds()
{
    static const QSet<int> ids{13, 16, 39, 72, 90};
    return ids;
}

QString editorStyleSheet(int px)
{
    return QStringLiteral("QTextEdit {font: 57 %1px; color: transparent; background: transparent; border:none;} "
                          "QScrollBar:vertical {width: 0px; background: transparent;}")
        .arg(px);
}

// The layout editor turns line feeds, carriage returns and frame marks into block boundaries, which would
// make the document's positions drift from the texts' lengths: a subtitle flows on one line anyway.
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
    if (!any)
        return text;
    QString out = text;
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

// Whether the font's own character map draws the code point as its script requires, so that the shaper
// can be skipped. Latin, Greek, Cyrillic, kana, Han and Hangul syllables stand alone. Joining scripts
// (Arabic), scripts whose marks stack or reorder (Hebrew points, Thai, Lao, the Indic scripts, Khmer),
// combining accents and emoji sequences need the shaper. Qt's own list of scripts it
// shapes whatever the font's strategy leaves out Arabic, Hebrew, Thai and Lao, among others.
bool drawnWithoutShaping(uint cp)
{
    if (cp < 0x0300)
        return true;
    const QChar::Category category = QChar::category(cp);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing)
        return false;
    // Conjoining jamo, regional indicators (flags) and skin-tone modifiers only combine in the shaper.
    if ((cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0xA960 && cp <= 0xA97F) || (cp >= 0xD7B0 && cp <= 0xD7FF)
        || (cp >= 0x1F1E6 && cp <= 0x1F1FF) || (cp >= 0x1F3FB && cp <= 0x1F3FF))
        return false;
    switch (QChar::script(cp)) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
    case QChar::Script_Han:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

// The code point at i and its length in UTF-16 units (an unpaired surrogate counts as one).
uint codePointAt(const QString &text, int i, int *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

bool needsShaping(const QString &text)
{
    const int n = text.size();
    for (int i = 0; i < n;) {
        int units = 1;
        if (!drawnWithoutShaping(codePointAt(text, i, &units)))
            return true;
        i += units;
    }
    return false;
}

} // namespace

DynamicTextEdit3::DynamicTextEdit3(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("DynamicTextEdit3");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_clock = [] { return Common::getSteadyMilliseconds(); };
    m_singleShot = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };

    m_textEdit = new QTextEdit(this);
    m_textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    m_textEdit->setWordWrapMode(QTextOption::WordWrap);
    m_textEdit->setAcceptRichText(false);
    m_textEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The whole text is one paragraph that the editor lays out again at every typed token, and the paint
    // draws it with the editor's font: text that needs no shaping skips the shaper (setShaping).
    applyShaping();
    m_textEdit->setStyleSheet(editorStyleSheet(m_fontSize));
    // The editor only lays the text out. Every edit would otherwise land on its undo stack for the length
    // of a class.
    m_textEdit->setUndoRedoEnabled(false);
    m_textEdit->setReadOnly(true);
    m_textEdit->setFocusPolicy(Qt::NoFocus);
    // Clicks and drags belong to the subtitle window beneath.
    m_textEdit->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textEdit->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Its text is transparent: painting it would cost as much as our own painting and show nothing.
    m_textEdit->viewport()->installEventFilter(this);

    m_updateTimer = new QTimer(this);
    connect(m_updateTimer, &QTimer::timeout, this, &DynamicTextEdit3::slot_updateText);
    m_typingTimer = new QTimer(this);
    connect(m_typingTimer, &QTimer::timeout, this, &DynamicTextEdit3::slot_typingText);
}

DynamicTextEdit3::~DynamicTextEdit3() = default;

void DynamicTextEdit3::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([] { return Common::getSteadyMilliseconds(); });
}

void DynamicTextEdit3::setSingleShot(SingleShot singleShot)
{
    if (singleShot)
        m_singleShot = std::move(singleShot);
    else
        m_singleShot = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
}

qint64 DynamicTextEdit3::now()
{
    const qint64 t = m_clock();
    // The steady clock never goes back, but a replaced clock may. A step longer than the longest wait would
    // hold every sentence for as long as the step, so the waits move with it; a shorter one delays at most
    // by that wait.
    constexpr qint64 kLongestWaitMs = 5000;
    if (t < m_lastNowMs - kLongestWaitMs) {
        qWarning().noquote() << logPrefix("now") << "clock stepped back by" << (m_lastNowMs - t)
                             << "ms, waits shifted with it";
        shiftTimes(t - m_lastNowMs);
    }
    m_lastNowMs = t;
    return t;
}

void DynamicTextEdit3::shiftTimes(qint64 deltaMs)
{
    auto shift = [deltaMs](QHash<TextSegKey, TextSeg3> &map) {
        for (TextSeg3 &seg : map) {
            seg.addTimeMs += deltaMs;
            seg.updateTimeMs += deltaMs;
            if (seg.lastProcessedTimeMs != 0)
                seg.lastProcessedTimeMs += deltaMs;
            if (seg.delayUntilMs != 0)
                seg.delayUntilMs += deltaMs;
        }
    };
    shift(m_textMap);
    shift(m_textEditMap);
    if (m_typingSeg.addTimeMs != 0) {
        m_typingSeg.addTimeMs += deltaMs;
        m_typingSeg.updateTimeMs += deltaMs;
    }
}

QString DynamicTextEdit3::logPrefix(const char *operation) const
{
    return QStringLiteral("obj=%1 %2 langId=%3:")
        .arg(QString::number(reinterpret_cast<quintptr>(this), 16))
        .arg(QLatin1String(operation))
        .arg(m_langId);
}

QString DynamicTextEdit3::documentText() const
{
    return m_textEdit->document()->toPlainText();
}

// ---------------------------------------------------------------------------------------------------------
// Model

int DynamicTextEdit3::replaceTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId,
                                     int langId, const QString &text, int type, bool accurateTransMode)
{
    const qint64 t = now();
    const TextSegKey key{userId, offset};

    // An update to a sentence this pane never saw is dropped, except for the languages whose panes are fed
    // translations without the recognition before them.
    static const QSet<int> keptUnknownLangs{44, 57, 92, 98};
    auto stored = m_textMap.find(key);
    if (stored == m_textMap.end() && !keptUnknownLangs.contains(langId)
        && (type == 3 || type == 4 || type == 6 || type == 101)) {
        qInfo().noquote() << logPrefix("replaceTextSeg") << "not found segment, userId=" << userId
                          << "offset=" << offset << "type=" << type;
        return 0;
    }

    // A sentence that never ends shows its last part only.
    QString value = flattenLineBreaks(ShownText::tail(text));
    if (value == QLatin1String(" "))
        value.clear();

    if (stored != m_textMap.end()) {
        if (stored->type < 4 || stored->type <= type) {
            TextSeg3 seg = *stored; // pos, ids of the first version, times kept
            seg.userId = userId;
            seg.offset = offset;
            seg.duration = duration;
            seg.text = value;
            seg.type = type;
            seg.accurateTransMode = accurateTransMode;
            seg.updateTimeMs = t;
            *stored = seg;
        } else {
            qWarning().noquote() << logPrefix("replaceTextSeg") << "userId=" << userId << "offset=" << offset
                                 << "] discard message, type:" << type << "stored type:" << stored->type;
        }
        return 0;
    }

    m_textDeletedMapKeys.removeAll(key);
    // A new sentence of a speaker replaces that speaker's oldest partial at another offset (the recogniser
    // corrected where the sentence starts). Other speakers' partials are theirs and stay.
    for (int i = 0; i < m_textMapKeys.size(); ++i) {
        const TextSegKey &old = m_textMapKeys.at(i);
        const auto it = m_textMap.constFind(old);
        if (it == m_textMap.constEnd() || it->type != 1 || old.offset == offset || old.userId != userId)
            continue;
        const TextSegKey removed = old;
        m_textMap.remove(removed);
        m_textMapKeys.removeAt(i);
        if (m_textEditMap.contains(removed))
            m_textDeletedMapKeys.append(removed);
        break;
    }
    return addTextSeg(userId, offset, duration, srcLangId, langId, value, type, accurateTransMode);
}

int DynamicTextEdit3::addTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId, int langId,
                                 const QString &text, int type, bool accurateTransMode)
{
    const qint64 t = now();
    TextSeg3 seg;
    seg.userId = userId;
    seg.offset = offset;
    seg.duration = duration;
    seg.srcLangId = srcLangId;
    seg.langId = langId;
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

void DynamicTextEdit3::setLangId(int langId)
{
    QFont font = m_textEdit->font();
    font.setFamily(Common::getLangFont(langId).family());
    m_textEdit->setFont(font);
    if (langId == 0) {
        m_updateTimer->stop();
        clear();
        textClear();
    } else if (!m_updateTimer->isActive()) {
        m_updateTimer->start(kUpdateIntervalMs);
    }
    m_langId = langId;
}

void DynamicTextEdit3::stopTyping()
{
    m_typingTimer->stop();
    m_isTyping = false;
    m_typingIndex = 0;
    m_typingTokens.clear();
}

void DynamicTextEdit3::clear()
{
    if (m_langId <= 0)
        return;
    qInfo().noquote() << logPrefix("clear") << "segments:" << m_textMapKeys.size()
                      << "shown:" << m_textEditMapKeys.size();
    if (m_isTyping)
        stopTyping();
    m_typingSeg = TextSeg3();
    m_textEdit->clear();
    setShaping(false);
    m_textMap.clear();
    m_textMapKeys.clear();
    m_textDeletedMapKeys.clear();
    m_textEditMap.clear();
    m_textEditMapKeys.clear();
    m_prevTotalLineCount = -1;
    m_paintedTotalLineCount = -1;
    update();
}

void DynamicTextEdit3::textClear()
{
    if (m_langId > 0)
        qInfo().noquote() << logPrefix("textClear");
}

// ---------------------------------------------------------------------------------------------------------
// Scheduling

void DynamicTextEdit3::slot_updateText()
{
    if (m_isTyping || m_typingPaused || m_isScrolling)
        return;
    if (textEdit_trimTextMapIfNeeded(getTotalLineCount())) {
        m_prevTotalLineCount = getTotalLineCount();
        m_paintedTotalLineCount = m_prevTotalLineCount;
        return;
    }
    TextSeg3 seg;
    if (!detectNextTextSeg(seg))
        return;
    const qint64 t = now();
    const TextSegKey key = seg.key();
    processTextSegs(seg);
    const auto shown = m_textEditMap.find(key);
    if (shown != m_textEditMap.end()) {
        shown->lastProcessedTimeMs = t;
        const auto stored = m_textMap.find(key);
        if (stored != m_textMap.end()) {
            stored->pos = shown->pos;
            stored->lastProcessedTimeMs = t;
        }
        if (!m_textEditMapKeys.contains(key))
            m_textEditMapKeys.append(key);
    }
    repaint();
}

bool DynamicTextEdit3::detectNextTextSeg(TextSeg3 &out)
{
    const qint64 t = now();
    const int count = m_textMapKeys.size();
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
            if (t <= shown->lastProcessedTimeMs + (source ? 400 : 1000))
                continue;
            if (cur.updateTimeMs > shown->updateTimeMs) {
                out = cur;
                return true;
            }
            continue;
        }

        bool prevShown = false;
        if (prevKey) {
            const auto prev = m_textEditMap.constFind(*prevKey);
            prevShown = prev != m_textEditMap.constEnd() && !prev->text.trimmed().isEmpty();
        }
        if (i == 0 || prevIsPlaceholder || !prevShown) {
            if (t < cur.delayUntilMs)
                return false;
        } else if (t < cur.delayUntilMs) {
            cur.delayUntilMs = 0;
            qInfo().noquote() << logPrefix("detectNextTextSeg") << "cancel sentence delay, offset=" << cur.offset;
        }

        // Behind five hidden sentences (held back or delayed), wait 5 s for them too.
        if (!prevShown && cur.text != kPlaceholder && i >= 5) {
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
            if (cur.type > 2 && t <= cur.addTimeMs + 1000)
                return false;
            out = cur;
            return true;
        }
        if (cur.addTimeMs + 1000 < t) {
            out = cur;
            return true;
        }
    }
    return false;
}

void DynamicTextEdit3::processTextSegs(TextSeg3 seg)
{
    const TextSegKey key = seg.key();

    // Take over the screen place of this speaker's partial that the sentence replaced.
    if (!m_textEditMap.contains(key)) {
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
            TextSeg3 place = m_textEditMap.take(deleted);
            place.userId = key.userId;
            place.offset = key.offset;
            m_textEditMap.insert(key, place);
            // In place, so that the document stays the shown texts in list order.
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
        if (m_typingTokens.isEmpty()) {
            // Nothing to type (an emptied sentence): give it its place at once, so that its pos is real.
            textEdit_addTextSeg(seg);
            qInfo().noquote() << logPrefix("processTextSegs") << "empty text shown, offset=" << seg.offset;
            return;
        }
        m_isTyping = true;
        slot_typingText();
        m_typingTimer->start(Common::getTypingInterval(m_langId, seg.srcLangId == m_langId));
        qInfo().noquote() << logPrefix("processTextSegs") << "typing start, offset=" << seg.offset
                          << "tokens=" << m_typingTokens.size();
        return;
    }

    if (isLastTextEditKey(key)) {
        TextSeg3 &te = m_textEditMap[key];
        const QString old = te.text;
        if (seg.text.size() > old.size()) {
            const QStringList tokens = splitTextTokens(seg.text);
            QString prefix;
            int i = 0;
            for (; i < tokens.size(); ++i) {
                prefix += tokens.at(i);
                if (prefix.size() >= old.size())
                    break;
            }
            te.offset = seg.offset;
            te.type = seg.type;
            te.accurateTransMode = seg.accurateTransMode;
            te.updateTimeMs = seg.updateTimeMs;
            // te's text changes with the next write, so that it always is what the editor holds.
            if (i < tokens.size()) {
                // Types on from the running prefix: the next tick shows tokens 0..i, later ticks one more each.
                m_typingSeg = seg;
                m_typingTokens = tokens;
                m_typingIndex = i;
                m_isTyping = true;
                m_typingTimer->start(Common::getTypingInterval(m_langId, seg.srcLangId == m_langId));
                qInfo().noquote() << logPrefix("processTextSegs") << "partial replace, offset=" << seg.offset
                                  << "from token" << i << "of" << tokens.size();
            } else {
                te.text = prefix;
                textEdit_replaceTextSeg(te);
                qInfo().noquote() << logPrefix("processTextSegs") << "length longer but curTokens shorten";
            }
        } else {
            textEdit_replaceTextSeg(seg);
            qInfo().noquote() << logPrefix("processTextSegs") << "length shorten, offset=" << seg.offset;
        }
        return;
    }

    textEdit_replaceTextSeg(seg);
    qInfo().noquote() << logPrefix("processTextSegs") << "just replace, offset=" << seg.offset;
}

void DynamicTextEdit3::slot_typingText()
{
    if (m_isScrolling || m_typingPaused)
        return;
    if (m_isTyping && m_typingIndex < m_typingTokens.size()) {
        ++m_typingIndex;
        QString text;
        for (int i = 0; i < m_typingIndex; ++i)
            text += m_typingTokens.at(i);
        m_typingSeg.text = text;
        textEdit_replaceTextSeg(m_typingSeg);
        if (!checkAndTriggerScroll())
            repaint();
        return;
    }
    const bool wasTyping = m_isTyping;
    stopTyping();
    if (wasTyping)
        qInfo().noquote() << logPrefix("slot_typingText") << "typing finished, offset=" << m_typingSeg.offset;
    repaint();
}

// ---------------------------------------------------------------------------------------------------------
// The layout editor

void DynamicTextEdit3::applyShaping()
{
    QFont font = m_textEdit->font();
    font.setStyleStrategy(m_shaping ? QFont::PreferDefault : QFont::PreferNoShaping);
    m_textEdit->setFont(font);
}

void DynamicTextEdit3::setShaping(bool on)
{
    if (on == m_shaping)
        return;
    m_shaping = on;
    applyShaping();
    // Shaped or not, the same text can take a line more or less: that is neither a new line to scroll to
    // nor a line the changing sentence lost.
    if (m_prevTotalLineCount != -1)
        m_prevTotalLineCount = getTotalLineCount();
    if (m_paintedTotalLineCount != -1)
        m_paintedTotalLineCount = getTotalLineCount();
    qInfo().noquote() << logPrefix("setShaping") << (on ? "text shaped" : "text drawn unshaped");
}

void DynamicTextEdit3::refreshLayout(bool textEmpty)
{
    QTextDocument *doc = m_textEdit->document();
    doc->documentLayout()->update(QRectF(QPointF(0, 0), doc->documentLayout()->documentSize()));
    m_textEdit->viewport()->update();
    m_textEdit->update();
    if (textEmpty) {
        m_prevTotalLineCount = getTotalLineCount();
        m_paintedTotalLineCount = m_prevTotalLineCount;
        repaint();
    }
}

int DynamicTextEdit3::textEdit_replaceTextSeg(TextSeg3 seg)
{
    const TextSegKey key = seg.key();
    const int k = m_textEditMapKeys.indexOf(key);
    if (k < 0 || !m_textEditMap.contains(key))
        return textEdit_addTextSeg(seg);

    QString text = seg.text;
    if (!text.isEmpty() && k > 0 && text.at(0) != QLatin1Char(' '))
        text.prepend(QLatin1Char(' '));
    if (text == QLatin1String(" "))
        text.clear();
    if (!m_shaping && needsShaping(text))
        setShaping(true);

    TextSeg3 &entry = m_textEditMap[key];
    entry.text = text;
    entry.duration = seg.duration;
    entry.type = seg.type;
    entry.accurateTransMode = seg.accurateTransMode;
    entry.updateTimeMs = seg.updateTimeMs;

    // This segment and every later one go, and come back in order with their new positions: one edit, so
    // the editor lays the paragraph out once.
    QString tail;
    int pos = entry.pos;
    for (int i = k; i < m_textEditMapKeys.size(); ++i) {
        TextSeg3 &e = m_textEditMap[m_textEditMapKeys.at(i)];
        e.pos = pos;
        tail += e.text;
        pos += e.text.size();
    }
    QTextCursor cursor(m_textEdit->document());
    cursor.beginEditBlock();
    cursor.setPosition(std::min(entry.pos, m_textEdit->document()->characterCount() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    if (!tail.isEmpty())
        cursor.insertText(tail);
    cursor.endEditBlock();
    refreshLayout(text.isEmpty());
    return 0;
}

int DynamicTextEdit3::textEdit_addTextSeg(TextSeg3 seg)
{
    const TextSegKey key = seg.key();
    if (m_textEditMap.contains(key))
        return textEdit_replaceTextSeg(seg);

    QString text = seg.text;
    bool afterFinal = false;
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
    if (!m_shaping && needsShaping(text))
        setShaping(true);

    QTextCursor cursor(m_textEdit->document());
    cursor.movePosition(QTextCursor::End);
    seg.pos = cursor.position();
    seg.text = text;
    if (!text.isEmpty())
        cursor.insertText(text);
    m_textEditMap.insert(key, seg);
    m_textEditMapKeys.append(key);
    refreshLayout(text.isEmpty());
    return 0;
}

bool DynamicTextEdit3::textEdit_trimTextMapIfNeeded(int totalLines)
{
    const int shownCount = m_textEditMapKeys.size();
    const bool full = shownCount >= kTrimSegmentCount && totalLines >= kTrimLineCount;
    if (!full && shownCount < kTrimHardSegmentCount)
        return false;
    qWarning().noquote() << logPrefix("textEdit_trimTextMapIfNeeded") << "trim, shown segments:" << shownCount
                         << "lines:" << totalLines;

    const QList<TextSegKey> dropped = m_textEditMapKeys.mid(0, kTrimDropCount);
    QTextDocument *doc = m_textEdit->document();
    int start = 0;
    int end = 0;
    const auto first = m_textEditMap.constFind(dropped.first());
    if (first != m_textEditMap.constEnd()) {
        start = first->pos;
        end = doc->characterCount() - 1;
        if (m_textEditMapKeys.size() > kTrimDropCount) {
            const auto next = m_textEditMap.constFind(m_textEditMapKeys.at(kTrimDropCount));
            if (next != m_textEditMap.constEnd())
                end = next->pos;
        }
        QTextCursor cursor(doc);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (m_shaping && !needsShaping(doc->toPlainText()))
        setShaping(false);

    const QSet<TextSegKey> gone(dropped.cbegin(), dropped.cend());
    const auto isGone = [&gone](const TextSegKey &k) { return gone.contains(k); };
    for (const TextSegKey &key : dropped) {
        m_textEditMap.remove(key);
        m_textMap.remove(key);
    }
    m_textMapKeys.erase(std::remove_if(m_textMapKeys.begin(), m_textMapKeys.end(), isGone), m_textMapKeys.end());
    m_textDeletedMapKeys.erase(std::remove_if(m_textDeletedMapKeys.begin(), m_textDeletedMapKeys.end(), isGone),
                               m_textDeletedMapKeys.end());
    m_textEditMapKeys.erase(m_textEditMapKeys.begin(), m_textEditMapKeys.begin() + dropped.size());

    const int shift = start - end;
    for (auto it = m_textEditMap.begin(); it != m_textEditMap.end(); ++it)
        it->pos += shift;
    for (auto it = m_textMap.begin(); it != m_textMap.end(); ++it) {
        if (m_textEditMap.contains(it.key()))
            it->pos = m_textEditMap.value(it.key()).pos;
    }

    qWarning().noquote() << logPrefix("textEdit_trimTextMapIfNeeded") << "trimmed, segments:" << m_textMapKeys.size()
                         << "shown:" << m_textEditMapKeys.size() << "deleted:" << m_textDeletedMapKeys.size();
    refreshLayout(false);
    return true;
}

QStringList DynamicTextEdit3::splitTextTokens(const QString &text)
{
    QStringList tokens;
    const int n = text.size();
    int i = 0;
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
                if (isCjkSyllable(next) || !isLetterOrMark(next) || !sameScript(next, script))
                    break;
                end += u;
            }
        }
        tokens.append(text.mid(i, end - i));
        i = end;
    }
    return tokens;
}

bool DynamicTextEdit3::isLastTextEditKey(const TextSegKey &key) const
{
    return !m_textEditMapKeys.isEmpty() && m_textEditMapKeys.last() == key;
}

int DynamicTextEdit3::getTotalLineCount() const
{
    int lines = 0;
    const QTextDocument *doc = m_textEdit->document();
    // An empty document still lays out one empty line: a pane without text has no lines.
    if (doc->isEmpty())
        return 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (const QTextLayout *layout = block.layout())
            lines += layout->lineCount();
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------------------
// Painting and animation

bool DynamicTextEdit3::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_textEdit && watched == m_textEdit->viewport())
        return true;
    return QWidget::eventFilter(watched, event);
}

void DynamicTextEdit3::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0));
    const QTextDocument *doc = m_textEdit->document();
    const QFont font = doc->defaultFont();
    painter.setFont(font);

    // The newest shown sentence is live while it may still change.
    bool live = false;
    int liveStart = 0;
    int liveEnd = 0;
    int alignLangId = m_langId;
    if (!m_textEditMapKeys.isEmpty()) {
        const auto te = m_textEditMap.constFind(m_textEditMapKeys.last());
        if (te != m_textEditMap.constEnd()) {
            liveStart = te->pos;
            liveEnd = te->pos + te->text.size();
            alignLangId = te->langId;
            live = (te->accurateTransMode && te->type < 4) || (!te->accurateTransMode && te->type < 2) || m_isTyping;
        }
    }
    QColor liveColor = m_textColor;
    if (m_enableHighLightFont)
        liveColor.setAlpha(kLiveAlpha);

    struct Line
    {
        QTextBlock block;
        int start; // in the block
        int length;
        qreal height;
    };
    QVector<Line> lines;
    const qreal fallbackHeight = QFontMetricsF(font).lineSpacing();
    qreal total = 0;
    for (QTextBlock block = doc->begin(); block.isValid() && !doc->isEmpty(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal h = line.height() > 0 ? line.height() : fallbackHeight;
            lines.append(Line{block, line.textStart(), line.textLength(), h});
            total += h;
        }
    }

    const int n = lines.size();
    if (n == 0) {
        m_paintedTotalLineCount = 0;
        return;
    }
    const qreal h = height();
    int fit = 0;
    qreal sum = 0;
    for (int i = n - 1; i >= 0; --i) {
        if (sum + lines.at(i).height > h)
            break;
        sum += lines.at(i).height;
        ++fit;
    }
    int first = std::max(0, n - fit - (m_isScrolling ? 1 : 0));
    const int last = m_isScrolling ? n - 1 : n;

    // When the changing sentence loses exactly one line, keep the top line hidden instead of letting every
    // line jump down, until the line count changes again.
    if (m_paintedTotalLineCount == -1)
        m_paintedTotalLineCount = n;
    if (!m_typingPaused) {
        if (total > h && m_paintedTotalLineCount == n + 1)
            first += 1;
        if (m_paintedTotalLineCount != n + 1)
            m_paintedTotalLineCount = n;
    }

    const bool rtl = rightToLeftLangIds().contains(alignLangId);
    if (rtl)
        painter.setLayoutDirection(Qt::RightToLeft);
    const QFontMetricsF fm = painter.fontMetrics();
    const qreal w = width();
    qreal y = m_offsetY + fm.ascent();
    for (int i = first; i < last; ++i) {
        const Line &line = lines.at(i);
        const QString text = line.block.text().mid(line.start, line.length);
        const int lineStart = line.block.position() + line.start;
        const int lineEnd = lineStart + line.length;
        const qreal baseline = static_cast<int>(y);
        if (!live || lineEnd <= liveStart || lineStart >= liveEnd) {
            painter.setPen(m_textColor);
            const qreal x = rtl ? w - fm.horizontalAdvance(text) : 0;
            painter.drawText(QPointF(x, baseline), text);
        } else {
            const int a = std::clamp(liveStart - lineStart, 0, line.length);
            const int b = std::clamp(liveEnd - lineStart, 0, line.length);
            const QString parts[3] = {text.left(a), text.mid(a, b - a), text.mid(b)};
            const QColor colours[3] = {m_textColor, liveColor, m_textColor};
            // In reading order: from the left edge rightwards, or for a right-to-left language from the right
            // edge leftwards, so that the line reads the same whether it is cut or drawn whole.
            qreal x = rtl ? w : 0;
            for (int p = 0; p < 3; ++p) {
                if (parts[p].isEmpty())
                    continue;
                const qreal advance = fm.horizontalAdvance(parts[p]);
                if (rtl)
                    x -= advance;
                painter.setPen(colours[p]);
                painter.drawText(QPointF(x, baseline), parts[p]);
                if (!rtl)
                    x += advance;
            }
        }
        y += line.height;
    }
}

void DynamicTextEdit3::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_textEdit)
        return;
    if (m_isTyping)
        m_typingPaused = true;
    m_textEdit->setFixedSize(size());
    update();
    scheduleResume(kResizePauseMs);
}

void DynamicTextEdit3::scheduleResume(int ms)
{
    m_singleShot(ms, [this] { resumeTypingTimer(); });
}

void DynamicTextEdit3::changeTextSize(int px)
{
    if (px == m_fontSize)
        return;
    if (m_isTyping)
        m_typingPaused = true;
    m_textEdit->setStyleSheet(editorStyleSheet(px));
    scheduleResume(kFontChangePauseMs);
    m_fontSize = px;
    m_prevTotalLineCount = getTotalLineCount();
    m_paintedTotalLineCount = m_prevTotalLineCount;
}

void DynamicTextEdit3::setTextColor(const QColor &color)
{
    m_textColor = color;
    repaint();
}

void DynamicTextEdit3::enableHighLightFont(bool enable)
{
    m_enableHighLightFont = enable;
    repaint();
}

void DynamicTextEdit3::setLayoutType(Desk2ShowLayoutType type)
{
    m_layoutType = type;
    m_prevTotalLineCount = -1;
    m_paintedTotalLineCount = -1;
    repaint();
}

void DynamicTextEdit3::resumeTypingTimer()
{
    m_typingPaused = false;
}

bool DynamicTextEdit3::checkAndTriggerScroll()
{
    if (m_isScrolling || !m_isTyping || m_typingPaused)
        return false;
    const int cur = getTotalLineCount();
    const int visible = calcVisibleLineCount();
    if (m_fontSize != m_prevFontSize) {
        // The line change a font change causes is no reason to scroll.
        m_prevFontSize = m_fontSize;
        m_prevTotalLineCount = cur;
        return false;
    }
    if (m_prevTotalLineCount == -1) {
        m_prevTotalLineCount = cur;
        return false;
    }
    if (cur > m_prevTotalLineCount && cur > m_paintedTotalLineCount && cur > visible) {
        m_isScrolling = true;
        performScrollAnimation();
        m_prevTotalLineCount = cur;
        return true;
    }
    return false;
}

int DynamicTextEdit3::calcVisibleLineCount() const
{
    if (!m_textEdit) {
        qWarning().noquote() << logPrefix("calcVisibleLineCount") << "m_textEdit is null";
        return 0;
    }
    // The height of a laid-out line, as the paint fits lines: the font's line spacing can be a pixel less,
    // which would count a line more than the paint shows and let that line appear without a scroll.
    const int spacing = getOneLineHeight();
    return spacing > 0 ? height() / spacing : 0;
}

void DynamicTextEdit3::performScrollAnimation()
{
    const int lineHeight = getOneLineHeight();
    const int duration = calcScrollDuration();
    auto *group = new QParallelAnimationGroup(this);
    auto *offset = new QPropertyAnimation(this, "offsetY", group);
    offset->setDuration(duration);
    offset->setStartValue(0);
    offset->setEndValue(-lineHeight);
    offset->setEasingCurve(QEasingCurve::OutCubic);
    group->addAnimation(offset);
    auto *opacity = new QPropertyAnimation(this, "topLineOpacity", group);
    opacity->setDuration(duration);
    opacity->setStartValue(1.0);
    opacity->setEndValue(1.0);
    group->addAnimation(opacity);
    connect(group, &QAbstractAnimation::finished, this, [this] {
        m_isScrolling = false;
        m_offsetY = 0;
        m_topLineOpacity = 1.0;
        emit s_topLineOpacityChanged();
        repaint();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

int DynamicTextEdit3::calcScrollDuration() const
{
    QString firstLine;
    const QTextBlock block = m_textEdit->document()->begin();
    if (block.isValid() && block.layout() && block.layout()->lineCount() > 0) {
        const QTextLine line = block.layout()->lineAt(0);
        firstLine = block.text().mid(line.textStart(), line.textLength());
    }
    const int tokens = splitTextTokens(firstLine).size();
    if (tokens < 5)
        return 40;
    if (tokens < 10)
        return 120;
    if (tokens < 20)
        return 240;
    if (tokens < 30)
        return 300;
    return 400;
}

int DynamicTextEdit3::getOneLineHeight() const
{
    const QTextBlock block = m_textEdit->document()->begin();
    if (block.isValid() && block.layout() && block.layout()->lineCount() > 0) {
        const int h = static_cast<int>(block.layout()->lineAt(0).height());
        if (h > 0)
            return h;
    }
    return QFontMetrics(m_textEdit->document()->defaultFont()).lineSpacing();
}

void DynamicTextEdit3::setTopLineOpacity(double opacity)
{
    m_topLineOpacity = opacity;
    emit s_topLineOpacityChanged();
    repaint();
}

void DynamicTextEdit3::setOffsetY(int offsetY)
{
    m_offsetY = offsetY;
    repaint();
}
