/*
 * Builds the refined-translation announcement: the form is loaded, its titles and badge restyled,
 * the dialog framed, made draggable and centred on its parent, the description made inert and the
 * size set by interface language. The example panel is made in the constructor as a hidden child
 * and only placed and shown in showEvent, when the card's place in the dialog is known. paintEvent
 * draws the shadow, the white body and the clipped header picture, then lets the base class paint
 * the children. Both buttons hide the dialog, and Escape is handed to uikit::hideOnEscape, so the
 * same instance can be shown again.
 */
#include "accuratetransinfodialog.h"
#include "ui_accuratetransinfodialog.h"

#include "accuratetransexampledialog.h"
#include "common.h"
#include "dragmover.h"
#include "frame.h"
#include "popup.h"
#include "uikitstyle.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {
const QLatin1String kBadgeStyle(
    "color: rgb(255, 255, 255);border:0px solid red;background: qlineargradient(x1: 0.890915, y1: 0.188255, "
    "x2: 0.109085, y2: 0.811745, stop: 0 rgba(121, 81, 255, 210), stop: 1 rgba(76, 125, 249, 210));"
    "border-radius: 6px;");
const QLatin1String kDescriptionStyle("font: 57 14px; color: #333333; background: transparent; border: 0px solid red;");
const QLatin1String kTransparentBody("background:transparent; border-radius:8px;");
} // namespace

AccurateTransInfoDialog::AccurateTransInfoDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AccurateTransInfoDialog)
    , m_parent(parent)
{
    // 1
    uikit::buildForm(this, ui);

    // 2-3
    const QFont titleFont = uikit::defaultFont(18, true);
    for (QLabel *title : {ui->label_2, ui->label_3}) {
        title->setStyleSheet(QString());
        title->setFont(titleFont);
        title->setStyleSheet(uikit::kTitleStyle);
    }
    ui->label->setStyleSheet(QString());
    ui->label->setFont(titleFont);
    ui->label->setStyleSheet(kBadgeStyle);

    // 4-5
    uikit::setupDialogFrame(this);
    new DragMover(this);
    uikit::moveToParentCenter(this, m_parent);

    // 6. The description is a picture of text: nothing to select, scroll, focus or click.
    QTextEdit *description = ui->textEdit;
    description->setStyleSheet(kDescriptionStyle);
    description->setReadOnly(true);
    description->setFocusPolicy(Qt::NoFocus);
    description->setAttribute(Qt::WA_TranslucentBackground);
    // Both the editor and its viewport pass mouse events through, since a QTextEdit takes presses
    // on its viewport; a press on the description then reaches the dialog under it.
    description->setAttribute(Qt::WA_TransparentForMouseEvents);
    description->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    description->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    description->setTextInteractionFlags(Qt::NoTextInteraction);
    description->document()->setDocumentMargin(2);
    description->setPlainText(
        tr("精译功能为在实时快译直出的基础上，AI优化规整原文内容、去除语气词等，并提供母语级翻译的效果。可在右上角随时启用。"));

    // 7. The painted background shows through; the card carries the example.
    ui->widget1->setStyleSheet(kTransparentBody);
    ui->widget2->setStyleSheet(kTransparentBody);
    ui->label_5->setStyleSheet("background: #FFFFFF;border-radius: 12px;");
    uikit::applyShadow(ui->label_5, uikit::ShadowKind::Light);

    // 8
    ui->label->setText(tr("精译功能上线"));
    ui->label_2->setText(tr("翻译质量更优秀"));
    ui->label_3->setText(tr("翻译质量更优秀"));
    ui->pushButton1->setText(tr("我知道了"));

    // 9. The English title needs the wide badge and a second line.
    const bool english = g_languageType == LanguageTypeEn;
    ui->widget5->setVisible(english);
    ui->label_2->setVisible(!english);
    ui->label->setMinimumSize(english ? 400 : 128, 32);
    ui->widget3->setMinimumSize(573, 44);
    // English takes 585 x 430 and Chinese 585 x 400; the minimum equals the size, so the layout
    // cannot shrink the dialog below it.
    const QSize size(585, english ? 430 : 400);
    setMinimumSize(size);
    resize(size);

    // 10
    m_example = new AccurateTransExampleDialog(this);
    // Left hidden here because the card's place is only known once the dialog is laid out for
    // showing.
    m_example->hide();
}

AccurateTransInfoDialog::~AccurateTransInfoDialog()
{
    delete ui;
}

void AccurateTransInfoDialog::on_pushButton1_clicked()
{
    hide();
}

void AccurateTransInfoDialog::on_pushButtonClose_clicked()
{
    hide();
}

void AccurateTransInfoDialog::keyPressEvent(QKeyEvent *event)
{
    if (!uikit::hideOnEscape(this, event))
        QDialog::keyPressEvent(event);
}

void AccurateTransInfoDialog::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A soft shadow: six nested rounded rectangles of faint black.
    for (int k = 6; k >= 1; --k) {
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(rect().adjusted(k, k, -k, -k), k + 8, k + 8);
    }
    const QRect body = rect().adjusted(2, 2, -2, -2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(body, 8, 8);

    const QPixmap header(m_headerImagePath);
    if (!header.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(body, 8, 8);
        painter.setClipPath(clip);
        // The picture is stretched to the dialog's width at its own height and drawn from the
        // top-left, clipped to the rounded body so its top corners follow the body's.
        painter.drawPixmap(0, 0, header.scaled(width(), header.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        painter.setClipping(false);
    }
    // The painter is ended before the base class paints, so two painters are never active on this
    // widget at once.
    painter.end();
    QDialog::paintEvent(event);
}

void AccurateTransInfoDialog::showEvent(QShowEvent *event)
{
    // The example lies on the card, inset a little; its fixed size bounds it. The card sits inside the
    // form's rows, so its place is taken in the dialog's own coordinates, where the panel lives.
    m_example->move(ui->label_5->mapTo(this, QPoint(0, 0)) + QPoint(kPanelInset, kPanelInset));
    m_example->resize(ui->label_5->size());
    m_example->show();
    // Raised so the panel stays above the card and the form's other children.
    m_example->raise();
    QDialog::showEvent(event);
}
