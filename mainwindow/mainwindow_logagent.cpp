// The log configuration: the first request of every start, and its reply.
#include "mainwindow.h"

#include "apicodes.h"
#include "config.h"
#include "logmask.h"
#include "replyrecords.h"
#include "requestrecords.h"
#include "serviced.h"
#include "servicei.h"

#include <QDebug>
#include <QThreadPool>

void MainWindow::do_getLogConfig()
{
    QByteArray params;
    ServiceD::LogGetConfigRequestMarshal(LogGetConfigRequest(), params);
    qInfo() << "API_Log_GetConfig req:" << LogMask::mask(params);
    auto *request = new ServiceI(Config::GetAPIHost(), API_Log_GetConfig, params, QByteArray());
    connect(request, SIGNAL(logGetConfigFinish(QByteArray)), this, SLOT(slot_log_getConfig_finish(QByteArray)),
            Qt::QueuedConnection);
    m_threadPool->start(request);
}

void MainWindow::slot_log_getConfig_finish(QByteArray body)
{
    qInfo() << "slot_log_getConfig_finish data: " << LogMask::mask(body);
    LogGetConfigReply reply;
    if (!ServiceD::LogGetConfigReplyUnmarshal(body, reply)) {
        qCritical() << "LogGetConfigReplyUnmarshal error, data: " << LogMask::mask(body);
        return;
    }
    if (!reply.ok) {
        qCritical() << "slot_log_getConfig_finish result=false, msg=" << reply.msg << ", data=" << LogMask::mask(body);
        return;
    }
    m_userInfo.logtailUserId = reply.userId;
    m_userInfo.logtailRegion = reply.region + "-" + reply.networkMode;
    m_userInfo.logtailIdentify = reply.identify;
    // The agent check itself (its files, its service and the reload script) is not made on this platform yet.
    qInfo() << "slot_log_getConfig_finish result=true, logtailUserId=" << reply.userId
            << ", logtailRegion=" << reply.region << ", logtailRegionNetworkMode=" << reply.networkMode
            << ", logtailIdentify=" << reply.identify;
}
