/*
 * Forwards each write from the merge rules to the live box of a column numbered 1 to 3. An
 * out-of-range column is logged, and a deleted box yields null, so the call is dropped in both
 * cases.
 */
#include "livetextboxes.h"

#include "dynamictextedit2.h"

#include <QDebug>

LiveTextBoxes::LiveTextBoxes(DynamicTextEdit2 *column1, DynamicTextEdit2 *column2, DynamicTextEdit2 *column3)
    : m_boxes{column1, column2, column3}
{
}

DynamicTextEdit2 *LiveTextBoxes::box(int column) const
{
    if (column < 1 || column > 3) {
        qWarning() << "liveTextEdit: no live text box for column" << column;
        return nullptr;
    }
    // QPointer reads null once its box is destroyed, which the callers test.
    return m_boxes[column - 1].data();
}

void LiveTextBoxes::clear(int column)
{
    if (DynamicTextEdit2 *edit = box(column))
        edit->clear();
}

void LiveTextBoxes::clearTextSegs(int column)
{
    if (DynamicTextEdit2 *edit = box(column))
        edit->clearTextSegs();
}

void LiveTextBoxes::addTextSeg(int column, quint64 offset, quint64 duration, const QString &text, bool isRecognized)
{
    if (DynamicTextEdit2 *edit = box(column))
        edit->addTextSeg(offset, duration, text, isRecognized);
}
