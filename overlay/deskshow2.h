#pragma once

#include <QWidget>

class DeskShow2 : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2(QWidget *parent = nullptr);
};
