// The service's language list (at log-in, and reloaded at class start) and the two language choices: the
// transcript's third column and the set of spoken languages to detect. The rules live in
// LanguageListRules; here they reach the table, the windows and the speech driver.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "confirmdialog.h"
#include "langbutton.h"
#include "languagelistrules.h"
#include "logmask.h"
#include "mylangcode.h"
#include "serviced.h"
#include "speechruncmd.h"
#include "speechtrans.h"
#include "transcriptmerger.h"

#include <QDebug>

namespace {

// Comma-joined ids for the log lines below.
QString joined(const QVector<int> &ids)
{
    return Common::joinIntVector(ids, ",");
}

} // namespace

// A reloadFlag of 0 continues into the active-group query, 1 compares with the held list and
// reapplies it to the class, and any other value does neither.
void MainWindow::slot_language_getlist_finish(QByteArray body, qint64 reloadFlag)
{
    qInfo().noquote() << "slot_language_getlist_finish, reloadFlag:" + QString::number(reloadFlag)
                             + ", data: " + LogMask::mask(body);
    if (!acceptAccountReply("slot_language_getlist_finish"))
        return;
    LanguageGetLangListReply reply;
    bool usable = false;
    if (!ServiceD::LanguageGetLangListReplyUnmarshal(body, reply))
        qCritical().noquote() << "LanguageGetLangListReplyUnmarshal error, data: " + LogMask::mask(body);
    else if (!reply.ok)
        qCritical().noquote() << "slot_language_getlist_finish result=false, msg=" + reply.msg
                                     + ", data=" + LogMask::mask(body);
    else
        usable = true;

    // An unusable reply leaves m_langList as it was, yet the recent languages still reload and a
    // reloadFlag of 0 still goes on to the group query.
    if (usable) {
        if (reloadFlag == 1) {
            // The same languages in another order change nothing at all, not even the page.
            if (LanguageListRules::sameIds(m_langList, reply.languageCode))
                return;
            qCritical().noquote() << "slot_language_getlist_finish, reloadFlag:1, langid changed:1, old_langids:"
                                         + joined(LanguageListRules::ids(m_langList))
                                         + ", new_langids:" + joined(LanguageListRules::ids(reply.languageCode));
        }
        m_langList = reply.languageCode;
        if (m_langCode)
            m_langCode->loadLangOnline(m_langList);
        g_langList.clear();
        // The global list mirrors m_langList.
        g_langList = m_langList;
        if (reloadFlag == 1)
            applyClassLanguageList();
    }
    loadRecentlyUsedLangs(true);
    if (reloadFlag == 0)
        do_GroupFindActiveGroupQuery(true, false);
}

void MainWindow::applyClassLanguageList()
{
    const QVector<int> ids = LanguageListRules::ids(m_langList);
    // Whatever the owned windows report starts the change flag.
    bool changed = reloadLangInOwnedWindows();
    // An empty list plans nothing, so the class's language choices stay as they are.
    if (!ids.isEmpty()) {
        // Every current choice (detected languages, desk-show languages, the extra target) is
        // checked against the ids the service now offers.
        const LanguageListRules::ReloadPlan plan =
            LanguageListRules::planReload({m_class.currentFromLanguages, m_class.deskshowLangIDs, m_class.secondTarLangId}, ids);
        if (plan.fromLanguagesChanged) {
            qInfo().noquote() << "slot_language_getlist_finish, remove unavailable recognition langs, old:"
                                     + joined(m_class.currentFromLanguages) + ", new:" + joined(plan.fromLanguages);
            m_class.currentFromLanguages = plan.fromLanguages;
            applyFromLanguagesToSpeech();
            // The runtime status and detected languages are sent to the service only while a group
            // is held.
            if (!m_class.groupID.isEmpty()) {
                updateFromLanguagesRuntimeStatus(m_class.currentFromLanguages);
                updateMeetingDetectLang(joined(m_class.currentFromLanguages));
            }
        }
        if (plan.deskshowChanged) {
            m_class.deskshowLangIDs = plan.deskshowLangIds;
            changed = true;
        }
        // Clearing the extra target also resets its button and empties the third column, list and
        // text alike.
        if (plan.clearSecondTarget) {
            qInfo().noquote() << "slot_language_getlist_finish, clear unavailable extra target lang:"
                                     + QString::number(m_class.secondTarLangId);
            m_class.secondTarLangId = 0;
            ui->pushButtonT3Y3->setLangText(0, QObject::tr("请选择"));
            ui->listWidget->clearLangCh2();
            ui->textEdit_3->clear();
            ui->textEdit_3->clearTextSegs();
            changed = true;
        }
    }
    reloadLangInPickers();
    // The student's target languages are sent again only when something changed and the user is a
    // group member.
    if (changed && !m_class.groupMemberId.isEmpty()) {
        do_setStudentTranToLang(getAllLangIds(0));
        queryGroupFindStudentTranLang(0, 0);
    }
    // The page reloads on every call, changed or not.
    do_loadWeb(true, isReservationUrl());
}

QMap<QString, int> MainWindow::detectLanguageMap() const
{
    if (!m_langCode)
        return QMap<QString, int>();
    // Without m_langCode the map is empty; otherwise Common::isUnSupportDetectLang goes in as the
    // rule for unsupported languages.
    return LanguageListRules::detectLanguageMap(m_class.currentFromLanguages, *m_langCode, &Common::isUnSupportDetectLang);
}

void MainWindow::applyFromLanguagesToSpeech()
{
    // No speech driver means no update and no command.
    if (!speechState().m_speechTrans)
        return;
    speechState().m_speechTrans->setFromLanguages(detectLanguageMap());
    emit s_speechRunCmd(SpeechRunCmd_UpdateFromLanguages);
}

void MainWindow::slot_langch2result(int langid, QString text)
{
    qInfo().noquote() << "slot_langch2result langid:" + QString::number(langid) + ", text:" + text;
    // Rejects a language already shown; since secondTarLangId is 0 while unset, a pick of 0 then
    // also lands here.
    if (langid == m_class.srcLangId || langid == m_class.tarLangId || langid == m_class.secondTarLangId) {
        showConfirmDialog(nullptr, QObject::tr("您已添加了该语种的字幕，请勿重复选择"), QObject::tr("我知道了"), QString(),
                          nullptr);
        return;
    }
    ui->pushButtonT3Y3->setLangText(langid, text);
    addRecentlyUsedLang(langid);
    saveRecentlyUsedLangs();
    m_class.secondTarLangId = langid;
    // Only a positive id clears the third column, sets its font to 16 px and refills it from the
    // store; the target list is sent either way.
    if (langid > 0) {
        ui->listWidget->clearLangCh2();
        ui->textEdit_3->clear();
        ui->textEdit_3->clearTextSegs();
        QFont font = Common::getLangFont(langid);
        font.setPixelSize(16);
        ui->textEdit_3->setFont(font);
    }
    do_setStudentTranToLang(getAllLangIds(0));
    if (langid > 0)
        m_transcriptMerger->refillThirdColumnFromStore(langid);
}

void MainWindow::slot_langch3result(QString langids)
{
    qInfo().noquote() << "slot_langch3result langids:" + langids + ", currentFromLanguages:"
                             + joined(m_class.currentFromLanguages);
    const QVector<int> old = m_class.currentFromLanguages;
    // Without m_langCode the detected set becomes empty.
    if (m_langCode)
        m_class.currentFromLanguages = LanguageListRules::detectLanguageSet(langids, m_class.srcLangId, m_class.tarLangId, *m_langCode);
    else
        m_class.currentFromLanguages.clear();
    const QString oldText = "[" + QString::number(old.size()) + "]:" + joined(old);
    const QString newText = "[" + QString::number(m_class.currentFromLanguages.size()) + "]:" + joined(m_class.currentFromLanguages);
    qInfo().noquote() << "slot_langch3result, oldFromLangs=" + oldText + ", currentFromLanguages=" + newText;
    // An unchanged set touches neither the speech driver nor the service.
    if (Common::isSameIntList(m_class.currentFromLanguages, old))
        return;
    applyFromLanguagesToSpeech();
    updateFromLanguagesRuntimeStatus(m_class.currentFromLanguages);
    updateMeetingDetectLang(joined(m_class.currentFromLanguages));
    qInfo().noquote() << "slot_langch3result, update speech from languages, old langs=" + oldText
                             + ", new langs=" + newText + ", data:" + LanguageListRules::mapCodesText(detectLanguageMap());
}
