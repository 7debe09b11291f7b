// Class start and resume: the page's CreateClass (or the resumed class) records the class, its languages,
// switches and audio source and sends the requests that join it; StartClass opens the class view; the
// add-group reply gives the host's member id and reports the audience's languages.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "audiosourcechoice.h"
#include "classstartrules.h"
#include "common.h"
#include "logmask.h"
#include "mediabase.h"
#include "meetingpageaddress.h"
#include "mylangcode.h"
#include "replypattern.h"
#include "serviced.h"
#include "usersettingsstore.h"

#include <QDebug>

void MainWindow::slot_webClassStart(const ClassStartRecord &record)
{
    // 1-2. A start without its ids is refused; one while a class is held is dropped.
    if (ClassStartRules::check(record, m_class.groupID) != ClassStartRules::Decision::Start)
        return;
    // 3
    qWarning().noquote() << "webClassStart new class, groupId:" + record.groupId + record.logText();

    // 4. A new class: the previous one's member id and speaker report do not carry over.
    m_class.bClassStarted = true;
    m_class.groupID = record.groupId;
    m_class.groupMemberId.clear();
    m_class.meetingSpeakerSwitch = false;
    passUserInfoToUserInfoDialog();
    // A resumed class may have recordings on disk from before (the program was killed, or the class was
    // left): they come first in the class's recording.
    speechState().m_rawFiles = MediaBase::leftoverRawFiles(record.groupId);
    if (!speechState().m_rawFiles.isEmpty())
        qWarning().noquote() << "webClassStart, earlier recordings of the class:" + QString::number(speechState().m_rawFiles.size())
                                    + ", first:" + speechState().m_rawFiles.first();

    // 5-6
    m_class.srcLangId = ClassStartRules::langId(record.srcLang);
    m_class.tarLangId = ClassStartRules::langId(record.tarLang);
    m_class.currentFromLanguages =
        ClassStartRules::sourceLanguageSet(m_class.srcLangId, m_class.tarLangId, record.detectLangs,
                                           [this](int id) { return m_langCode->containsLangId(id); });

    // 7. The source ends first.
    addRecentlyUsedLang(m_class.tarLangId);
    addRecentlyUsedLang(m_class.srcLangId);
    saveRecentlyUsedLangs();

    // 8
    m_class.industryId = record.industryId;
    m_class.spokesmanPwd = Common::getRandomDigits(4);
    m_class.srcLangName = m_langCode->getLangName(m_class.srcLangId, g_languageType);
    m_class.srcLangSpeechCode = m_langCode->getSpeechCode(m_class.srcLangId);
    m_class.tarLangSpeechCode = m_langCode->getSpeechCode(m_class.tarLangId);

    // 9. The column heads and the live boxes in the languages' own fonts.
    applyClassLanguageLabels();
    QFont sourceFont = Common::getLangFont(m_class.srcLangId);
    sourceFont.setPixelSize(16);
    ui->textEdit_1->setFont(sourceFont);
    QFont targetFont = Common::getLangFont(m_class.tarLangId);
    targetFont.setPixelSize(16);
    ui->textEdit_2->setFont(targetFont);

    // 10. "-1" lets the account decide; without the feature the refined switch is not offered.
    const ClassStartRules::RefinedSwitch refined =
        ClassStartRules::refinedSwitch(record.optimizerSwitch, m_userInfo.accurateTransEnabled);
    if (record.optimizerSwitch == QLatin1String("-1")) {
        ui->pushButtonAccurateTrans->setVisible(!refined.hideRefinedSwitch);
        ui->widget_5->setVisible(!refined.hideRefinedSwitch);
    }
    adjustTransBtnStyleSheet(refined.optimizerSwitch != 0);

    // 11
    m_runtimeStatus.srtSwitch = 1;
    m_runtimeStatus.meetingSwitch = record.meetingSwitch.toInt();
    m_runtimeStatus.optimizerSwitch = refined.optimizerSwitch;
    m_runtimeStatus.fromLanguages = m_class.currentFromLanguages;
    reportRuntimeStatus();

    // 12
    qWarning().noquote() << "webClassStart new class, srcLangName:" + m_class.srcLangName + ", srcLangSpeechCode:"
                                + m_class.srcLangSpeechCode + ", tarLangSpeechCode:" + m_class.tarLangSpeechCode
                                + ", detectLangs:" + record.detectLangs + ", audioSourceType:" + record.audioSourceType
                                + ", audioSourceMicName:" + record.audioSourceMicName;

    // 13. The hidden test group: the microphone, not a file.
    ui->radioButtonT3BTest1->setEnabled(true);
    ui->radioButtonT3BTest1->setChecked(true);
    ui->radioButtonT3BTest2->setEnabled(true);

    // 14. Capture starts with speech; here the devices are only chosen.
    passDevicesToAudioInputChoise();
    const AudioSourceChoice source =
        AudioSourceChoice::choose(record.audioSourceType, record.audioSourceMicName, m_inputDevices,
                                  m_outputDevices);
    m_class.inputDeviceId = source.inputDeviceId;
    m_class.outputDeviceId = source.outputDeviceId;
    m_class.inputSoundSource = source.inputSoundSource;

    // 15. In this order; they run side by side on the pool.
    do_getLanguageList(true);
    do_GroupLibraryOptionsSelect();
    do_GroupFindActiveGroupQuery(false, true);
    do_getUserSig();
    do_addGroup();
    queryGroupFindStudentTranLang(0, 0);
    do_phrase_selectByUserId();
    slot_timerHearbeat();

    // 16. What the host chose for this class before (a resumed class).
    bool isShowSpeaker = false;
    bool isAlreadyUpdateMeetingSpeakerSwitch = false;
    loadSpeakerStatusFlag(m_class.groupID, isShowSpeaker, isAlreadyUpdateMeetingSpeakerSwitch);
    if (isShowSpeaker)
        showSpeaker(true);
    m_bSpeakerSwitch = isShowSpeaker;
    if (isAlreadyUpdateMeetingSpeakerSwitch)
        updateMeetingSpeakerSwitchRuntimeStatus(true);
}

void MainWindow::applyClassLanguageLabels()
{
    if (!m_class.bClassStarted || !m_langCode)
        return;
    QFont font = Common::getLangFont(1);
    font.setPixelSize(16);
    m_class.srcLangName = m_langCode->getLangName(m_class.srcLangId, g_languageType);
    ui->labelT3Y1Top2->setFont(font);
    ui->labelT3Y1Top2->setText(m_class.srcLangName);
    ui->labelT3Y2Top2->setFont(font);
    ui->labelT3Y2Top2->setText(m_langCode->getLangName(m_class.tarLangId, g_languageType));
}

void MainWindow::slot_webClassStartContinue()
{
    // The page opens the class it handed over just before; when that was refused (no id, say) there is no
    // class to open, and a class view without one could be neither used nor ended.
    if (m_class.groupID.isEmpty()) {
        qWarning() << "slot_webClassStartContinue, no class is held, ignore";
        return;
    }
    qWarning().noquote() << "slot_webClassStartContinue, groupID=" + m_class.groupID;
    tabChange(ui->tab3, false);
    // The first class since this version was installed explains refined translation, once.
    if (m_bFirstShowAccurateTrans) {
        showAccurateTransInfoDialog();
        UserSettingsStore::saveAccurateTransShown();
        m_bFirstShowAccurateTrans = false;
        qWarning() << "slot_webClassStartContinue, firstShowAccurateTransInfoDialog=" << m_bFirstShowAccurateTrans;
    }
    ui->pushButtonT3B8->setText(QObject::tr("结 束"));
    initDeskShowLangSettings(false);
    initDeskShowLangSettings(true);
    emit s_setDeskShowAudioInputSelectChanged(m_class.inputDeviceId, !m_class.outputDeviceId.isEmpty());
    // The address carries the access token: logged masked, as every page address is.
    const QString url = currentPageUrl();
    qInfo().noquote() << "slot_webClassStartContinue group started, curUrl=" + MeetingPageAddress::forLog(url)
                             + ", isReservation=" + QString::number(url.contains("reservation") ? 1 : 0);
}

void MainWindow::slot_group_addGroup_finish(QByteArray body)
{
    GroupAddGroupReply reply;
    if (readReply({"slot_group_addGroup_finish", "GroupAddGroupReplyUnmarshal"}, body, reply,
                  &ServiceD::GroupAddGroupReplyUnmarshal)
        != ReplyStatus::Ok)
        return;
    // A late reply of a class that is over must not give the class held now (or none) its member id.
    if (m_class.groupID.isEmpty() || (!reply.groupId.isEmpty() && reply.groupId != m_class.groupID)) {
        qWarning().noquote() << "slot_group_addGroup_finish for another class, groupId=" + reply.groupId
                                    + ", m_groupID=" + m_class.groupID;
        return;
    }
    m_class.groupMemberId = reply.groupMemberId;
    QVector<int> ids;
    if (m_class.srcLangId > 0)
        ids.append(m_class.srcLangId);
    if (m_class.tarLangId > 0)
        ids.append(m_class.tarLangId);
    do_setStudentTranToLang(ids);
    qInfo().noquote() << "slot_group_addGroup_finish result=true, groupId=" + reply.groupId + ", srcLang="
                             + reply.srcLang + ", groupMemberId=" + reply.groupMemberId;
}
