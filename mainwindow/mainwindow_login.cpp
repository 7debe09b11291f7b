// The log-in tab: its fields, the password eye, the interface-language switch, the log-in button and the
// log-in reply with its follow-up requests.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "accountrules.h"
#include "common.h"
#include "config.h"
#include "loading.h"
#include "logmask.h"
#include "mylangcode.h"
#include "timesource.h"
#include "translation.h"

#include <QAction>
#include <QDebug>
#include <QIcon>

void MainWindow::on_lineEditT1User_textChanged(const QString &)
{
    ui->pushButtonT1Enter->setEnabled(!ui->lineEditT1User->text().isEmpty()
                                      && !ui->lineEditT1Passwd->text().isEmpty());
    ui->labelT1UserRet->hide();
}

void MainWindow::on_lineEditT1Passwd_textChanged(const QString &text)
{
    on_lineEditT1User_textChanged(text);
}

void MainWindow::lineEditT1PasswdIconClicked()
{
    QLineEdit *edit = ui->lineEditT1Passwd;
    const QList<QAction *> actions = edit->actions();
    if (edit->echoMode() == QLineEdit::Password) {
        edit->setEchoMode(QLineEdit::Normal);
        if (actions.size() >= 2)
            actions.at(1)->setIcon(QIcon(":/resources/images/t1passwd_show_x2.png"));
    } else {
        edit->setEchoMode(QLineEdit::Password);
        if (actions.size() >= 2)
            actions.at(1)->setIcon(QIcon(":/resources/images/t1passwd_notshow_x2.png"));
    }
}

void MainWindow::on_radioButtonT1CN_toggled(bool checked)
{
    if (checked)
        switchInterfaceLanguage(LanguageTypeZh);
}

void MainWindow::on_radioButtonT1EN_toggled(bool checked)
{
    if (checked)
        switchInterfaceLanguage(LanguageTypeEn);
}

void MainWindow::switchInterfaceLanguage(int languageType)
{
    const bool english = languageType == LanguageTypeEn;
    // A translator that cannot be taken out leaves everything as it was (Translation logs it). An English
    // file that does not load leaves the texts Chinese; the rest of the switch still runs.
    if (!Translation::apply(languageType))
        return;

    Config::SetDefaultLanguage(english ? "2" : "1");
    g_languageType = english ? LanguageTypeEn : LanguageTypeZh;
    if (m_langCode)
        m_langCode->setLanguageType(g_languageType);

    ui->labelTopLogo->setMinimumSize(253, 36);
    ui->labelTopLogo1->setMinimumSize(248, 70);
    setTopLogo(g_languageType, m_userInfo.zembrinLogoEnabled == 1);
    if (english)
        ui->horizontalSpacerT1Logo->changeSize(95, 20, QSizePolicy::Expanding, QSizePolicy::Expanding);
    else
        ui->horizontalSpacerT1Logo->changeSize(95, 20, QSizePolicy::Fixed, QSizePolicy::Fixed);
    ui->horizontalLayoutT1Logo->invalidate();
    ui->pushButtonUpgradeNotice->setStyleSheet(english ? "image: url(:/resources/images/t46upgradenotice_en.png);"
                                                       : "image: url(:/resources/images/t46upgradenotice.png);");
    translateUi();
}

void MainWindow::on_pushButtonT1Enter_clicked()
{
    const QString user = ui->lineEditT1User->text();
    const QString password = ui->lineEditT1Passwd->text();
    const QString error = AccountRules::loginInputError(user, password);
    if (!error.isEmpty()) {
        ui->labelT1UserRet->setText(error);
        ui->labelT1UserRet->show();
        return;
    }
    saveLoginAccount();
    // As typed: blanks belong to the account name and the password.
    requests().login(user, password, requestContext());
}

void MainWindow::slot_userInfo_login_finish(QByteArray body)
{
    qInfo().noquote() << "slot_userInfo_login_finish data: " + LogMask::mask(body);
    if (m_userInfo.isLogin) {
        // A second reply (the button pressed twice) must not sign in over the running account.
        qWarning().noquote() << "slot_userInfo_login_finish, already signed in as " + m_userInfo.username
                                    + ", reply dropped";
        return;
    }
    UserInfo info = m_userInfo;
    const AccountRules::LoginOutcome outcome = AccountRules::applyLoginReply(body, info);
    if (outcome.kind != AccountRules::LoginOutcome::SignedIn) {
        ui->labelT1UserRet->setText(outcome.labelText);
        ui->labelT1UserRet->show();
        return;
    }
    m_userInfo = info;
    m_class.bQuotaPromptShown = false;

    ui->widgetT2Loadding->start();
    ui->labelT2Load->setText(QObject::tr("   加载中..."));
    g_userInfo = m_userInfo;
    setTopLogo(g_languageType, m_userInfo.zembrinLogoEnabled == 1);
    loadNotRemindAgainFlag();

    do_getUserChannelInfo();
    do_APPVersion();
    loadRecentlyUsedLangs(false);
    do_getLanguageList(false);
    do_getUserSpeechToken();
    do_getIMInfo();

    // The road goes on in the language-list reply, which asks for the active class.
    slot_timerHearbeat();
    TimeSource::instance()->start(m_heartbeatTimer);
}
