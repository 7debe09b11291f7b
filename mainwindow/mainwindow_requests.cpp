// The main window's meeting-service calls: each do_ slot hands the window's current state to its builder,
// which sends it through the request sink (a ServiceI on the pool, or a test's recorder); and the replies
// whose outcome the window does not use, which are only logged.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "config.h"
#include "logmask.h"
#include "replypattern.h"
#include "serviced.h"

#include <QDebug>
#include <QStringList>

MeetingRequests &MainWindow::requests()
{
    // Built on first use. The service sink is made even when a test sink is set, so that clearing
    // the test sink later has something to fall back to.
    if (!m_requests) {
        m_serviceSink = std::make_unique<ServiceRequestSink>(m_threadPool);
        m_requests = std::make_unique<MeetingRequests>(this, m_requestSink ? m_requestSink : m_serviceSink.get());
    }
    return *m_requests;
}

// Calling requests() first makes sure the builder and the service sink exist before the sink is
// swapped.
void MainWindow::setRequestSink(RequestSink *sink)
{
    m_requestSink = sink;
    // A null sink hands sending back to the service sink on the thread pool.
    requests().setSink(sink ? sink : m_serviceSink.get());
}

RequestContext MainWindow::requestContext() const
{
    // Each call makes a fresh copy, so each request carries the account and class as they are at
    // the moment it is built.
    RequestContext c;
    c.accessToken = m_userInfo.accessToken;
    c.userId = m_userInfo.id;
    c.groupId = m_class.groupID;
    c.groupMemberId = m_class.groupMemberId;
    c.localMac = m_localMac;
    c.localIp = m_localIP;
    c.srcLangId = m_class.srcLangId;
    c.tarLangId = m_class.tarLangId;
    c.lastOffsetWhenLeave = m_class.lastOffsetWhenLeave;
    return c;
}

void MainWindow::do_getLogConfig()
{
    requests().getLogConfig();
}

void MainWindow::do_getUserChannelInfo()
{
    requests().getUserChannelInfo(requestContext());
}

void MainWindow::do_APPVersion()
{
    // The not-remind-again flags are read at login just before this call.
    requests().appVersion(requestContext(), Config::GetVersion(), m_notRemindAgainFlags);
}

void MainWindow::do_getLanguageList(bool reload)
{
    // The reply's language follows the log-in tab's radio button: "zh" when Chinese is checked,
    // otherwise "en".
    requests().getLanguageList(requestContext(), ui->radioButtonT1CN->isChecked() ? "zh" : "en", reload);
}

void MainWindow::do_getUserSpeechToken()
{
    requests().getUserSpeechToken(requestContext());
}

void MainWindow::do_getIMInfo()
{
    requests().getIMInfo(requestContext());
}

void MainWindow::do_GroupFindActiveGroupQuery(bool isFirstRecovery, bool isReloadLastOffset)
{
    requests().findActiveGroup(requestContext(), isFirstRecovery, isReloadLastOffset);
}

void MainWindow::do_setStudentTranToLang(QVector<int> ids)
{
    requests().setStudentTranToLang(requestContext(), ids);
}

// sendStudentTranLangsAnew calls this with offset and duration both 0.
void MainWindow::queryGroupFindStudentTranLang(quint64 offset, quint64 duration)
{
    requests().findStudentTranLang(requestContext(), offset, duration);
}

void MainWindow::do_GroupLibraryOptionsSelect()
{
    requests().libraryOptionsSelect(requestContext());
}

void MainWindow::do_getUserSig()
{
    requests().getUserSig(requestContext());
}

void MainWindow::do_addGroup()
{
    requests().addGroup(requestContext());
}

void MainWindow::do_phrase_selectByUserId()
{
    requests().phraseSelectByUserId(requestContext());
}

void MainWindow::do_GroupLibraryOptionsUpdate(QVector<QString> selectedLibraries)
{
    // The merged library ids from slot_libraryConfigChanged arrive here.
    requests().libraryOptionsUpdate(requestContext(), selectedLibraries);
}

void MainWindow::do_groupUpdateMeetingInfo(QString detectLangs, QString audioType, QString audioChannel)
{
    // Fields that are not being changed go as empty strings: updateMeetingDetectLang sends only
    // detectLangs, and updateMeetingAudioTypeAndChannel sends only the audio type and channel.
    requests().groupUpdateMeetingInfo(requestContext(), detectLangs, audioType, audioChannel);
}

void MainWindow::do_groupUpdateMeetingSpeakerSwitch(bool meetingSwitch)
{
    // updateMeetingSpeakerSwitchRuntimeStatus calls this with true when
    // RuntimeStatus::takeSpeakerSwitch allows it.
    requests().groupUpdateMeetingSpeakerSwitch(requestContext(), meetingSwitch);
}

namespace {

// The reply pattern for a slot that only logs: its data line, then result=true or the failure lines.
template <typename Record>
void logOnly(const char *slot, const char *unmarshalName, const QByteArray &body,
             bool (*unmarshal)(const QByteArray &, Record &))
{
    // The record starts default-constructed and is filled by unmarshal inside readReply; only the
    // Ok status adds a line here.
    Record reply;
    if (readReply({slot, unmarshalName, true}, body, reply, unmarshal) == ReplyStatus::Ok)
        qInfo().noquote() << QString::fromLatin1(slot) + " result=true";
}

} // namespace

void MainWindow::slot_group_setStudentTranLang_finish(QByteArray body)
{
    logOnly("slot_group_setStudentTranLang_finish", "GroupSetStudentTranLangReplyUnmarshal", body,
            &ServiceD::GroupSetStudentTranLangReplyUnmarshal);
}

void MainWindow::slot_group_statusReport_finish(QByteArray body)
{
    logOnly("slot_group_statusReport_finish", "GroupStatusReportReplyUnmarshal", body,
            &ServiceD::GroupStatusReportReplyUnmarshal);
    // Whatever it says, the next report may go (do_groupStatusReport, mainwindow_runtimestatus.cpp).
    statusReportQueue().replyArrived();
}

void MainWindow::slot_groupUpdateMeetingInfo_finish(QByteArray body)
{
    logOnly("slot_groupUpdateMeetingInfo_finish", "GroupUpdateMeetingInfoReplyUnmarshal", body,
            &ServiceD::GroupUpdateMeetingInfoReplyUnmarshal);
}

void MainWindow::slot_groupUpdateMeetingSpeakerSwitch_finish(QByteArray body)
{
    logOnly("slot_groupUpdateMeetingSpeakerSwitch_finish", "GroupUpdateMeetingSpeakerSwitchReplyUnmarshal", body,
            &ServiceD::GroupUpdateMeetingSpeakerSwitchReplyUnmarshal);
}

void MainWindow::slot_userInfo_logout_finish(QByteArray body)
{
    // The body is masked before it reaches the log.
    qInfo().noquote() << "slot_userInfo_logout_finish, data:" + LogMask::mask(body);
    CommonReply reply;
    // A body that does not parse is logged and nothing more happens; no outcome of this reply
    // touches the window's state.
    if (!ServiceD::AccountLogoutReplyUnmarshal(body, reply)) {
        replypattern::logParseError({"slot_userInfo_logout_finish", "AccountLogoutReplyUnmarshal"}, body);
        return;
    }
    // A parsed reply that is not ok is logged as well; a successful one leaves no line of its own.
    if (!reply.ok)
        replypattern::logNotOk({"slot_userInfo_logout_finish", "AccountLogoutReplyUnmarshal", true}, body, reply);
}
