#pragma once

#include "toastcore.h"

#include <QDialog>

namespace Ui {
class ToastInfoDialog3;
}

// A pink warning banner with red text ("at most 6 languages") whose width depends on the interface
// language; hides itself 2400 ms after it was shown or last given a text. Pickers make one on first need
// and keep it.
class ToastInfoDialog3 : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHideAfterMs = ToastCore::kHideAfterMs;

    ToastInfoDialog3(QWidget *parent, int widthZh, int widthEn);
    ~ToastInfoDialog3() override;

    // Sets the text and restarts the hide timer; does not show the toast.
    void setText(const QString &text) { m_core.setText(text); }
    QString text() const { return m_core.text(); }
    // Takes the width of the interface language, makes room for the text (width - 60), resizes and
    // centres again: one toast can then carry messages of different lengths.
    void resizeByLang(int widthZh, int widthEn, int height);
    void moveToParentCenter() { m_core.moveToParentCenter(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::ToastInfoDialog3 *ui;
    ToastCore m_core;
};
