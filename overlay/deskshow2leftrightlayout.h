#pragma once

#include "deskshow2layoutbase.h"

namespace Ui {
class DeskShow2LeftRightLayout;
}

// Subtitle panes in 8 slots: two columns, the first two languages on the left, the others on the right.
class DeskShow2LeftRightLayout : public DeskShow2LayoutBase
{
    Q_OBJECT
public:
    explicit DeskShow2LeftRightLayout(QWidget *parent = nullptr);
    ~DeskShow2LeftRightLayout() override;

private:
    Ui::DeskShow2LeftRightLayout *ui;
};
