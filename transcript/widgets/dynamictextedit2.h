#pragma once

#include <QColor>
#include <QTextEdit>

// The read-only text box of the main form's live text and of the transcript rows.
// For now it holds its look, colour and size; the offset-keyed segments come with the live transcript.
class DynamicTextEdit2 : public QTextEdit
{
    Q_OBJECT
public:
    explicit DynamicTextEdit2(QWidget *parent = nullptr);

    // Recolours the whole document and every text written afterwards.
    void setTextColor(const QColor &color);
    void changeTextSize(int px);
    // Forgets the shown segments; callers clear the document first.
    void clearTextSegs();

    QColor textColor() const { return m_textColor; }
    int textSize() const { return m_textSize; }

    // The thin vertical scroll bar appended to every style sheet of the box.
    static QString scrollBarStyle();

private:
    QColor m_textColor = Qt::white;
    int m_textSize = 16;
};
