#pragma once

#include <QDialog>

namespace Ui {
class FontSizeDialog;
}

class DragMover;
class QLabel;
class QRadioButton;

// The choice of the live transcript's text size among 16, 20 and 24 pixels, each label drawn in the size
// it names. Made for one use and run modally, deleted when closed; OK reports a size only when it differs
// from the one given, Cancel, the close button and Escape report nothing.
class FontSizeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontSizeDialog(QWidget *parent = nullptr);
    ~FontSizeDialog() override;

    // The size in use: its choice checked (none for a size that is not offered).
    void setFontSize(int px);
    int fontSize() const { return m_fontSize; }

signals:
    void s_success(int px);

private slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonClose_clicked();
    void on_radioButton1_clicked();
    void on_radioButton2_clicked();
    void on_radioButton3_clicked();

private:
    struct Choice
    {
        QRadioButton *radio;
        QLabel *label;
        int px;
    };
    // Colours the label of a choice (selected: the accent, otherwise grey), at the size it names.
    static void colourLabel(const Choice &choice, bool selected);
    void select(int index);

    Ui::FontSizeDialog *ui;
    DragMover *m_drag;
    QWidget *m_parent;
    int m_fontSize = 0;
    Choice m_choices[3];
};
