// The log configuration's reply (the request is the first of every start, mainwindow_requests.cpp) and the
// log-collection agent's check it runs (LogAgentCheck).
#include "mainwindow.h"

#include "logagentcheck.h"
#include "logmask.h"
#include "replyrecords.h"
#include "serviced.h"

#include <QCoreApplication>
#include <QDebug>

void MainWindow::slot_log_getConfig_finish(QByteArray body)
{
    qInfo() << "slot_log_getConfig_finish data: " << LogMask::mask(body);
    LogGetConfigReply reply;
    // On either failure the stored log fields keep their earlier values and no agent check runs.
    if (!ServiceD::LogGetConfigReplyUnmarshal(body, reply)) {
        qCritical() << "LogGetConfigReplyUnmarshal error, data: " << LogMask::mask(body);
        return;
    }
    if (!reply.ok) {
        qCritical() << "slot_log_getConfig_finish result=false, msg=" << reply.msg << ", data=" << LogMask::mask(body);
        return;
    }
    m_userInfo.logtailUserId = reply.userId;
    // Region and network mode joined by a hyphen: region "a" and mode "b" give "a-b".
    m_userInfo.logtailRegion = reply.region + "-" + reply.networkMode;
    m_userInfo.logtailIdentify = reply.identify;
    // The check reads the three fields just stored, so they must be set first.
    if (checkReinstallLoongCollector())
        reinstallLoongCollector();
    qInfo() << "slot_log_getConfig_finish result=true, logtailUserId=" << reply.userId
            << ", logtailRegion=" << reply.region << ", logtailRegionNetworkMode=" << reply.networkMode
            << ", logtailIdentify=" << reply.identify;
}

LogAgentCheck &MainWindow::logAgentCheck()
{
    // Made on first use from the default agent directory and the application's directory; later
    // calls reuse the same object.
    if (!m_logAgentCheck)
        m_logAgentCheck = std::make_unique<LogAgentCheck>(LogAgentCheck::defaultAgentDir(),
                                                          QCoreApplication::applicationDirPath());
    return *m_logAgentCheck;
}

bool MainWindow::checkReinstallLoongCollector()
{
    // Region, user id and identity go in that order, taken from the last accepted config reply.
    return logAgentCheck().checkReinstall(
        {m_userInfo.logtailRegion, m_userInfo.logtailUserId, m_userInfo.logtailIdentify});
}

bool MainWindow::isLoongCollectorDaemonRunning()
{
    return logAgentCheck().isDaemonRunning();
}

void MainWindow::reinstallLoongCollector()
{
    logAgentCheck().reinstall({m_userInfo.logtailRegion, m_userInfo.logtailUserId, m_userInfo.logtailIdentify});
}
