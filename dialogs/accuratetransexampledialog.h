#pragma once

#include <QWidget>

namespace Ui {
class AccurateTransExampleDialog;
}

// The example in the refined-translation explanation: a quick translation of a raw spoken sentence beside
// the refined translation of the cleaned-up sentence. A fixed child panel that the explanation dialog lays
// over its card; presses on it stay here, so they never start a drag of the dialog.
class AccurateTransExampleDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AccurateTransExampleDialog(QWidget *parent = nullptr);
    ~AccurateTransExampleDialog() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    Ui::AccurateTransExampleDialog *ui;
};
