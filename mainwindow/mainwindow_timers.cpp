// The heartbeat and the four periodic queries of a signed-in user. QueryTimers keeps the timers' rules
// (intervals, one connection per run, the immediate ticks); time goes through TimeSource.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "config.h"
#include "improcessor.h"
#include "logmask.h"
#include "replypattern.h"
#include "serviced.h"
#include "timesource.h"

#include <QDebug>

void MainWindow::startQueryTimers()
{
    if (!m_queryTimers) {
        m_queryTimers = std::make_unique<QueryTimers>(this);
        m_queryTimers->setTimers(m_5minQueryTimer, m_5sQueryTimer, m_10sQueryTimer, m_1sQueryTimer);
    }
    m_queryTimers->start(TimeSource::instance());
}

void MainWindow::slot_timerHearbeat()
{
    requests().heartbeat(requestContext(), Config::GetVersion());
    if (m_imProcessor)
        m_imProcessor->checkLoginStatus();
    checkSentenceProcessingTimeout();
}

void MainWindow::slot_group_heartbeat_finish(QByteArray body)
{
    CommonReply reply;
    if (readReply({"slot_group_heartbeat_finish", "CommonReplyUnmarshal"}, body, reply,
                  &ServiceD::CommonReplyUnmarshal)
        != ReplyStatus::Ok)
        return;
    if (!acceptAccountReply("slot_group_heartbeat_finish"))
        return;
    // The active class may be gone on the service: its reply ends a class the client still holds.
    do_GroupFindActiveGroupQuery(false, false);
    if (!m_class.groupID.isEmpty())
        do_GroupLibraryOptionsSelect();
}

void MainWindow::slot_10sQuery()
{
    requests().getUserInfo(requestContext());
    // Only reported: the page is reloaded by its own rules.
    if (Common::isProcessRunning("QtWebEngineProcess.exe"))
        qDebug() << "QtWebEngineProcess.exe is running.";
    else
        qCritical() << "QtWebEngineProcess.exe is NOT running.";
}

void MainWindow::slot_1sQuery()
{
    if (m_class.groupStartTime <= 0 || m_class.groupID.isEmpty())
        return;
    const qint64 now = TimeSource::instance()->currentSeconds();
    const QString end = QObject::tr("结 束");
    if (m_class.groupStartTime < now && ui->pushButtonT3B8->text() != end) {
        ui->pushButtonT3B8->setText(end);
        qInfo().noquote() << "slot_1sQuery group started, groupStartTime=" + QString::number(m_class.groupStartTime)
                                 + ", curTime=" + QString::number(now);
    }
}

void MainWindow::slot_5sQuery()
{
    qInfo() << "slot_5sQuery";
    loadAudioInputDevices(false);
}

void MainWindow::slot_timer5minQuery()
{
    qInfo() << "slot_timer5minQuery";
    do_getUserSpeechToken();
    loadAudioInputDevices(true);
}
