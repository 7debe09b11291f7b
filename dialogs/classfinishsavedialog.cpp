#include "classfinishsavedialog.h"
#include "ui_classfinishsavedialog.h"

#include "common.h"
#include "frame.h"
#include "mediabase.h"
#include "uikitstyle.h"

#include <QAction>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStyledItemDelegate>
#include <QUrl>

namespace {
constexpr int kHeightWithSpeaker = 465;
constexpr int kHeightWithoutSpeaker = 430;
constexpr int kWidth = 520;
// The recording row and the gaps above and below it (as in the form).
constexpr int kRecordRowHeight = 32;
constexpr int kRecordRowGap = 12;
constexpr int kRecordRowGapEnglish = 6;

QString toggleStyle(bool on)
{
    const QString image = on ? QStringLiteral(":/resources/images/t36setting_on.png")
                             : QStringLiteral(":/resources/images/t36setting_off.png");
    return QString("QPushButton{border:none;background:transparent;image:url(%1);}"
                   "QPushButton:hover{image:url(%1);}"
                   "QPushButton:pressed{image:url(%1);}"
                   "QPushButton:focus{outline:none;}")
        .arg(image);
}
} // namespace

ClassFinishSaveDialog::ClassFinishSaveDialog(QWidget *parent, bool speakerSwitch, bool logoutFlag)
    : QDialog(parent)
    , ui(new Ui::ClassFinishSaveDialog)
    , speakerSwitch(speakerSwitch)
    , logoutFlag(logoutFlag)
{
    uikit::buildForm(this, ui);
    ui->widget1->setStyleSheet(uikit::kCardStyle);
    ui->labelErr->hide();
    // Enter confirms (through the checks); the cancel button never takes it.
    ui->pushButton2->setAutoDefault(false);
    ui->pushButton1->setDefault(true);

    m_openDirAction = new QAction(QIcon(":/resources/images/t40opendir.png"), QString(), this);
    ui->lineEditFile->addAction(m_openDirAction, QLineEdit::LeadingPosition);
    connect(m_openDirAction, &QAction::triggered, this, &ClassFinishSaveDialog::onCopyActionTriggered);

    // Ticked after the form is built, so that both state slots run and enable what they govern.
    ui->checkBoxWord->setChecked(true);
    ui->checkBoxRecord->setChecked(true);

    const bool english = g_languageType == LanguageTypeEn;
    const QSize rowLabel = english ? QSize(114, 20) : QSize(85, 20);
    ui->label_3->setFixedSize(rowLabel);
    ui->label_6->setFixedSize(rowLabel);
    if (english) {
        // The recording's English label takes two lines: its row grows into the gaps around it, so the
        // dialog keeps its height.
        ui->widget5->setFixedHeight(kRecordRowHeight + 2 * (kRecordRowGap - kRecordRowGapEnglish));
        ui->verticalSpacer->changeSize(20, kRecordRowGapEnglish, QSizePolicy::Minimum, QSizePolicy::Fixed);
        ui->verticalSpacer_2->changeSize(20, kRecordRowGapEnglish, QSizePolicy::Minimum, QSizePolicy::Fixed);
        ui->verticalLayout_2->invalidate();
    }
    // The list's rows take their height from the style sheet only through a styled delegate.
    ui->comboBox->setItemDelegate(new QStyledItemDelegate(ui->comboBox));
    ui->comboBox->addItem(tr("多语对照文件"));
    ui->comboBox->addItem(tr("每语种各一份"));
    ui->comboBox->setCurrentIndex(0);
    // Wide enough for the longer choice: the sheet keeps 12 px before the text and 32 px after it, and the
    // arrow's 32 px come on top of those.
    const QFontMetrics metrics(uikit::defaultFont(14));
    int textWidth = 0;
    for (int i = 0; i < ui->comboBox->count(); ++i)
        textWidth = qMax(textWidth, metrics.horizontalAdvance(ui->comboBox->itemText(i)));
    ui->comboBox->setMinimumWidth(qMax(ui->comboBox->minimumWidth(), textWidth + 12 + 32 + 32 + 8));

    if (!speakerSwitch) {
        ui->label_3->hide();
        ui->pushButtonShowSpeaker->hide();
        ui->widgetSpeaker->hide();
    }
    resize(kWidth, speakerSwitch ? kHeightWithSpeaker : kHeightWithoutSpeaker);
    m_drag = uikit::setupTitledDialog(this, ui->label_2, ui->widget1, parent);
}

ClassFinishSaveDialog::~ClassFinishSaveDialog()
{
    delete ui;
}

void ClassFinishSaveDialog::setRecordFilePath(const QString &path)
{
    m_recordFilePath = path;
    ui->lineEditFile->setText(path);
    ui->lineEditFile->setCursorPosition(0);
    // The field shows the path from its start and is usually too narrow for the rest: hovering reads it whole.
    ui->lineEditFile->setToolTip(path);
}

void ClassFinishSaveDialog::setMedia(MediaBase *media)
{
    m_media = media;
}

void ClassFinishSaveDialog::setShowSpeakerBtnStyle(bool on)
{
    ui->pushButtonShowSpeaker->setStyleSheet(toggleStyle(on));
}

void ClassFinishSaveDialog::showError(const QString &text)
{
    ui->labelErr->setText(text);
    ui->labelErr->show();
}

void ClassFinishSaveDialog::on_pushButton1_clicked()
{
    const bool word = ui->checkBoxWord->isChecked();
    const bool record = ui->checkBoxRecord->isChecked();
    const QString email = ui->lineEdit->text();
    if (!record && !word) {
        showError(tr("至少勾选会议记录或会议录音中的1个"));
        return;
    }
    // Taken as typed: a blank-only address is not empty here, and the format check refuses it.
    if (email.isEmpty()) {
        showError(tr("邮箱地址不能为空"));
        return;
    }
    if (!Common::isValidEmail(email)) {
        showError(tr("邮箱地址格式错误"));
        return;
    }

    const int type = ui->comboBox->currentIndex() + 1;
    ui->label_2->setText(tr("保存中..."));
    ui->pushButtonClose->setEnabled(false);

    if (m_media) {
        if (record) {
            qWarning() << "on_pushButton1_clicked, save media to:" << m_recordFilePath
                       << ", rawFiles:" << m_media->getRawFiles();
            if (!m_media->FinishAndRawToWav(m_recordFilePath)) {
                // The raw files stay where they are: the host may try again or end without the recording.
                qCritical() << "on_pushButton1_clicked, save media failed, path:" << m_recordFilePath
                            << ", rawFiles kept:" << m_media->getRawFiles().size();
                ui->label_2->setText(tr("保存"));
                ui->pushButtonClose->setEnabled(true);
                showError(tr("录音保存失败"));
                return;
            }
        } else {
            // The recording was not asked for: it is not kept on this computer either.
            qWarning() << "on_pushButton1_clicked, recording not wanted, clear rawFiles:"
                       << m_media->getRawFiles().size();
            m_media->Clear();
        }
    }

    qInfo() << "on_pushButton1_clicked, confirmWord:" << int(word) << ", type:" << type
            << ", meetingRecord:" << int(record) << ", export_speaker:" << int(m_bShowSpeaker)
            << ", logoutFlag:" << logoutFlag;
    emit s_success(2, word ? 1 : 0, type, record ? 1 : 0, email, m_bShowSpeaker ? 1 : 0, logoutFlag);
    close();
}

void ClassFinishSaveDialog::finishWithoutSaving(const char *how)
{
    qWarning().noquote() << how << ", not save media, logoutFlag=" << logoutFlag;
    if (m_media)
        m_media->Clear();
    emit s_success(1, 0, 0, 0, QString(), 0, logoutFlag);
    close();
}

void ClassFinishSaveDialog::on_pushButton2_clicked()
{
    finishWithoutSaving("on_pushButton2_clicked");
}

void ClassFinishSaveDialog::on_pushButtonClose_clicked()
{
    finishWithoutSaving("on_pushButtonClose_clicked");
}

void ClassFinishSaveDialog::on_lineEdit_textChanged(const QString &)
{
    ui->labelErr->hide();
}

void ClassFinishSaveDialog::on_pushButtonShowSpeaker_clicked()
{
    m_bShowSpeaker = !m_bShowSpeaker;
    qInfo() << "on_pushButtonShowSpeaker_clicked, m_bShowSpeaker = " << m_bShowSpeaker;
    setShowSpeakerBtnStyle(m_bShowSpeaker);
}

void ClassFinishSaveDialog::on_checkBoxWord_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    qInfo() << "checkBoxWord state changed to:" << on;
    ui->pushButtonShowSpeaker->setEnabled(on);
    ui->comboBox->setEnabled(on);
}

void ClassFinishSaveDialog::on_checkBoxRecord_stateChanged(int state)
{
    const bool on = state == Qt::Checked;
    qInfo() << "checkBoxRecord state changed to:" << on;
    ui->lineEditFile->setEnabled(on);
}

void ClassFinishSaveDialog::onCopyActionTriggered()
{
    const QString path = ui->lineEditFile->text();
    if (path.isEmpty())
        return;
    const QString folder = QFileInfo(path).absolutePath();
    qInfo() << "onCopyActionTriggered, open folder:" << folder;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
