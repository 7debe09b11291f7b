// Dialog presenters: modal dialogs run with the compact overlay out of the top-most band (it would cover
// them otherwise), the leave-or-end chooser at its anchor, the refined-translation explanation, and the
// dimming layer over the pages.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "accuratetransinfodialog.h"
#include "confirmdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "frame.h"
#include "modalexec.h"
#include "quitgroupchoise.h"

#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QTimer>

bool MainWindow::takeCompactOverlayOutOfTop()
{
    DeskShow2 *overlay = m_deskshow2;
    if (!overlay || !overlay->isVisible())
        return false;
    // Changing the flags hides the window: show it again, then give it the focus back once the dialog is up.
    overlay->setWindowFlags((overlay->windowFlags() & ~Qt::WindowStaysOnTopHint) | Qt::FramelessWindowHint);
    overlay->show();
    QTimer::singleShot(0, this, [this] {
        if (DeskShow2 *o = m_deskshow2)
            o->activateWindow();
    });
    return true;
}

void MainWindow::putCompactOverlayBackOnTop(bool wasVisible)
{
    DeskShow2 *overlay = m_deskshow2;
    if (!wasVisible || !overlay)
        return;
    // Hidden while the dialog was up (the class ended, or it was closed): it gets its band back but stays
    // hidden; changing the flags would not show it, show() would.
    const bool stillShown = overlay->isVisible();
    overlay->setWindowFlags(overlay->windowFlags() | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    if (stillShown)
        overlay->show();
    else
        qInfo() << "putCompactOverlayBackOnTop, m_deskshow2 was hidden meanwhile, it stays hidden";
}

int MainWindow::runModalDialog(QDialog *dialog, bool raise)
{
    if (!dialog)
        return QDialog::Rejected;
    const bool overlayWasVisible = takeCompactOverlayOutOfTop();
    if (raise)
        dialog->raise();
    const int result = ModalExec::exec(dialog);
    putCompactOverlayBackOnTop(overlayWasVisible);
    return result;
}

void MainWindow::showConfirmDialog(ConfirmDialog *dd, const QString &desc, const QString &enterText,
                                   const QString &cancelText, std::function<void()> connectFunc)
{
    bool compactWasVisible = false;
    if (DeskShow2 *compact = m_deskshow2; compact && compact->isVisible()) {
        compact->hideSettingDialog();
        compactWasVisible = takeCompactOverlayOutOfTop();
    }
    // The full-screen overlay covers everything: it steps aside while the question is open.
    DeskShow2Full *full = m_deskshow2Full;
    const bool fullWasVisible = full && full->isVisible();
    // The class may end while the question is open (the prompt of a lost capture is closed by the end):
    // the full-screen overlay of an ended class does not come back.
    const QString classAtEntry = classGroupId();
    if (fullWasVisible) {
        full->hide();
        full->hideSettingDialog();
        qInfo() << "showConfirmDialog hide m_deskshow2Full, wasVisibleFull:" << fullWasVisible;
    }

    QPointer<ConfirmDialog> dialog = dd ? dd : new ConfirmDialog(this);
    dialog->setDescText(desc);
    dialog->setEnterText(enterText);
    dialog->setCancelText(cancelText);
    if (connectFunc)
        connectFunc();
    ModalExec::exec(dialog);
    // It deletes itself when it closes; one that was left open goes now.
    if (dialog)
        dialog->deleteLater();

    putCompactOverlayBackOnTop(compactWasVisible);
    if (fullWasVisible && classGroupId() != classAtEntry) {
        qInfo() << "showConfirmDialog, the class ended meanwhile, m_deskshow2Full stays hidden";
    } else if (fullWasVisible) {
        if (DeskShow2Full *f = m_deskshow2Full)
            f->show();
        qInfo() << "showConfirmDialog show m_deskshow2Full, wasVisibleFull:" << fullWasVisible;
    }
}

void MainWindow::showQuitGroupChoiseDialog(int isCloseBtn, int x, int y, int width, int height)
{
    qInfo() << "showQuitGroupChoiseDialog, isCloseBtn:" << isCloseBtn << ", x:" << x << ", y:" << y
            << ", width:" << width << ", height:" << height;
    const QRect leaveButton(ui->pushButtonT3B8->mapToGlobal(QPoint(0, 0)), ui->pushButtonT3B8->size());
    const QRect anchor = quitGroupChoiseAnchor(isCloseBtn, leaveButton, ui->pushButtonClose->mapToGlobal(QPoint(0, 0)),
                                               x, y, width, height);
    QuitGroupChoise *chooser = m_quitGroupChoise;
    if (!chooser) {
        qWarning() << "showQuitGroupChoiseDialog, the chooser does not exist yet";
        return;
    }
    chooser->setAnchorRect(anchor);
    if (!chooser->isVisible()) {
        chooser->showRun();
        chooser->setFocus(Qt::OtherFocusReason);
    }
}

QRect MainWindow::quitGroupChoiseAnchor(int isCloseBtn, const QRect &leaveButton, const QPoint &closeButtonTopLeft,
                                        int x, int y, int width, int height)
{
    if (isCloseBtn == 1)
        return QRect(closeButtonTopLeft + QPoint(12, 40), leaveButton.size());
    if (isCloseBtn == 2)
        return QRect(x, y + 36, width, height);
    return QRect(leaveButton.x(), leaveButton.y() - 140, leaveButton.width(), leaveButton.height());
}

void MainWindow::showTransparentOverlay(bool isUpgradeMode)
{
    if (ui->tabWidget->currentWidget() == ui->tab1) {
        qInfo() << "showTransparentOverlay, current tab is tab1, do not show overlay.";
        return;
    }
    QWidget *layer = m_transparentOverlay.widget();
    if (!layer)
        return;
    layer->resize(ui->tabWidget->size());
    layer->raise();
    layer->show();
    if (QWidget *dialog = isUpgradeMode ? m_appUpgradeDialog.widget() : m_appNoticeDialog.widget())
        dialog->raise();
}

void MainWindow::slot_showTransparentOverlay(bool show)
{
    createTransparentOverlay();
    if (show) {
        showTransparentOverlay(true);
        return;
    }
    if (QWidget *layer = m_transparentOverlay.widget(); layer && layer->isVisible())
        layer->hide();
}

void MainWindow::showAccurateTransInfoDialog()
{
    AccurateTransInfoDialog *dialog = m_accurateTransInfoDialog;
    if (!dialog) {
        dialog = new AccurateTransInfoDialog(this);
        m_accurateTransInfoDialog = dialog;
    }
    uikit::moveToParentCenter(dialog, this);
    dialog->show();
}

void MainWindow::on_pushButtonAccurateTrans_clicked()
{
    qInfo() << "on_pushButtonAccurateTrans_clicked";
    showAccurateTransInfoDialog();
}
