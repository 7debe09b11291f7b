#pragma once

#include <QWidget>

// A container that reports the mouse entering and leaving it and shows the arrow cursor inside. The
// subtitle layouts build their columns and slots from it.
class MyWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MyWidget(QWidget *parent = nullptr);

signals:
    void s_enter();
    void s_leave();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
