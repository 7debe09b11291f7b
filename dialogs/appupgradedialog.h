#pragma once

#include "userinfo.h"

#include <QDialog>

namespace Ui {
class AppUpgradeDialog;
}

// Tells the signed-in user about a new version (upgrade mode: the change log, download or not now,
// optionally never for this version; a forced upgrade offers no way to decline) or shows a notice (notice
// mode: one acknowledge button). The mode is fixed at construction. The owner keeps one instance per mode
// and only ever hides it.
class AppUpgradeDialog : public QDialog
{
    Q_OBJECT
public:
    AppUpgradeDialog(QWidget *parent, bool isUpgradeMode);
    ~AppUpgradeDialog() override;

    bool isUpgradeMode() const { return m_isUpgradeMode; }
    bool notRemindAgain() const;
    void setNotRemindAgain(bool notRemindAgain);
    void setUpgradeInfo(UserInfo info);

signals:
    void s_download(bool notRemindAgain);
    void s_onlycancel();
    void s_cancel(bool notRemindAgain);

public slots:
    // Escape and the window's own close: the close button's answer, or nothing during a forced upgrade.
    void reject() override;

private slots:
    void on_pushButton3_clicked();
    void on_pushButtonClose_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the user may dismiss the dialog now (not during a forced upgrade).
    bool canDismiss() const;

    Ui::AppUpgradeDialog *ui;
    bool m_isUpgradeMode;
    UserInfo m_upgradeInfo;
};
