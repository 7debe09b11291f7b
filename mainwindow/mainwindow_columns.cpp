// The transcript's optional columns.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "livetextboxes.h"

// Stores the flag, then shows or hides the speaker in the transcript list and in both speaker
// widgets before re-laying out. The class start passes the host's earlier choice; the teardown
// passes false.
void MainWindow::showSpeaker(bool show)
{
    m_bShowSpeaker = show;
    ui->listWidget->showSpeaker(show);
    ui->widget_15->setVisible(show);
    ui->widget_23->setVisible(show);
    adjustLayoutBySpeechRunStat();
}

// Only shows or hides the column; the chosen second language is left as it is, so closing goes
// through closeSecondTargetColumn.
void MainWindow::setSecondTargetColumnShown(bool show)
{
    m_bShowLangCh2 = show;
    ui->listWidget->showLangCh2(show);
    ui->widget_13->setVisible(show);
    ui->widget_22->setVisible(show);
    adjustLayoutBySpeechRunStat();
}

void MainWindow::on_toolButtonT3B3_clicked()
{
    setSecondTargetColumnShown(true);
}

void MainWindow::on_pushButtonT3Y3Close_clicked()
{
    closeSecondTargetColumn();
}

void MainWindow::closeSecondTargetColumn()
{
    setSecondTargetColumnShown(false);
    // The audience's targets change only when there was a second one.
    const int secondTarget = m_class.secondTarLangId;
    // Zeroed before the ids are gathered below, so the list sent to the audience is built after
    // the second target is gone.
    m_class.secondTarLangId = 0;
    if (secondTarget > 0)
        do_setStudentTranToLang(getAllLangIds(0));
    // The picker goes back to its prompt, and the column's list text and live box slot 3 are
    // emptied.
    ui->pushButtonT3Y3->setLangText(0, QObject::tr("请选择"));
    ui->listWidget->clearLangCh2();
    m_liveTextBoxes->clear(3);
    m_liveTextBoxes->clearTextSegs(3);
}
