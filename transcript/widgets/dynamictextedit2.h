#pragma once

#include <QColor>
#include <QMap>
#include <QTextEdit>

// One shown piece of text of a live box: a sentence, partial or final.
struct TextSeg2
{
    int pos = 0;              // character position of the text in the document
    QString text;             // as written, with its leading separator if any
    quint64 duration = 0;     // 100-ns ticks
    bool isRecognized = false; // final (true) or partial (false)
};

// The read-only text box of the main form's live text and of the transcript rows' columns.
// As a live box it keeps its texts as segments keyed by the sentence's offset: a partial is rewritten in
// place, a later sentence appended after it, each in the box's text colour. The document is always the
// segments' texts in offset order.
class DynamicTextEdit2 : public QTextEdit
{
    Q_OBJECT
public:
    explicit DynamicTextEdit2(QWidget *parent = nullptr);

    // 0 on success; -1 when offset lies before the last segment (the document is left alone).
    int addTextSeg(quint64 offset, quint64 duration, QString text, bool isRecognized);
    // Forgets the shown segments; callers clear the document first.
    void clearTextSegs();
    void changeTextSize(int px);
    // Recolours the whole document and every text written afterwards.
    void setTextColor(const QColor &color);

    QColor textColor() const { return m_textColor; }
    int textSize() const { return m_textSize; }
    const QMap<quint64, TextSeg2> &textSegs() const { return m_textSegs; }

    // The thin vertical scroll bar appended to every style sheet of the box, built once.
    static QString scrollBarStyle();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The box shows text only: markup that reaches it never makes it fetch a file or an address.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QMap<quint64, TextSeg2> m_textSegs;
    QColor m_textColor = Qt::white;
    int m_textSize = 16;
};
