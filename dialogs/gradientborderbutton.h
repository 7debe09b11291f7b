#pragma once

#include <QPushButton>

// A white pill with a thin gradient outline and gradient text, the same in every state (hover and press
// change nothing).
class GradientBorderButton : public QPushButton
{
    Q_OBJECT
public:
    explicit GradientBorderButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
