#pragma once

#include "livetextsink.h"

#include <QPointer>

class DynamicTextEdit2;

// The class page's three live text boxes as the merge rules write them: column 1 the source language, 2
// the target, 3 the second target. A box that is gone is skipped.
class LiveTextBoxes : public LiveTextSink
{
public:
    LiveTextBoxes(DynamicTextEdit2 *column1, DynamicTextEdit2 *column2, DynamicTextEdit2 *column3);

    void clear(int column) override;
    void clearTextSegs(int column) override;
    void addTextSeg(int column, quint64 offset, quint64 duration, const QString &text, bool isRecognized) override;

    // The box of a column, or null.
    DynamicTextEdit2 *box(int column) const;

private:
    QPointer<DynamicTextEdit2> m_boxes[3];
};
