// The confirmation presenter and the chooser's presenter until the window's own presenters land here; the
// confirmation follows the modal procedure (compact overlay out of the top-most band, full overlay hidden).
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "confirmdialog.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "modalexec.h"

#include <QDebug>

void MainWindow::showConfirmDialog(ConfirmDialog *dd, const QString &desc, const QString &enterText,
                                   const QString &cancelText, std::function<void()> connectFunc)
{
    // The compact window's settings dialog closes first, so it is not left floating over the
    // confirmation.
    if (DeskShow2 *compact = m_deskshow2; compact && compact->isVisible())
        compact->hideSettingDialog();
    // This returns whether the compact window was showing; putCompactOverlayBackOnTop uses that
    // after the dialog closes.
    const bool wasVisible = takeCompactOverlayOutOfTop();
    DeskShow2Full *full = m_deskshow2Full;
    const bool wasVisibleFull = full && full->isVisible();
    if (wasVisibleFull) {
        full->hide();
        full->hideSettingDialog();
        qInfo() << "showConfirmDialog hide m_deskshow2Full, wasVisibleFull:" << wasVisibleFull;
    }
    // With no dialog given, a new one is made with this window as its parent.
    if (!dd)
        dd = new ConfirmDialog(this);
    dd->setDescText(desc);
    dd->setEnterText(enterText);
    dd->setCancelText(cancelText);
    // This runs after the texts are set and before the dialog opens, so the caller can wire up the
    // dialog's buttons.
    if (connectFunc)
        connectFunc();
    ModalExec::exec(dd);
    putCompactOverlayBackOnTop(wasVisible);
    // The pointer is checked again because the modal loop ran while the dialog was open.
    if (wasVisibleFull && m_deskshow2Full) {
        m_deskshow2Full->show();
        qInfo() << "showConfirmDialog show m_deskshow2Full, wasVisibleFull:" << wasVisibleFull;
    }
}

void MainWindow::showQuitGroupChoiseDialog(int isCloseBtn, int x, int y, int width, int height)
{
    qInfo() << "showQuitGroupChoiseDialog, isCloseBtn:" << isCloseBtn << x << y << width << height
            << ", the chooser's presenter is not part of this build yet";
}
