// The class's group messages in the window: text messages (the other members' sentences, the service's
// translations of the host's) and report keys go through GroupMessageRouter; the window is the class it
// reads and what it acts on.
#include "mainwindow.h"

#include "deskshow2.h"
#include "deskshow2full.h"
#include "groupmessagerouter.h"
#include "sentencestore.h"
#include "speakerattribution.h"
#include "transcriptmerger.h"

#include <QDebug>

// The router keeps the sentence store, the transcript merger and this window, dereferenced here,
// so both must already exist; the message slots below call through m_groupMessageRouter, so this
// must run before the first group message arrives.
void MainWindow::initGroupMessages()
{
    m_groupMessageRouter = std::make_unique<GroupMessageRouter>(*m_sentenceStore, *m_transcriptMerger, *this);
    const SpeakerAttributionState state{m_class.groupID, speechState().m_offsetLast, m_voiceprintCompares, m_speakerVoiceprintMap,
                                        m_speakerRenameMap};
    TranscriptMerger *merger = m_transcriptMerger.get();
    // The callback captures the raw merger pointer rather than the owning pointer, so it reaches
    // the merger that existed when this ran and relies on m_transcriptMerger still holding that
    // object.
    m_speakerAttribution = std::make_unique<SpeakerAttribution>(
        *m_sentenceStore, *this, state, [merger](SendGroupMessageType type, quint64 offset, quint64 duration) {
            merger->updateTransSentenceRefView(type, offset, duration);
        });
}

// Each message slot only forwards to the router; the window does no parsing of its own.
void MainWindow::slot_im_recvMessage(QString userId, QString groupId, QString content)
{
    m_groupMessageRouter->slot_im_recvMessage(userId, groupId, content);
}

void MainWindow::slot_im_recvGroupReportMessage(QString userId, QString groupId, QString content)
{
    m_groupMessageRouter->slot_im_recvGroupReportMessage(userId, groupId, content);
}

void MainWindow::slot_im_recvMyOwnMTTextReply(const GroupSendGroupMessageRequest &msg, QString content)
{
    m_groupMessageRouter->slot_im_recvMyOwnMTTextReply(msg, content);
}

void MainWindow::slot_im_recvMyOwnMTTextCompletionReply(const GroupSendGroupMessageRequest &msg, QString content)
{
    m_groupMessageRouter->slot_im_recvMyOwnMTTextCompletionReply(msg, content);
}

// ---- the window as the router's class ----

bool MainWindow::hasDeskShow(bool full) const
{
    // Tells whether the chosen desk-show window object exists, not whether it is on screen;
    // isDeskShowShown answers that.
    return full ? static_cast<bool>(m_deskshow2Full) : static_cast<bool>(m_deskshow2);
}

bool MainWindow::isDeskShowShown(bool full) const
{
    return full ? isDeskShowFullVisible() : isDeskShowVisible();
}

// The flag picks which of the two signal families is emitted, so the router never needs to know
// which desk-show window listens.
void MainWindow::emitDeskPauseInput(bool full, int pause)
{
    if (full)
        emit s_setDeskPauseInputFull(pause);
    else
        emit s_setDeskPauseInput(pause);
}

void MainWindow::emitDeskCleanContent(bool full, int type)
{
    if (full)
        emit s_setDeskCleanContentFull(type);
    else
        emit s_setDeskCleanContent(type);
}

void MainWindow::speakerUpdated(const QString &userId, const QString &value)
{
    // Relies on initGroupMessages having made m_speakerAttribution.
    m_speakerAttribution->speakerUpdated(userId, value);
}
