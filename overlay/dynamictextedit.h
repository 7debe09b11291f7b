#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextEdit>
#include <QVector>

class QTextLayout;

// What we last decided for one laid-out line, so that a resize re-formats only the lines whose state
// changes (plus a few next to the boundary).
struct QTextLineVisibleInfo
{
    int blockNumber = -1;
    QTextLayout *layout = nullptr;
    int lineIndex = -1;
    bool visible = false;
};

// One pending change of a line's colour, collected per block and applied in merged ranges.
struct QTextLineVisibleUpdateInfo
{
    int startPos = 0; // document position of the line's first character
    int endPos = 0; // startPos + the line's length
    bool visible = false;
    int lineIndex = -1;
};

// A read-only rich-text view that shows only the last lines that fit its height: every earlier line stays
// in the document but is drawn fully transparent, so the text reads from the bottom like a subtitle.
// The subtitle layouts use it as a design placeholder in their slots.
class DynamicTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit DynamicTextEdit(QWidget *parent = nullptr);

    // Measures the lines against the viewport and colours each visible or transparent. Only the forced
    // form (true, false, 0) is used: every line is decided again, the remembered states limit the work.
    void updateHeightBasedOnVisibleLines(bool forceUpdate, bool, int curSegLineCount);

    // Appends the change of one line to updates unless the line is already in the wanted state and force
    // is off. Empty lines are remembered but never formatted.
    void addQTextLineVisibleUpdateInfo(QVector<QTextLineVisibleUpdateInfo> &updates, QTextBlock block,
                                       QTextLayout *layout, int lineIndex, bool visible, bool force);

    // Sorts the changes, merges adjacent ones of the same state and formats each merged range at once.
    // totalLines and visibleLines only go into the log line.
    void batchSetLineVisibleStatus(QVector<QTextLineVisibleUpdateInfo> updates, int totalLines, int visibleLines);

    const QList<QTextLineVisibleInfo> &lineVisibleInfos() const { return m_lineVisibleInfos; }
    QColor visibleTextColor() const { return m_textColor; }

    // Quick passes are logged at debug level; one over 50 ms at slowType.
    static QtMsgType logTypeForElapsed(qint64 elapsedMs, QtMsgType slowType);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct LineKey
    {
        int blockNumber;
        const QTextLayout *layout;
        int lineIndex;
        bool operator==(const LineKey &o) const
        {
            return blockNumber == o.blockNumber && layout == o.layout && lineIndex == o.lineIndex;
        }
        friend uint qHash(const LineKey &k, uint seed = 0)
        {
            return ::qHash(k.blockNumber, seed) ^ ::qHash(k.layout, seed) ^ (::qHash(k.lineIndex, seed) << 1);
        }
    };

    QColor m_textColor;
    QList<QTextLineVisibleInfo> m_lineVisibleInfos;
    // Index of each line's record in m_lineVisibleInfos: records are never removed, so indexes stay valid.
    QHash<LineKey, int> m_lineIndexOf;
};
