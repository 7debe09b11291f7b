// Runtime status and meeting switches: the class's switches as last reported, reported again only when
// they change (one report at a time, in order), the meeting information, the speaker switch once per
// class, and the class's word libraries.
#include "mainwindow.h"

#include "libraryrules.h"
#include "servicei.h"
#include "statusreportqueue.h"

#include <QDebug>

StatusReportQueue &MainWindow::statusReportQueue()
{
    if (!m_statusReportQueue)
        m_statusReportQueue = std::make_unique<StatusReportQueue>(this);
    return *m_statusReportQueue;
}

void MainWindow::do_groupStatusReport(int meetingSwitch, int optimizerSwitch, int srtSwitch, QVector<int> fromLanguages)
{
    // The class and account as they are now go with the report, even when it waits for an earlier one.
    const RequestContext ctx = requestContext();
    // A reply that never comes holds the others no longer than a request may take, with room to spare.
    statusReportQueue().setReplyWaitMs(ServiceI::currentTimeoutMs() + 10000);
    statusReportQueue().push([this, ctx, meetingSwitch, optimizerSwitch, srtSwitch, fromLanguages] {
        requests().groupStatusReport(ctx, meetingSwitch, optimizerSwitch, srtSwitch, fromLanguages);
    });
}

void MainWindow::reportRuntimeStatus()
{
    do_groupStatusReport(m_runtimeStatus.meetingSwitch, m_runtimeStatus.optimizerSwitch, m_runtimeStatus.srtSwitch,
                         m_runtimeStatus.fromLanguages);
}

void MainWindow::updateMeetingSwitchRuntimeStatus(int meetingSwitch)
{
    if (m_runtimeStatus.updateMeetingSwitch(meetingSwitch))
        reportRuntimeStatus();
}

void MainWindow::updateMeetingSwitchAndSrtSwitchRuntimeStatus(int switchFlag)
{
    if (m_runtimeStatus.updateMeetingSwitchAndSrtSwitch(switchFlag))
        reportRuntimeStatus();
}

void MainWindow::updateSrtSwitchRuntimeStatus(int srtSwitch)
{
    if (m_runtimeStatus.updateSrtSwitch(srtSwitch))
        reportRuntimeStatus();
}

void MainWindow::updateOptimizerSwitchRuntimeStatus(int optimizerSwitch)
{
    if (m_runtimeStatus.updateOptimizerSwitch(optimizerSwitch))
        reportRuntimeStatus();
}

void MainWindow::updateFromLanguagesRuntimeStatus(const QVector<int> &fromLanguages)
{
    if (m_runtimeStatus.updateFromLanguages(fromLanguages))
        reportRuntimeStatus();
}

void MainWindow::updateMeetingDetectLang(const QString &detectLangs)
{
    qInfo().noquote() << "updateMeetingDetectLang detectLang=" + detectLangs;
    do_groupUpdateMeetingInfo(detectLangs, QString(), QString());
}

void MainWindow::updateMeetingAudioTypeAndChannel(const QString &audioType, const QString &audioChannel)
{
    qInfo().noquote() << "updateMeetingAudioTypeAndChannel audioType=" + audioType + ", audioChannel=" + audioChannel;
    do_groupUpdateMeetingInfo(QString(), audioType, audioChannel);
}

void MainWindow::updateMeetingSpeakerSwitchRuntimeStatus(bool meetingSpeakerSwitch)
{
    if (RuntimeStatus::takeSpeakerSwitch(meetingSpeakerSwitch, m_class.meetingSpeakerSwitch))
        do_groupUpdateMeetingSpeakerSwitch(true);
}

void MainWindow::slot_GroupLibraryOptionsSelect_finish(QByteArray body)
{
    if (!acceptAccountReply("slot_GroupLibraryOptionsSelect_finish"))
        return;
    LibraryRules::applyOptionsReply(body, m_hotWordLibraries, m_sensitiveLibraries, m_termLibraries,
                                    m_optimizeLibraries);
}

void MainWindow::slot_libraryConfigChanged(QString hotWordsLibraryItems, QString sensitiveWordsLibraryItems,
                                           QString termLibraryItems, QString originalTextOptLibraryItems)
{
    qInfo().noquote() << "slot_libraryConfigChanged, hotWordsLibraryItems: " + hotWordsLibraryItems
                             + ", sensitiveWordsLibraryItems: " + sensitiveWordsLibraryItems
                             + ", termLibraryItems: " + termLibraryItems
                             + ", originalTextOptLibraryItems: " + originalTextOptLibraryItems;
    do_GroupLibraryOptionsUpdate(LibraryRules::mergeLibraryIds(hotWordsLibraryItems, sensitiveWordsLibraryItems,
                                                               termLibraryItems, originalTextOptLibraryItems));
}

void MainWindow::slot_GroupLibraryOptionsUpdate_finish(QByteArray body)
{
    if (LibraryRules::updateReplyAsksReload(body))
        do_GroupLibraryOptionsSelect();
}
