/*
 * Shows a live subtitle pane built from two parts. m_scheduler, which is given this widget, keeps
 * the segments and typing order. A hidden, mouse-transparent QTextEdit only lays the text out,
 * edited through replaceTail, append and removeRange. paintEvent draws the bottom lines that fit
 * using the editor's layout, with the newest changing sentence in a highlight colour when
 * highlighting is on. m_updateTimer, running while a language is set, drives slot_updateText, and
 * m_typingTimer, started by typingStarted, drives slot_typingText. When typing adds a line beyond
 * what fits, an animation of offsetY scrolls up one line; resizes and font changes pause typing
 * briefly through scheduleResume.
 */
#include "dynamictextedit3.h"

#include "common.h"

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

namespace {

// Languages written right to left (13 is Arabic in the built-in table).
const QSet<int> &rightToLeftLangIds()
{
    // paintEvent looks up the shown sentence's language id here to draw its lines right to left
    // and aligned to the right edge.
    static const QSet<int> ids{13, 16, 39, 72, 90};
    return ids;
}

QString editorStyleSheet(int px)
{
    // Only the pixel size varies: the editor's text and background stay transparent and its scroll
    // bar has zero width, so the editor itself shows nothing.
    return QStringLiteral("QTextEdit {font: 57 %1px; color: transparent; background: transparent; border:none;} "
                          "QScrollBar:vertical {width: 0px; background: transparent;}")
        .arg(px);
}

// Whether the font's own character map draws the code point as its script requires, so that the shaper
// can be skipped. Latin, Greek, Cyrillic, kana, Han and Hangul syllables stand alone. Joining scripts
// (Arabic), scripts whose marks stack or reorder (Hebrew points, Thai, Lao, the Indic scripts, Khmer),
// combining accents and emoji sequences need the shaper. Qt's own list of scripts it
// shapes whatever the font's strategy leaves out Arabic, Hebrew, Thai and Lao, among others.
bool drawnWithoutShaping(uint cp)
{
    // Code points below U+0300 come before the combining diacritical marks and are treated as
    // standing alone.
    if (cp < 0x0300)
        return true;
    const QChar::Category category = QChar::category(cp);
    // Combining marks attach to the character before them, so any mark makes the text need the
    // shaper.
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
    // A valid surrogate pair yields one code point of 2 units. For example, the pair D83D DE00
    // gives U+1F600.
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
    // The scan stops at the first code point needing the shaper; an empty string needs none.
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
    , m_scheduler(*this, this)
{
    setObjectName("DynamicTextEdit3");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The default single-shot runs on a Qt timer owned by this widget; setSingleShot can replace
    // it.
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
    // Set after applyShaping, so the editor's font carries both the shaping strategy and the size.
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
    // Neither timer starts here: setLangId starts the update timer, and typingStarted starts the
    // typing timer.
    connect(m_updateTimer, &QTimer::timeout, this, &DynamicTextEdit3::slot_updateText);
    m_typingTimer = new QTimer(this);
    connect(m_typingTimer, &QTimer::timeout, this, &DynamicTextEdit3::slot_typingText);
}

DynamicTextEdit3::~DynamicTextEdit3() = default;

void DynamicTextEdit3::setClock(Clock clock)
{
    m_scheduler.setClock(std::move(clock));
}

void DynamicTextEdit3::setSingleShot(SingleShot singleShot)
{
    // Passing an empty function restores the default timer-based single-shot.
    if (singleShot)
        m_singleShot = std::move(singleShot);
    else
        m_singleShot = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
}

QString DynamicTextEdit3::logPrefix(const char *operation) const
{
    return m_scheduler.logPrefix(operation);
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
    return m_scheduler.replaceTextSeg(userId, offset, duration, srcLangId, langId, text, type, accurateTransMode);
}

int DynamicTextEdit3::addTextSeg(const QString &userId, quint64 offset, quint64 duration, int srcLangId, int langId,
                                 const QString &text, int type, bool accurateTransMode)
{
    return m_scheduler.addTextSeg(userId, offset, duration, srcLangId, langId, text, type, accurateTransMode);
}

void DynamicTextEdit3::setLangId(int langId)
{
    QFont font = m_textEdit->font();
    // Only the font family follows the language; the size comes from the style sheet.
    font.setFamily(Common::getLangFont(langId).family());
    m_textEdit->setFont(font);
    // Language 0 stops updates and empties the pane; the scheduler gets the new id last, after the
    // timer and the clearing.
    if (langId == 0) {
        m_updateTimer->stop();
        clear();
        textClear();
    } else if (!m_updateTimer->isActive()) {
        // The timer starts only when idle, so setting the language again does not restart the
        // interval.
        m_updateTimer->start(kUpdateIntervalMs);
    }
    m_scheduler.setLangId(langId);
}

void DynamicTextEdit3::stopTyping()
{
    m_typingTimer->stop();
    m_scheduler.finishTyping();
}

void DynamicTextEdit3::clear()
{
    // A pane without a language has nothing to clear.
    if (langId() <= 0)
        return;
    qInfo().noquote() << logPrefix("clear") << "segments:" << textMapKeys().size()
                      << "shown:" << textEditMapKeys().size();
    if (isTyping())
        stopTyping();
    m_textEdit->clear();
    // An empty editor needs no shaping; the next text that does switches it back on.
    setShaping(false);
    m_scheduler.clear();
    // A value of -1 means the counts are unknown; the next check or paint takes the current count
    // as its base.
    m_prevTotalLineCount = -1;
    m_paintedTotalLineCount = -1;
    update();
}

void DynamicTextEdit3::textClear()
{
    if (langId() > 0)
        qInfo().noquote() << logPrefix("textClear");
}

// ---------------------------------------------------------------------------------------------------------
// Scheduling

void DynamicTextEdit3::slot_updateText()
{
    // Updates wait while a sentence is being typed, typing is paused, or a scroll animation runs.
    if (isTyping() || m_typingPaused || m_isScrolling)
        return;
    // After a trim, both line counts are re-based so the removed lines count neither as lost nor
    // as new, and the rest of this tick is skipped.
    if (textEdit_trimTextMapIfNeeded(getTotalLineCount())) {
        m_prevTotalLineCount = getTotalLineCount();
        m_paintedTotalLineCount = m_prevTotalLineCount;
        return;
    }
    // The pane repaints only when the scheduler reports that something changed.
    if (m_scheduler.updateText())
        repaint();
}

bool DynamicTextEdit3::detectNextTextSeg(TextSeg3 &out)
{
    return m_scheduler.detectNextTextSeg(out);
}

void DynamicTextEdit3::processTextSegs(TextSeg3 seg)
{
    m_scheduler.processTextSegs(std::move(seg));
}

void DynamicTextEdit3::typingStarted(int intervalMs, bool firstTokenNow)
{
    // With firstTokenNow, the first token appears at once instead of after the first interval.
    if (firstTokenNow)
        slot_typingText();
    m_typingTimer->start(intervalMs);
}

void DynamicTextEdit3::slot_typingText()
{
    if (m_isScrolling || m_typingPaused)
        return;
    // After each typed token, a scroll animation repaints through setOffsetY; otherwise the pane
    // repaints here.
    if (m_scheduler.typeNextToken()) {
        if (!checkAndTriggerScroll())
            repaint();
        return;
    }
    // The typing state is read before stopTyping resets it, so the finish is logged only once.
    const bool wasTyping = isTyping();
    stopTyping();
    if (wasTyping)
        qInfo().noquote() << logPrefix("slot_typingText") << "typing finished, offset="
                          << m_scheduler.typingSeg().offset;
    repaint();
}

// ---------------------------------------------------------------------------------------------------------
// The layout editor

void DynamicTextEdit3::applyShaping()
{
    QFont font = m_textEdit->font();
    // PreferNoShaping lets Qt draw characters straight from the font's character map;
    // PreferDefault uses the shaper.
    font.setStyleStrategy(m_shaping ? QFont::PreferDefault : QFont::PreferNoShaping);
    m_textEdit->setFont(font);
}

void DynamicTextEdit3::setShaping(bool on)
{
    // Nothing changes when the state is already as requested, so repeated calls do not re-measure.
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
    // Marks the whole laid-out document dirty so the next layout and paint use the new text.
    doc->documentLayout()->update(QRectF(QPointF(0, 0), doc->documentLayout()->documentSize()));
    m_textEdit->viewport()->update();
    m_textEdit->update();
    // When the segment text is empty, the line counts are re-based and the pane repaints at once,
    // so a shrink is not read as lost lines.
    if (textEmpty) {
        m_prevTotalLineCount = getTotalLineCount();
        m_paintedTotalLineCount = m_prevTotalLineCount;
        repaint();
    }
}

int DynamicTextEdit3::textLength() const
{
    // characterCount includes the final paragraph separator, so an empty document gives 0.
    return m_textEdit->document()->characterCount() - 1;
}

void DynamicTextEdit3::replaceTail(int pos, const QString &tail, const QString &segmentText)
{
    // Shaping is switched on before editing so the new text is laid out shaped; only removeRange
    // and clear switch it off.
    if (!m_shaping && needsShaping(segmentText))
        setShaping(true);
    QTextCursor cursor(m_textEdit->document());
    cursor.beginEditBlock();
    // Everything from pos to the end is replaced by tail in one edit. For example, "Hello wor"
    // with pos 6 and tail "world" becomes "Hello world".
    cursor.setPosition(pos);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    if (!tail.isEmpty())
        cursor.insertText(tail);
    cursor.endEditBlock();
    refreshLayout(segmentText.isEmpty());
}

void DynamicTextEdit3::append(const QString &text)
{
    if (!m_shaping && needsShaping(text))
        setShaping(true);
    QTextCursor cursor(m_textEdit->document());
    cursor.movePosition(QTextCursor::End);
    if (!text.isEmpty())
        cursor.insertText(text);
    refreshLayout(text.isEmpty());
}

void DynamicTextEdit3::removeRange(int start, int end)
{
    QTextDocument *doc = m_textEdit->document();
    QTextCursor cursor(doc);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The whole remaining text is rescanned, so shaping is switched off only when no character
    // left needs it.
    if (m_shaping && !needsShaping(doc->toPlainText()))
        setShaping(false);
}

int DynamicTextEdit3::textEdit_replaceTextSeg(TextSeg3 seg)
{
    return m_scheduler.textEdit_replaceTextSeg(std::move(seg));
}

int DynamicTextEdit3::textEdit_addTextSeg(TextSeg3 seg)
{
    return m_scheduler.textEdit_addTextSeg(std::move(seg));
}

bool DynamicTextEdit3::textEdit_trimTextMapIfNeeded(int totalLines)
{
    if (!m_scheduler.textEdit_trimTextMapIfNeeded(totalLines))
        return false;
    // The layout is refreshed without re-basing here; slot_updateText re-bases the counts itself
    // after a trim.
    refreshLayout(false);
    return true;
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
    // Paints of the editor's viewport are swallowed; only this widget's paintEvent draws the text.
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
    int alignLangId = langId();
    if (!textEditMapKeys().isEmpty()) {
        const auto te = textEditMap().constFind(textEditMapKeys().last());
        if (te != textEditMap().constEnd()) {
            liveStart = te->pos;
            liveEnd = te->pos + te->text.size();
            alignLangId = te->langId;
            // A sentence counts as live below one type threshold in accurate-translation mode and
            // a lower one otherwise, or at any type while typing.
            live = (te->accurateTransMode && te->type < 4) || (!te->accurateTransMode && te->type < 2) || isTyping();
        }
    }
    QColor liveColor = m_textColor;
    // With highlighting off, the live sentence is drawn in the normal text colour.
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
            // A line reporting no height falls back to the font's line spacing, so it still takes
            // up space.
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
    // Lines are fitted from the bottom. For example, a height of 100 with five 30-pixel lines fits
    // 3, since a fourth would need 120.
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
        // Worked example: six lines were painted and now five overflow, so the top line stays
        // hidden and the count stays at 6 until n changes. At n 4 or n 6 the count follows n
        // again.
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
    // The baseline starts one ascent below the scroll offset, which is 0 at rest and negative
    // during a scroll.
    qreal y = m_offsetY + fm.ascent();
    for (int i = first; i < last; ++i) {
        const Line &line = lines.at(i);
        const QString text = line.block.text().mid(line.start, line.length);
        const int lineStart = line.block.position() + line.start;
        const int lineEnd = lineStart + line.length;
        // Baselines are truncated to whole pixels so the text does not land between pixels.
        const qreal baseline = static_cast<int>(y);
        if (!live || lineEnd <= liveStart || lineStart >= liveEnd) {
            painter.setPen(m_textColor);
            const qreal x = rtl ? w - fm.horizontalAdvance(text) : 0;
            painter.drawText(QPointF(x, baseline), text);
        } else {
            // For example, line [10,30) with live range [25,40) gives a 15 and b 20: 15 normal
            // characters, 5 live ones, and an empty last part.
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
    // Typing pauses while the layout width changes, so tokens do not trigger scrolls against a
    // moving layout.
    if (isTyping())
        m_typingPaused = true;
    // The editor always matches this widget's size, so its line wrapping matches the area the
    // paint fills.
    m_textEdit->setFixedSize(size());
    update();
    // Every resize schedules its own resume, and the first one to fire clears the pause.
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
    if (isTyping())
        m_typingPaused = true;
    // The font size changes through the style sheet, which the editor applies to its layout.
    m_textEdit->setStyleSheet(editorStyleSheet(px));
    scheduleResume(kFontChangePauseMs);
    m_fontSize = px;
    // The counts are re-based to the current layout so that changed wrapping causes no scroll or
    // hidden line.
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
    // A new layout makes both counts unknown until the next check or paint.
    m_prevTotalLineCount = -1;
    m_paintedTotalLineCount = -1;
    repaint();
}

void DynamicTextEdit3::resumeTypingTimer()
{
    // Only the flag is cleared; the typing timer kept running and its slot skipped ticks while
    // paused.
    m_typingPaused = false;
}

bool DynamicTextEdit3::checkAndTriggerScroll()
{
    if (m_isScrolling || !isTyping() || m_typingPaused)
        return false;
    const int cur = getTotalLineCount();
    const int visible = calcVisibleLineCount();
    // The first check after a font change only takes the new count as its base.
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
    // A scroll needs growth since the last check, a count above the painted one, and more lines
    // than fit. For example, with 3 visible and prev and painted both 3, a count of 4 scrolls.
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
    // For example, a height of 100 with 24-pixel lines gives 4 visible lines.
    return spacing > 0 ? height() / spacing : 0;
}

void DynamicTextEdit3::performScrollAnimation()
{
    const int lineHeight = getOneLineHeight();
    // A busier first line gets a longer scroll, from 40 to 400 ms.
    const int duration = calcScrollDuration();
    auto *group = new QParallelAnimationGroup(this);
    auto *offset = new QPropertyAnimation(this, "offsetY", group);
    offset->setDuration(duration);
    offset->setStartValue(0);
    // offsetY moves from 0 to minus one line height with an easing that slows toward the end.
    offset->setEndValue(-lineHeight);
    offset->setEasingCurve(QEasingCurve::OutCubic);
    group->addAnimation(offset);
    auto *opacity = new QPropertyAnimation(this, "topLineOpacity", group);
    opacity->setDuration(duration);
    opacity->setStartValue(1.0);
    opacity->setEndValue(1.0);
    group->addAnimation(opacity);
    // When the animation ends, scrolling stops and the offset and opacity reset, so the next paint
    // shows the newest line in place.
    connect(group, &QAbstractAnimation::finished, this, [this] {
        m_isScrolling = false;
        m_offsetY = 0;
        m_topLineOpacity = 1.0;
        emit s_topLineOpacityChanged();
        repaint();
    });
    // DeleteWhenStopped frees the group and the two animations it owns.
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
    // Tokens are counted with splitTextTokens on the first laid-out line only. For example, 7
    // tokens give 120 ms.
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
        // The first laid-out line's height is truncated to whole pixels; an empty document falls
        // back to the font's line spacing.
        const int h = static_cast<int>(block.layout()->lineAt(0).height());
        if (h > 0)
            return h;
    }
    return QFontMetrics(m_textEdit->document()->defaultFont()).lineSpacing();
}

void DynamicTextEdit3::setTopLineOpacity(double opacity)
{
    // This is the animation's setter; every frame notifies listeners and repaints.
    m_topLineOpacity = opacity;
    emit s_topLineOpacityChanged();
    repaint();
}

void DynamicTextEdit3::setOffsetY(int offsetY)
{
    // Each animation frame moves the baseline and repaints at once.
    m_offsetY = offsetY;
    repaint();
}
