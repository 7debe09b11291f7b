// The language pickers of the class view and the font size: the third column's target-language pop-up,
// the detected-language dialog, the font-size dialog, and what every picker takes when the service's
// language list or the recently used languages change.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "detectlangsdialog.h"
#include "dynamictextedit2.h"
#include "fontsizedialog.h"
#include "frame.h"
#include "langbutton.h"
#include "languagechoise2.h"

#include <QDebug>
#include <QPointer>

void MainWindow::createDetectLangsDialog()
{
    auto *detect = new DetectLangsDialog(this);
    m_detectLangsDialog = detect;
    connect(detect, &DetectLangsDialog::s_langch, this, &MainWindow::slot_langch3result, Qt::QueuedConnection);
    detect->hideAll();
    detect->loadLang(m_langList);
}

void MainWindow::on_pushButtonT3Y3_clicked()
{
    LangButton *button = ui->pushButtonT3Y3;
    if (!m_languageChoise2.exists()) {
        auto *picker = new LanguageChoise2(this);
        m_languageChoise2 = picker;
        picker->hide();
        button->setLangText(0, QObject::tr("请选择"));
        connect(picker, &LanguageChoise2::s_hide, button, &LangButton::slot_normalShow, Qt::QueuedConnection);
        connect(picker, &LanguageChoise2::s_langch, this, &MainWindow::slot_langch2result, Qt::QueuedConnection);
        if (m_langList.isEmpty())
            picker->loadDefaultLangs();
        else
            picker->loadLang(m_langList);
    }
    LanguageChoise2 *picker = m_languageChoise2;
    const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
    picker->setAnchorRect(QRect(topLeft.x(), topLeft.y() + 10, button->width(), button->height()));
    picker->setRecentlyUsedLangs(m_recentlyUsedLangs);
    if (picker->isHidden()) {
        picker->showRun();
        picker->setFocus(Qt::OtherFocusReason);
        button->upShow();
    }
}

void MainWindow::on_toolButtonT3B0_clicked()
{
    qInfo().noquote() << "on_toolButtonT3B0_clicked, m_currentFromLanguages:"
                             + Common::joinIntVector(m_class.currentFromLanguages, ",");
    // The dialog is deleted when something closes it (it is a dialog deleted on close): it comes back
    // here as the first active-class reply made it.
    if (!m_detectLangsDialog.exists())
        createDetectLangsDialog();
    QVector<int> fixed;
    QVector<int> extra;
    for (int id : m_class.currentFromLanguages)
        (id == m_class.srcLangId || id == m_class.tarLangId ? fixed : extra).append(id);
    DetectLangsDialog *dialog = m_detectLangsDialog;
    dialog->setFixedLangs(fixed);
    dialog->setExtraLangs(extra);
    dialog->setRecentlyUsedLangs(m_recentlyUsedLangs);
    uikit::moveToParentCenter(dialog, this);
    dialog->show();
}

void MainWindow::on_toolButtonT3B6_clicked()
{
    QPointer<FontSizeDialog> dialog = new FontSizeDialog(this);
    dialog->setFontSize(m_textSize);
    connect(dialog, &FontSizeDialog::s_success, this, &MainWindow::slot_text_size_change_result);
    runModalDialog(dialog, true);
    // It deletes itself when it closes; one that was left open goes now.
    if (dialog)
        dialog->deleteLater();
}

void MainWindow::slot_text_size_change_result(int size)
{
    qInfo() << "slot_text_size_change_result, size:" << size;
    m_textSize = size;
    ui->listWidget->setTextSize(size);
    for (DynamicTextEdit2 *edit : {ui->textEdit_1, ui->textEdit_2, ui->textEdit_3})
        edit->changeTextSize(size);
}

void MainWindow::reloadLangInPickers()
{
    if (LanguageChoise2 *picker = m_languageChoise2)
        picker->reloadLang(m_langList);
    if (DetectLangsDialog *dialog = m_detectLangsDialog)
        dialog->reloadLang(m_langList);
}

void MainWindow::passRecentlyUsedLangsToPickers()
{
    if (LanguageChoise2 *picker = m_languageChoise2)
        picker->setRecentlyUsedLangs(m_recentlyUsedLangs);
    if (DetectLangsDialog *dialog = m_detectLangsDialog)
        dialog->setRecentlyUsedLangs(m_recentlyUsedLangs);
}
