#pragma once

#include <QList>
#include <QWidget>

class DetectLangItem;
class FlowLayout;

// The chip area of the detected-language dialog: a white container whose chips wrap into lines. It lies
// over the dialog's chip frame and keeps the frame's size; chips on lines below it are not seen.
class DetectLangListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DetectLangListWidget(QWidget *parent = nullptr);

    // A chip made in the container and put at the end of the lines.
    DetectLangItem *addChip(int languageId, const QString &name, bool closable);
    // Every chip out of the lines and deleted at once.
    void clearItems();

    QWidget *container() const { return m_container; }
    FlowLayout *flowLayout() const { return m_flow; }
    // The chips in the lines, in order.
    QList<DetectLangItem *> chips() const;

signals:
    // A removable chip was closed: its language.
    void s_deleteItem(int langid);

public slots:
    void slot_removeItem(DetectLangItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    QWidget *m_container;
    FlowLayout *m_flow;
};
