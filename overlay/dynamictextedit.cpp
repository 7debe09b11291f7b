/*
 * Shows only the lines that fit at the bottom of a read-only text view, recomputed after every
 * resize. The first pass counts how many laid-out lines fit the viewport. The second pass walks
 * the lines bottom-up, marking that many as visible in m_textColor and the rest as transparent.
 * addQTextLineVisibleUpdateInfo consults the remembered state in m_lineVisibleInfos and
 * m_lineIndexOf to skip lines that need no change. batchSetLineVisibleStatus then applies the
 * collected changes as merged character-format ranges.
 */
#include "dynamictextedit.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QElapsedTimer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextLayout>

#include <algorithm>

namespace {

// A 6-pixel vertical scroll bar with a faint handle and no step buttons.
const char *const kThinScrollBarSheet =
    "QScrollBar:vertical {width: 6px; background: rgba(0,0,0,0%); margin: 0px;}"
    "QScrollBar::handle:vertical {width: 6px; background: rgba(71,75,94,10%); border-radius: 3px; min-height: 20px;}"
    "QScrollBar::add-line:vertical {height: 0px; width: 0px; subcontrol-position: bottom;}"
    "QScrollBar::sub-line:vertical {height: 0px; width: 0px; subcontrol-position: top;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background: rgba(0,0,0,0%); border-radius: 0px;}";

// Debug and info messages go to their own streams; every other type, critical and fatal included,
// is written as a warning.
void logAt(QtMsgType type, const QString &text)
{
    switch (type) {
    case QtDebugMsg:
        qDebug().noquote() << text;
        break;
    case QtInfoMsg:
        qInfo().noquote() << text;
        break;
    default:
        qWarning().noquote() << text;
        break;
    }
}

} // namespace

DynamicTextEdit::DynamicTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_textColor(Qt::white)
{
    setObjectName("DynamicTextEdit");
    setReadOnly(true);
    setStyleSheet(QStringLiteral("QTextEdit {font: 57 16px;border:none;}") + kThinScrollBarSheet);
    setContextMenuPolicy(Qt::NoContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With no document margin, the first line starts at the viewport's top, so viewportHeight
    // below is measured against text alone.
    document()->setDocumentMargin(0);
    // Every resize re-colours lines; nobody can undo in a read-only view, so keep no undo history.
    document()->setUndoRedoEnabled(false);
    m_lineVisibleInfos.clear();
}

QtMsgType DynamicTextEdit::logTypeForElapsed(qint64 elapsedMs, QtMsgType slowType)
{
    // For example, 50 ms logs at debug level and 51 ms logs at slowType.
    return elapsedMs <= 50 ? QtDebugMsg : slowType;
}

void DynamicTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    qDebug() << "resizeEvent, oldSize:" << event->oldSize() << ", size:" << event->size();
    // Every resize re-decides every line, using the forced form described in the header.
    updateHeightBasedOnVisibleLines(true, false, 0);
}

void DynamicTextEdit::updateHeightBasedOnVisibleLines(bool forceUpdate, bool, int curSegLineCount)
{
    Q_UNUSED(forceUpdate)
    Q_UNUSED(curSegLineCount)
    QElapsedTimer timer;
    timer.start();
    QTextDocument *doc = document();
    QAbstractTextDocumentLayout *docLayout = doc ? doc->documentLayout() : nullptr;
    if (!docLayout)
        return;

    const QMargins margins = contentsMargins();
    // For example, a height of 100 with a frame width of 1 and zero margins gives 98. A negative
    // result fits no line, so every line turns transparent.
    const int viewportHeight = height() - 2 * frameWidth() - margins.top() - margins.bottom();

    // Measure from the top: a line counts as visible while it still fits under the lines counted before
    // it; one that does not fit is skipped, and a lower, smaller line may still count.
    int totalLines = 0;
    int visibleLines = 0;
    int usedHeight = 0;
    int totalPosition = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        docLayout->blockBoundingRect(block); // lays the block out when it is not yet
        QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const int lineCount = layout->lineCount();
        totalLines += lineCount;
        for (int i = 0; i < lineCount; ++i) {
            const qreal lineHeight = layout->lineAt(i).height();
            if (viewportHeight >= usedHeight + lineHeight) {
                ++visibleLines;
                usedHeight = int(usedHeight + lineHeight);
            }
            // totalPosition is the height of all lines, fitting or not, and is used only in the
            // log line.
            totalPosition = int(totalPosition + lineHeight);
        }
    }

    // Decide from the bottom: the last visibleLines lines are shown, everything above is transparent. The
    // nine lowest visible and the four nearest invisible lines are re-applied even when remembered, so the
    // boundary is always right after the document changed under us.
    int remaining = visibleLines;
    int invisibleCount = 0;
    // Blocks are walked last to first, and each block's lines bottom-up, so the visible lines are
    // the last ones in the document.
    for (QTextBlock block = doc->lastBlock(); block.isValid(); block = block.previous()) {
        QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        QVector<QTextLineVisibleUpdateInfo> updates;
        for (int i = layout->lineCount() - 1; i >= 0; --i) {
            bool visible;
            bool force;
            if (remaining > 0) {
                visible = true;
                // Worked example: with visibleLines 12, force holds while remaining is from 12
                // down to 4, which covers the nine lowest lines. The three visible lines nearest
                // the top rely on the remembered state. With 9 or fewer visible lines, every
                // visible line is forced.
                force = remaining + 8 >= visibleLines;
                --remaining;
            } else {
                visible = false;
                ++invisibleCount;
                // Only the first four lines above the visible ones are forced; any higher line is
                // formatted only when its remembered state differs.
                force = invisibleCount <= 4;
            }
            addQTextLineVisibleUpdateInfo(updates, block, layout, i, visible, force);
        }
        // Changes are applied block by block, so ranges are merged only within one block.
        batchSetLineVisibleStatus(updates, totalLines, visibleLines);
    }

    // Emitting the layout's update signal with an oversized rectangle marks the whole document for
    // repainting.
    emit docLayout->update(QRectF(0, 0, 1e9, 1e9));
    viewport()->update();
    update();

    const qint64 elapsed = timer.elapsed();
    logAt(logTypeForElapsed(elapsed, QtInfoMsg),
          QString("updateHeightBasedOnVisibleLines completed[%1 ms], viewportHeight:%2, totalLines:%3, "
                  "visibleLines:%4, totalPosition:%5")
              .arg(elapsed)
              .arg(viewportHeight)
              .arg(totalLines)
              .arg(visibleLines)
              .arg(totalPosition));
}

void DynamicTextEdit::addQTextLineVisibleUpdateInfo(QVector<QTextLineVisibleUpdateInfo> &updates, QTextBlock block,
                                                    QTextLayout *layout, int lineIndex, bool visible, bool force)
{
    // The layout pointer is part of the key, so a block whose layout object changes gets a new
    // record instead of matching an old one.
    const LineKey key{block.blockNumber(), layout, lineIndex};
    const auto found = m_lineIndexOf.constFind(key);
    // The pointer into the list is used before anything is appended in this call.
    QTextLineVisibleInfo *record = found != m_lineIndexOf.constEnd() ? &m_lineVisibleInfos[*found] : nullptr;
    if (!force && record && record->visible == visible) {
        qDebug() << "addQTextLineVisibleUpdateInfo not add, blockNumber:" << key.blockNumber
                 << ", lineIndex:" << lineIndex << ", visible:" << visible;
        return;
    }
    if (record) {
        record->visible = visible;
    } else {
        // The size before appending is exactly the index the new record takes.
        m_lineIndexOf.insert(key, m_lineVisibleInfos.size());
        m_lineVisibleInfos.append({key.blockNumber, layout, lineIndex, visible});
    }

    // The state is recorded even when the line index is out of range; only the formatting is
    // skipped.
    if (!layout || lineIndex < 0 || lineIndex >= layout->lineCount())
        return;
    const QTextLine line = layout->lineAt(lineIndex);
    const int startPos = block.position() + line.textStart();
    const int endPos = startPos + line.textLength();
    const QString text = block.text().mid(line.textStart(), line.textLength());
    if (startPos != endPos && !text.isEmpty())
        updates.append({startPos, endPos, visible, lineIndex});
}

void DynamicTextEdit::batchSetLineVisibleStatus(QVector<QTextLineVisibleUpdateInfo> updates, int totalLines,
                                                int visibleLines)
{
    QElapsedTimer timer;
    timer.start();
    if (updates.isEmpty())
        return;

    // Lines were collected bottom-up, so sorting restores document order for merging. For example,
    // [20,30) then [10,20) become [10,20),[20,30) and merge into [10,30) when both have the same
    // state.
    std::sort(updates.begin(), updates.end(),
              [](const QTextLineVisibleUpdateInfo &a, const QTextLineVisibleUpdateInfo &b) {
                  return a.startPos < b.startPos;
              });
    QVector<QTextLineVisibleUpdateInfo> mergedRanges;
    for (const QTextLineVisibleUpdateInfo &u : qAsConst(updates)) {
        // Ranges merge only when they touch exactly and share the same state; a gap or a change of
        // state starts a new range.
        if (!mergedRanges.isEmpty() && mergedRanges.last().visible == u.visible
            && mergedRanges.last().endPos == u.startPos) {
            mergedRanges.last().endPos = u.endPos;
        } else {
            mergedRanges.append(u);
            qDebug() << "batchSetLineVisibleStatus add range, startPos:" << u.startPos << ", endPos:" << u.endPos
                     << ", visible:" << u.visible;
        }
    }

    const QColor hidden(Qt::transparent);
    for (const QTextLineVisibleUpdateInfo &range : qAsConst(mergedRanges)) {
        QTextCursor cursor(document());
        cursor.setPosition(range.startPos);
        cursor.setPosition(range.endPos, QTextCursor::KeepAnchor);
        // setCharFormat replaces the format of the whole selection, so every character in the
        // range takes the format found at the cursor, with the new foreground.
        QTextCharFormat format = cursor.charFormat();
        format.setForeground(QBrush(range.visible ? m_textColor : hidden));
        cursor.setCharFormat(format);
    }

    const qint64 elapsed = timer.elapsed();
    // Unlike the measuring pass, a slow batch is logged as a warning.
    logAt(logTypeForElapsed(elapsed, QtWarningMsg),
          QString("batchSetLineVisibleStatus completed[%1 ms], updates:%2, lineInfos:%3, mergedRanges:%4, "
                  "totalLines:%5, visibleLines:%6")
              .arg(elapsed)
              .arg(updates.size())
              .arg(m_lineVisibleInfos.size())
              .arg(mergedRanges.size())
              .arg(totalLines)
              .arg(visibleLines));
}
