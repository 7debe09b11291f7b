#pragma once

#include <QDialog>

namespace Ui {
class ConfirmDialog;
}

class DragMover;

// The general question and notice box: a message, a confirm and a cancel button, each of which the
// caller may relabel or remove (an empty text). Made for one use and run modally; it closes itself after
// either answer and is deleted on close. Escape and the close button reject it without a signal.
class ConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConfirmDialog(QWidget *parent = nullptr);
    ~ConfirmDialog() override;

    void setDescText(const QString &text);
    // A non-empty text shows the confirm button and the gap before it, an empty one hides both.
    void setEnterText(const QString &text);
    // An empty text hides the cancel button and the gap; a non-empty one leaves their visibility alone.
    void setCancelText(const QString &text);

signals:
    void s_success(bool ok);
    void s_cancel(bool ok);

private slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonClose_clicked();

private:
    // The message is not wrapped: a long one widens the dialog (never below its 450 x 240), which stays
    // centred on its parent.
    void fitToTexts();

    Ui::ConfirmDialog *ui;
    QWidget *m_parent;
    DragMover *m_drag;
};
