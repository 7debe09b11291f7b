#pragma once

#include <QDialog>

namespace Ui {
class ToastInfoDialog3;
}

class QTimer;

// A pink warning banner with red text ("at most 6 languages") whose width depends on the interface
// language; hides itself 2400 ms after it was shown or last given a text. Pickers make one on first need
// and keep it.
class ToastInfoDialog3 : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kHideAfterMs = 2400;

    ToastInfoDialog3(QWidget *parent, int widthZh, int widthEn);
    ~ToastInfoDialog3() override;

    // Sets the text and restarts the hide timer; does not show the toast.
    void setText(const QString &text);
    QString text() const;
    // Takes the width of the interface language, makes room for the text (width - 60), resizes and
    // centres again: one toast can then carry messages of different lengths.
    void resizeByLang(int widthZh, int widthEn, int height);
    void moveToParentCenter();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::ToastInfoDialog3 *ui;
    QWidget *m_parent;
    QTimer *m_timer;
};
