// The log-in tab: its fields, the password eye and the interface-language switch.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "config.h"
#include "mylangcode.h"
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
