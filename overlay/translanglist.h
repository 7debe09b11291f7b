#pragma once

#include "deskshow2settinginfo.h"

#include <QListWidget>
#include <QVector>

class QScrollBar;
class TransLangItem;

// The shown languages of the language page, one TransLangItem per entry in display order. The rows stay
// numbered and their buttons follow their place (no move up on the first, no move down on the last, no
// delete while only one is left); moves swap the rows' records, never the rows. The list draws its own
// thin scroll bar over its right edge instead of the built-in ones.
class TransLangList : public QListWidget
{
    Q_OBJECT
public:
    explicit TransLangList(QWidget *parent = nullptr);

    // Appends a row showing the record; returns it.
    TransLangItem *addNewItem(const OneLangSettingInfo &info);
    // Destroys every row.
    void clearAll();
    QVector<int> getLangIds() const;
    bool containsLangId(int langId) const;
    // Shows a record on a row, at its own place.
    void updateItem(TransLangItem *item, const OneLangSettingInfo &info);
    // Shows a record on the first row of its language; no such row: nothing.
    void updateItemByLangId(int langId, const OneLangSettingInfo &info);
    // Every row shows its own record again: numbers and buttons follow the places.
    void refreshItems();

    // The row at a place (null when there is none).
    TransLangItem *rowWidget(int row) const;
    QScrollBar *overlayScrollBar() const { return m_scrollBar; }

public slots:
    void onItemDeleteRequested(TransLangItem *item);
    void onItemMoveUpRequested(TransLangItem *item);
    void onItemMoveDownRequested(TransLangItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void swapInfo(int row, int other);
    void placeScrollBar();
    void relayout();

    QScrollBar *m_scrollBar;
};
