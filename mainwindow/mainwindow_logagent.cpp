// The log configuration's reply (the request is the first of every start, mainwindow_requests.cpp).
#include "mainwindow.h"

#include "logmask.h"
#include "replyrecords.h"
#include "serviced.h"

#include <QDebug>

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
