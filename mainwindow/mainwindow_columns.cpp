// The transcript's optional columns.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::showSpeaker(bool show)
{
    m_bShowSpeaker = show;
    ui->listWidget->showSpeaker(show);
    ui->widget_15->setVisible(show);
    ui->widget_23->setVisible(show);
    adjustLayoutBySpeechRunStat();
}
