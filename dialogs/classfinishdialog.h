#pragma once

#include <QDialog>

namespace Ui {
class ClassFinishDialog;
}

class DragMover;
class MediaBase;

// Asks the host to confirm that the class ends for everyone. Made for one use, run modally and deleted on
// close. Only "end" reports (s_success with 2 and the log-out flag it was given); "continue", the close
// button and Escape close it and the class goes on.
class ClassFinishDialog : public QDialog
{
    Q_OBJECT
public:
    // logoutFlag: the host asked to log out during the class; it is only handed back.
    ClassFinishDialog(QWidget *parent, bool logoutFlag);
    ~ClassFinishDialog() override;

    // Kept for the save dialog that follows; not used here.
    void setMedia(MediaBase *media);
    MediaBase *media() const { return m_media; }
    bool logoutFlag() const { return m_logoutFlag; }

signals:
    void s_success(int ret, bool logoutFlag);

private slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonClose_clicked();

private:
    Ui::ClassFinishDialog *ui;
    DragMover *m_drag;
    MediaBase *m_media = nullptr;
    bool m_logoutFlag;
};
