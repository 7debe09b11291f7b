// The active-class reply: after each log-in its first answer switches to the right page, starts the
// periodic queries and, on the next turn of the event loop, resumes the class or shows the page; later
// answers (the heartbeat's, the class start's) end a class that the service no longer has.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "classstartrules.h"
#include "common.h"
#include "logmask.h"
#include "serviced.h"
#include "timesource.h"

#include <QDebug>

void MainWindow::slot_group_findActiveGroup_finish(QByteArray body, quint64 isFirstRecovery,
                                                   quint64 isReloadLastOffset, QString groupIdAtRequest)
{
    const QString who = "slot_group_findActiveGroup_finish[" + m_userInfo.username + "]";
    qInfo().noquote() << who + ", isFirstRecovery=" + QString::number(isFirstRecovery) + ", isReloadLastOffset="
                             + QString::number(isReloadLastOffset) + ", data: " + LogMask::mask(body);
    if (!acceptAccountReply("slot_group_findActiveGroup_finish"))
        return;

    GroupActiveGroupSelectReply reply;
    ClassStartRules::ActiveClass active;
    if (!ServiceD::GroupActiveGroupSelectReplyUnmarshal(body, reply)) {
        qCritical().noquote() << "GroupActiveGroupSelectReplyUnmarshal error, data: " + LogMask::mask(body);
    } else if (!reply.ok) {
        qCritical().noquote() << who + ", result=false, msg=" + reply.msg + ", data=" + LogMask::mask(body)
                                     + ", code=" + QString::number(reply.code);
    } else {
        active = ClassStartRules::fromReply(reply);
        m_class.groupStartTime = Common::stringToSeconds(active.startTime.toStdString());
        if (isReloadLastOffset == 1)
            m_class.lastOffsetWhenLeave = active.lastOffset;
        const ClassStartRecord &p = active.params;
        qInfo().noquote() << who + ", existActiveGroup=" + QString::number(active.exists)
                                 + ", isReloadLastOffset=" + QString::number(isReloadLastOffset)
                                 + ", groupStartTime=" + QString::number(m_class.groupStartTime) + ", groupId=" + p.groupId
                                 + ", srcLang=" + p.srcLang + ", srcLang2=" + p.tarLang + ", detectLangs="
                                 + p.detectLangs + ", audioSourceType=" + p.audioSourceType
                                 + ", audioSourceMicName=" + p.audioSourceMicName + ", industryId=" + p.industryId
                                 + ", lastOffsetWhenLeave=" + QString::number(m_class.lastOffsetWhenLeave)
                                 + ", data=" + LogMask::mask(body);
    }

    if (isFirstRecovery != 0) {
        tabChange(active.exists ? ui->tab3 : ui->tab2, true);
        onTabChanged(ui->tabWidget->currentIndex());
        addLoginLineEditIcons();
        startQueryTimers();
        // After this slot has returned: the class starts from a clean turn of the event loop. A log-out in
        // between (or a new log-in) leaves it undone.
        const QString token = m_userInfo.accessToken;
        TimeSource::instance()->singleShot(0, this, [this, active, token] {
            if (!m_userInfo.isLogin || m_userInfo.accessToken != token)
                return;
            createNonModelDialog();
            if (active.exists) {
                loadAudioInputDevices(true);
                slot_webClassStart(active.params);
                slot_webClassStartContinue();
            } else {
                do_loadWeb(false, false);
            }
        });
        return;
    }

    // A failed query never ends a class: only a good answer without one does, and only for the class that
    // was held when the query was asked.
    switch (ClassStartRules::endingFor(active, groupIdAtRequest, m_class.groupID)) {
    case ClassStartRules::Ending::Keep:
        return;
    case ClassStartRules::Ending::StaleReply:
        qWarning().noquote() << who + ", no active class in a reply asked for groupId=" + groupIdAtRequest
                                    + ", the class held now is kept, m_groupID=" + m_class.groupID;
        return;
    case ClassStartRules::Ending::EndClass:
        qCritical().noquote() << "classFinishPre because existActiveGroup=false but m_groupID=" + m_class.groupID;
        classFinishPre(1, 0, 0, 0, QString(), 0);
        return;
    }
}
