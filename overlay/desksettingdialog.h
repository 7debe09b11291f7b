#pragma once

#include <QDialog>
#include <QPointer>

namespace Ui {
class DeskSettingDialog;
}

class DeskShow2;
class DeskShow2Full;
class DragMover;
class SubtitleWindow;

// The subtitle-mode choice: two tiles, the compact overlay and the full-screen one, each with a button under
// it that opens that window's style settings. OK tells the main window which kind was chosen (s_success, true
// for full screen) and hides the dialog; Cancel, the close button and Escape only hide it. The main window
// keeps one for its whole life, so the tile the user picked last stays picked across hiding and showing.
class DeskSettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DeskSettingDialog(QWidget *parent = nullptr);
    ~DeskSettingDialog() override;

    // The windows whose settings the style buttons open; not owned.
    void setDeskShow2(DeskShow2 *window);
    void setDeskShow2Full(DeskShow2Full *window);

    bool isFullSelected() const;

signals:
    void s_success(bool isFullDeskshow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_pushButton1_clicked();
    void on_pushButton2_clicked();
    void on_pushButtonClose_clicked();
    void on_pushButtonSetting1_clicked();
    void on_pushButtonSetting2_clicked();

private:
    void select(QWidget *tile);

    Ui::DeskSettingDialog *ui;
    DragMover *m_drag;
    QWidget *m_selected = nullptr;
    QPointer<SubtitleWindow> m_deskShow2;
    QPointer<SubtitleWindow> m_deskShow2Full;
};
