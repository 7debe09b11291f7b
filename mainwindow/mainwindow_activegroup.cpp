// The active-class reply: after each log-in its first answer switches to the right page, starts the
// periodic queries and, on the next turn of the event loop, resumes the class or shows the page; later
// answers (the heartbeat's) end a class that the service no longer has.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "logmask.h"
#include "replypattern.h"
#include "serviced.h"
#include "timesource.h"

#include <QDebug>

void MainWindow::slot_group_findActiveGroup_finish(QByteArray body, quint64 isFirstRecovery,
                                                   quint64 isReloadLastOffset)
{
    struct ActiveClass
    {
        QString groupId, srcLang, srcLang2, detectLangs, audioSourceType, audioSourceMicName;
        QString industryId = "18";
        QString optimizerSwitch = "-1";
        QString meetingSwitch = "0";
    } active;
    const QString who = "slot_group_findActiveGroup_finish[" + m_userInfo.username + "]";
    qInfo().noquote() << who + ", isFirstRecovery=" + QString::number(isFirstRecovery) + ", isReloadLastOffset="
                             + QString::number(isReloadLastOffset) + ", data: " + LogMask::mask(body);
    if (!acceptAccountReply("slot_group_findActiveGroup_finish"))
        return;

    GroupActiveGroupSelectReply reply;
    bool usable = false;
    if (!ServiceD::GroupActiveGroupSelectReplyUnmarshal(body, reply)) {
        qCritical().noquote() << "GroupActiveGroupSelectReplyUnmarshal error, data: " + LogMask::mask(body);
    } else if (!reply.ok) {
        qCritical().noquote() << who + ", result=false, msg=" + reply.msg + ", data=" + LogMask::mask(body)
                                     + ", code=" + QString::number(reply.code);
    } else {
        usable = true;
        active.groupId = reply.groupId;
        active.srcLang = reply.srcLang;
        active.srcLang2 = reply.secondSrcLang;
        if (!reply.industryId.isEmpty())
            active.industryId = reply.industryId;
        active.optimizerSwitch = QString::number(reply.optimizerSwitch);
        active.detectLangs = reply.detectLang;
        active.audioSourceType = reply.audioType;
        active.audioSourceMicName = reply.audioChannel;
        m_groupStartTime = Common::stringToSeconds(reply.startTime.toStdString());
        if (isReloadLastOffset == 1)
            m_lastOffsetWhenLeave = static_cast<quint64>(reply.lastOffset);
        qInfo().noquote() << who + ", existActiveGroup=" + QString::number(!active.groupId.isEmpty())
                                 + ", isReloadLastOffset=" + QString::number(isReloadLastOffset)
                                 + ", groupStartTime=" + QString::number(m_groupStartTime) + ", groupId="
                                 + active.groupId + ", srcLang=" + active.srcLang + ", srcLang2=" + active.srcLang2
                                 + ", detectLangs=" + active.detectLangs + ", audioSourceType="
                                 + active.audioSourceType + ", audioSourceMicName=" + active.audioSourceMicName
                                 + ", industryId=" + active.industryId + ", lastOffsetWhenLeave="
                                 + QString::number(m_lastOffsetWhenLeave) + ", data=" + LogMask::mask(body);
    }
    const bool exists = !active.groupId.isEmpty();

    if (isFirstRecovery != 0) {
        tabChange(exists ? ui->tab3 : ui->tab2, true);
        onTabChanged(ui->tabWidget->currentIndex());
        addLoginLineEditIcons();
        startQueryTimers();
        // After this slot has returned: the class starts from a clean turn of the event loop.
        TimeSource::instance()->singleShot(0, this, [this, active, exists] {
            if (!m_userInfo.isLogin)
                return;
            createNonModelDialog();
            if (exists) {
                loadAudioInputDevices(true);
                slot_webClassStart(active.groupId, active.srcLang, active.srcLang2, active.industryId,
                                   active.detectLangs, active.audioSourceType, active.audioSourceMicName,
                                   active.optimizerSwitch, active.meetingSwitch);
                slot_webClassStartContinue();
            } else {
                do_loadWeb(false, false);
            }
        });
        return;
    }

    // A failed query never ends a class: only a good answer without one does.
    if (usable && !exists && !m_groupID.isEmpty()) {
        qCritical().noquote() << "classFinishPre because existActiveGroup=false but m_groupID=" + m_groupID;
        classFinishPre(1, 0, 0, 0, QString(), 0);
    }
}
