/*
 * Keeps a read-only text box whose document is rebuilt from segments keyed by sentence offset as
 * live text arrives. addTextSeg finds the segment for an offset, either appending a new one at the
 * document's end or reusing the last one. It then writes the previous segment's text and its own
 * text from their stored character positions to the end. m_textColor, set by setTextColor, colours
 * every write, and changeTextSize swaps the whole style sheet while keeping the shared scroll-bar
 * rules.
 */
#include "dynamictextedit2.h"

#include "showntext.h"

#include <QDebug>
#include <QResizeEvent>
#include <QTextCharFormat>
#include <QTextCursor>

QString DynamicTextEdit2::scrollBarStyle()
{
    // The string is a function-local static, so it is built on the first call and shared by every
    // box afterwards.
    static const QString style = QStringLiteral(
        "QScrollBar:vertical{width:4px;background:rgba(0,0,0,0);margin:0px;border:none;}"
        "QScrollBar::handle:vertical{width:4px;background:#D8D8D8;border-radius:2px;min-height:30px;}"
        "QScrollBar::handle:vertical:hover{background:#A0A0A0;}"
        "QScrollBar::add-line:vertical{height:0px;width:0px;subcontrol-position:bottom;}"
        "QScrollBar::sub-line:vertical{height:0px;width:0px;subcontrol-position:top;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:rgba(0,0,0,0);border-radius:0px;}");
    return style;
}

DynamicTextEdit2::DynamicTextEdit2(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName("DynamicTextEdit2");
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(0, 0);
    setMaximumSize(16777215, 16777215);
    // The policy is Preferred in both directions and keeps whatever height-for-width flag the
    // default policy had.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setStyleSheet("QTextEdit {font: 57 16px;border:none;}" + scrollBarStyle());
}

int DynamicTextEdit2::addTextSeg(quint64 offset, quint64 duration, QString text, bool isRecognized)
{
    // Finals are counted before anything changes; the count decides below whether the new text
    // gets a leading space.
    int recognizedCount = 0;
    for (const TextSeg2 &seg : qAsConst(m_textSegs))
        recognizedCount += seg.isRecognized ? 1 : 0;

    // A partial whose offset the recogniser corrected takes the new offset, so it is rewritten in place
    // rather than left behind.
    for (auto it = m_textSegs.begin(); it != m_textSegs.end(); ++it) {
        // Only the first partial with another key is moved; erasing invalidates the iterator,
        // hence the break straight after the insert.
        if (!it.value().isRecognized && it.key() != offset) {
            const quint64 oldOffset = it.key();
            const TextSeg2 moved = it.value();
            m_textSegs.erase(it);
            m_textSegs.insert(offset, moved);
            qWarning().noquote().nospace() << "addTextSeg[" << recognizedCount << "] moved the partial at offset("
                                           << oldOffset << ") to offset(" << offset << "); offset(" << offset
                                           << ") is before a non-recognized segment, skipping.";
            break;
        }
    }

    bool isNew = true;
    // The same offset as the last segment rewrites that segment in place; a larger offset appends
    // a new segment.
    if (!m_textSegs.isEmpty()) {
        const quint64 lastOffset = m_textSegs.lastKey();
        if (offset == lastOffset) {
            isNew = false;
        } else if (offset < lastOffset) {
            const TextSeg2 &last = m_textSegs.last();
            qCritical().noquote().nospace() << "addTextSeg[" << recognizedCount << "] error: offset(" << offset
                                            << ") < last offset(" << lastOffset << "), duration(" << duration
                                            << "), last duration(" << last.duration << "), text(" << text
                                            << "), isRecognized(" << isRecognized << ")";
            return -1;
        }
    }

    // A sentence that never ends shows its last part only.
    text = ShownText::tail(text);
    // Once a final is shown, the text gets one space to separate it from the sentence before, e.g.
    // "there" becomes " there" after a final "Hi".
    if (recognizedCount >= 1 && !text.isEmpty() && text.at(0) != QLatin1Char(' '))
        text.prepend(QLatin1Char(' '));

    QTextCharFormat format;
    format.setForeground(QBrush(m_textColor, Qt::SolidPattern));

    QTextCursor cursor(document());
    if (isNew) {
        cursor.movePosition(QTextCursor::End);
        TextSeg2 seg;
        seg.pos = cursor.position();
        seg.text = text;
        seg.duration = duration;
        seg.isRecognized = isRecognized;
        m_textSegs.insert(offset, seg);
        qDebug().noquote().nospace() << "addTextSeg[" << recognizedCount << "] isNew, offset(" << offset
                                     << "), duration(" << duration << ")";
    }

    auto current = m_textSegs.find(offset);
    // previous.text is what was last written at previous.pos, so writing it back leaves the
    // current segment's stored position just after it. E.g. with final "Hi" at 0, a new partial
    // gets pos 2, "Hi" is rewritten, and "there" lands at 2.
    if (m_textSegs.size() > 1 && current != m_textSegs.begin()) {
        // Writing the previous segment again also removes whatever followed it, the current text included.
        const TextSeg2 &previous = std::prev(current).value();
        cursor.setPosition(previous.pos);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.insertText(previous.text, format);
    }

    // characterCount() includes the closing paragraph separator, so one less is the end position
    // ("Hi" gives 3, clamped to 2); the clamp keeps a stale pos inside the document.
    cursor.setPosition(qMin(current.value().pos, document()->characterCount() - 1));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertText(text, format);
    current.value().text = text;
    current.value().duration = duration;
    current.value().isRecognized = isRecognized;

    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    return 0;
}

void DynamicTextEdit2::clearTextSegs()
{
    // The document is left as it is; with no segments, the next addTextSeg starts a first segment
    // without a leading space.
    m_textSegs.clear();
}

void DynamicTextEdit2::changeTextSize(int px)
{
    m_textSize = px;
    const QString style = QStringLiteral("QTextEdit {font: 57 ") + QString::number(px)
                          + QStringLiteral("px;border:none;}") + scrollBarStyle();
    // Restyling re-polishes the box and lays its text out again: skip it when nothing changes.
    if (style != styleSheet())
        setStyleSheet(style);
    qDebug() << "changeTextSize, fontSize:" << px;
}

void DynamicTextEdit2::setTextColor(const QColor &color)
{
    // Merging only the foreground recolours every shown segment without moving any stored
    // position.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(QBrush(color, Qt::SolidPattern));
    cursor.mergeCharFormat(format);
    m_textColor = color;
    // m_textColor colours later addTextSeg writes; the base call sets the colour of the edit's
    // current character format.
    QTextEdit::setTextColor(color);
}

void DynamicTextEdit2::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    qDebug() << "DynamicTextEdit2::resizeEvent, old size:" << event->oldSize() << ", new size:" << event->size();
}

QVariant DynamicTextEdit2::loadResource(int type, const QUrl &name)
{
    qWarning() << "DynamicTextEdit2: refused to load resource" << name << "of type" << type;
    return QVariant();
}
