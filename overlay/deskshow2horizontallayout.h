#pragma once

#include "deskshow2layoutbase.h"

namespace Ui {
class DeskShow2HorizontalLayout;
}

// Subtitle panes in 6 slots: languages stacked one above another, each a full-width band.
class DeskShow2HorizontalLayout : public DeskShow2LayoutBase
{
    Q_OBJECT
public:
    explicit DeskShow2HorizontalLayout(QWidget *parent = nullptr);
    ~DeskShow2HorizontalLayout() override;

private:
    Ui::DeskShow2HorizontalLayout *ui;
};
