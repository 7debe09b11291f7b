#pragma once

#include "deskshow2layoutbase.h"

namespace Ui {
class DeskShow2VerticalLayout;
}

// Subtitle panes in 6 slots: languages side by side, each a column.
class DeskShow2VerticalLayout : public DeskShow2LayoutBase
{
    Q_OBJECT
public:
    explicit DeskShow2VerticalLayout(QWidget *parent = nullptr);
    ~DeskShow2VerticalLayout() override;

private:
    Ui::DeskShow2VerticalLayout *ui;
};
