// The texts and the language-dependent sizes of the form, applied again at every language switch.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "common.h"
#include "deskshow2.h"
#include "deskshow2full.h"

void MainWindow::translateUi()
{
    // Texts set from code live in the "QObject" context of the translation file.
    ui->labelT1Lang->setText(QObject::tr("操作界面语言："));
    ui->pushButtonT1Enter->setText(QObject::tr("登 录"));
    ui->lineEditT1User->setPlaceholderText(QObject::tr("用户名"));
    ui->lineEditT1Passwd->setPlaceholderText(QObject::tr("密码"));
    ui->toolButtonT3B0->setText(QObject::tr("识别语种"));
    ui->toolButtonT3B2->setText(QObject::tr("静音"));
    ui->toolButtonT3B3->setText(QObject::tr("翻译语种"));
    ui->toolButtonT3B4->setText(QObject::tr("桌面字幕"));
    ui->toolButtonT3B5->setText(QObject::tr("会议码"));
    ui->toolButtonT3B6->setText(QObject::tr("字体大小"));
    ui->toolButtonT3B7->setText(QObject::tr("全屏"));
    ui->pushButtonT3B8->setText(QObject::tr("离 开"));
    ui->toolButtonT3B8->setText(QObject::tr("高级设置"));
    ui->toolButtonT3B9->setText(QObject::tr("清屏"));
    ui->pushButton_3->setText(QObject::tr("精译"));
    ui->pushButton_4->setText(QObject::tr("快译"));
    ui->groupBoxT3ButtonTest->setTitle(QObject::tr("语音源（测试用）"));
    ui->groupBoxT2Test->setTitle(QObject::tr("测试用 - 网页输入"));
    ui->pushButtonT2Test->setText(QObject::tr("打开网页"));

    // A chosen second target keeps its name; without one the picker asks for a choice.
    if (m_class.secondTarLangId == 0)
        ui->pushButtonT3Y3->setLangText(0, QObject::tr("请选择"));

    setWindowTitle(QObject::tr("Quessant会议同传"));
    if (m_deskshow2.exists())
        m_deskshow2->setWindowTitle(QObject::tr("Quessant会议同传 - 桌面字幕"));
    if (m_deskshow2Full.exists())
        m_deskshow2Full->setWindowTitle(QObject::tr("Quessant会议同传 - 桌面字幕"));

    // English captions are longer: wider buttons, narrower gaps.
    const bool english = g_languageType == LanguageTypeEn;
    const QSize wideButton = english ? QSize(70, 52) : QSize(56, 52);
    ui->toolButtonT3B0->setMinimumSize(wideButton);
    ui->toolButtonT3B3->setMinimumSize(wideButton);
    ui->toolButtonT3B7->setMinimumSize(wideButton);
    // These two are also capped in the form: the cap follows, or the caption would be cut.
    ui->toolButtonT3B0->setMaximumSize(wideButton);
    ui->toolButtonT3B7->setMaximumSize(wideButton);
    const int gap = english ? 11 : 18;
    ui->horizontalSpacerT3B3->changeSize(gap, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalSpacerT3B4->changeSize(gap, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalSpacerT3B7->changeSize(gap, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    ui->horizontalLayout_2->invalidate();
    const QSize switchButton = english ? QSize(50, 24) : QSize(40, 24);
    ui->pushButton_3->setMinimumSize(switchButton);
    ui->pushButton_4->setMinimumSize(switchButton);
    ui->widget_5->setMinimumSize(english ? QSize(112, 32) : QSize(94, 32));

    ui->labelT1UserRet->hide();
    // The class's language names follow the interface language.
    applyClassLanguageLabels();
}
