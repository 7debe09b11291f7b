#pragma once

#include "deskshow2layoutbase.h"

namespace Ui {
class DeskShow2LeftRightShareLayout;
}

// Subtitle panes shared between two columns of six slots: the first half (the smaller half for an odd
// count) on the left, the rest on the right.
class DeskShow2LeftRightShareLayout : public DeskShow2LayoutBase
{
    Q_OBJECT
public:
    explicit DeskShow2LeftRightShareLayout(QWidget *parent = nullptr);
    ~DeskShow2LeftRightShareLayout() override;

    void setItems(const QList<DeskShow2Item *> &items) override;

private:
    Ui::DeskShow2LeftRightShareLayout *ui;
    // m_widgetTars and m_textEditTars hold all twelve; these split them by column.
    QList<QWidget *> m_leftWidgetTars;
    QList<QWidget *> m_rightWidgetTars;
    QList<QWidget *> m_leftTextEditTars;
    QList<QWidget *> m_rightTextEditTars;
};
