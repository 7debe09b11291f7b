#pragma once

#include "flowlayout.h"

#include <QFrame>
#include <QLayout>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

namespace Ui {
class MeetingSettingItem;
}

class QLabel;
class QPushButton;

// One chip of a library field: the library's name (cut after the width of five CJK characters) and, when it
// can be removed, a close button. Two ids are special: "-1" is the placeholder ("请选择"), "-2" the overflow
// chip ("+n"), which alone is clickable.
class MeetingSettingBtnItem : public QFrame
{
    Q_OBJECT
public:
    static constexpr const char *kPlaceholderId = "-1";
    static constexpr const char *kOverflowId = "-2";

    MeetingSettingBtnItem(const QString &itemId, const QString &text, bool deletable, QWidget *parent);

    QString itemId() const { return m_itemId; }
    // The full text (the overflow chip's current "+n").
    QString text() const { return m_text; }
    QString shownText() const;
    bool isClickable() const { return m_clickable; }
    QPushButton *closeButton() const { return m_closeButton; }

    // The overflow chip's "+n": shown whole, and the chip's size follows it at once.
    void setOverflowText(const QString &text);

    // The text a chip shows: past the width of five "汉" in the font, the longest start that fits that width
    // followed by "...".
    static QString chipText(const QString &text, const QFont &font);

signals:
    void s_btnDeleteItem(MeetingSettingBtnItem *item);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_itemId;
    QString m_text;
    QLabel *m_label = nullptr;
    QPushButton *m_closeButton = nullptr;
    bool m_clickable = false;
};

// Places the chips as the other chip rows do (the flow layout's placement, shared), but leaves hidden chips
// out so that they take no room.
class MeetingSettingBtnFlowLayout : public FlowLayout
{
public:
    MeetingSettingBtnFlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing);

    void setGeometry(const QRect &rect) override;
};

// The one-row chip area of a library field. Chips that do not fit are hidden from the end and an overflow
// chip "+n" says how many; the fit is worked out once per turn of the event loop after any change or
// resize.
class MeetingSettingBtnListWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 3;
    static constexpr int kHSpacing = 4;
    static constexpr int kVSpacing = 2;

    explicit MeetingSettingBtnListWidget(QWidget *parent);

    void addChip(const QString &itemId, const QString &text, bool deletable);
    void clearChips();
    // Exactly these removable chips, in this order (ids and texts at the same positions), as clearChips and
    // addChip for each would give; chips already showing the same library stay and only move.
    void setChips(const QStringList &itemIds, const QStringList &texts);

    // The chips in the layout, in order (the overflow chip is not one of them).
    QList<MeetingSettingBtnItem *> chips() const;
    MeetingSettingBtnItem *overflowChip() const { return m_overflowChip; }
    QWidget *container() const { return m_container; }
    int hiddenCount() const { return m_hiddenCount; }
    bool fitPending() const { return m_fitPending; }

    // How many chips of these widths stay shown, from the start, in the available width: all when they fit
    // with their gaps; else the most that fit together with a gap and the overflow chip, whose width for a
    // number of hidden chips overflowWidth gives; 0 when only the overflow chip is left.
    static int shownCount(const QVector<int> &widths, int available, int hSpacing,
                          const std::function<int(int)> &overflowWidth);

signals:
    void s_deleteItem(QString itemId);
    void s_hiddenCountChanged(int count);
    void s_showAllItems();

public slots:
    void slot_removeItem(MeetingSettingBtnItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void fitChips();

private:
    void postFit();
    MeetingSettingBtnItem *makeChip(const QString &itemId, const QString &text, bool deletable);

    QWidget *m_container = nullptr;
    MeetingSettingBtnFlowLayout *m_flowLayout = nullptr;
    MeetingSettingBtnItem *m_overflowChip = nullptr;
    bool m_fitPending = false;
    bool m_removing = false;
    int m_hiddenCount = 0;
};

// A library field of the library settings dialog: the chosen libraries of one kind as chips, or "请选择"
// when there are none. A press on it (not on a close button) travels up to the dialog, which opens the
// kind's picker; a chip's close button reports the library's id.
class MeetingSettingItem : public QWidget
{
    Q_OBJECT
public:
    explicit MeetingSettingItem(QWidget *parent);
    ~MeetingSettingItem() override;

    // Every chip gone, the placeholder back.
    void clearItems();
    MeetingSettingBtnListWidget *chipList() const { return m_chipList; }

signals:
    void s_itemDeleted(QString itemId);

public slots:
    // The chosen libraries, ids and names at the same positions; an empty id is skipped. Both empty: the
    // placeholder. Lists of different lengths do not belong together: no chip at all.
    void slot_itemSelected(QStringList itemIds, QStringList itemNames);
    void slot_deleteItem(QString itemId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addPlaceholder();

    Ui::MeetingSettingItem *ui;
    MeetingSettingBtnListWidget *m_chipList = nullptr;
};
