#pragma once

#include "toastcore.h"

#include <QDialog>

namespace Ui {
class ToastInfoDialog;
}

// A dark notice ("the microphone is turned on") that hides itself 2400 ms after it was shown or last
// given a text. Its owner keeps it and shows it again; hiding never deletes it.
class ToastInfoDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHideAfterMs = ToastCore::kHideAfterMs;

    explicit ToastInfoDialog(QWidget *parent = nullptr);
    ~ToastInfoDialog() override;

    // Sets the text and restarts the hide timer; does not show the toast.
    void setText(const QString &text) { m_core.setText(text); }
    QString text() const { return m_core.text(); }
    void moveToParentCenter() { m_core.moveToParentCenter(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::ToastInfoDialog *ui;
    ToastCore m_core;
};
