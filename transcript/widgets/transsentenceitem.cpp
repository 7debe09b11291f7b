#include "transsentenceitem.h"
#include "ui_transsentenceitem.h"

#include "common.h"
#include "showntext.h"
#include "dynamictextedit2.h"
#include "loadingwidget.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>

namespace {
const QColor kColumnTextColor(51, 51, 51);
const QString kWhiteCell = QStringLiteral("background-color: #FFFFFF;");
const QString kTintedCell = QStringLiteral("background-color: #F6F8FF;");
} // namespace

TransSentenceItem::TransSentenceItem(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::TransSentenceItem)
{
    QFont font;
    font.setFamily(Common::getDefaultFontFamily());
    setFont(font);
    ui->setupUi(this);
    Common::setWidgetFont(this, font);
    setAttribute(Qt::WA_TranslucentBackground);

    for (int c = 1; c <= 3; ++c) {
        DynamicTextEdit2 *edit = column(c);
        // The cells paint the row's stripe; the columns only draw their text over it.
        edit->setAttribute(Qt::WA_TranslucentBackground);
        edit->viewport()->setAutoFillBackground(false);
        edit->setAttribute(Qt::WA_TransparentForMouseEvents);
        edit->setTextColor(kColumnTextColor);
        edit->setPlainText(QString());
        m_columnFonts[c - 1] = edit->font();
    }

    m_loadingWidget = new LoadingWidget(this);
    m_loadingWidget->setFixedSize(8, 8);
    m_loadingWidget->hide();

    setMouseTracking(true);
    for (QWidget *w : {ui->widget, ui->widget_2, ui->widget_3, ui->widget_4, ui->widget_5})
        w->setMouseTracking(true);
    applySpeakerFont(1);
}

TransSentenceItem::~TransSentenceItem()
{
    delete ui;
}

DynamicTextEdit2 *TransSentenceItem::column(int index) const
{
    switch (index) {
    case 1:
        return ui->textEdit_3;
    case 2:
        return ui->textEdit_4;
    case 3:
        return ui->textEdit_5;
    default:
        return nullptr;
    }
}

QLabel *TransSentenceItem::statusLabel() const
{
    return ui->label_transStatus;
}

QLabel *TransSentenceItem::speakerLabel() const
{
    return ui->label_Speaker;
}

QString TransSentenceItem::statusStyleSheet(int sentenceStat)
{
    switch (sentenceStat) {
    case TransSentenceItemStatusFill:
        return QString();
    case TransSentenceItemStatusMTTextCompleted:
    case TransSentenceItemStatusPostEditedAccurate:
        return QStringLiteral("image: url(:/resources/images/t3accuratetransed.png);");
    case TransSentenceItemStatusAccurateTransing:
        return QStringLiteral("image: url(:/resources/images/t3accuratetransing.png);");
    // A refinement that timed out never arrived: the row shows what it has, the quick translation, rather
    // than the refined icon that would pass a failure off as success.
    case TransSentenceItemStatusMTTextCompletionTimeout:
    default:
        return QStringLiteral("image: url(:/resources/images/t3normalzembrined.png);");
    }
}

void TransSentenceItem::applyStatus(int sentenceStat)
{
    // Several statuses share an icon; restyling the label would load its picture again.
    const QString style = statusStyleSheet(sentenceStat);
    if (ui->label_transStatus->styleSheet() != style)
        ui->label_transStatus->setStyleSheet(style);
    if (statusShowsSpinner(sentenceStat)) {
        placeLoadingWidget();
        m_loadingWidget->show();
        m_loadingWidget->raise();
    } else {
        m_loadingWidget->hide();
    }
}

// Right edge 2 px and bottom edge 4 px inside the icon's bottom-right corner.
void TransSentenceItem::placeLoadingWidget()
{
    const QLabel *icon = ui->label_transStatus;
    const QPoint bottomRight = icon->mapTo(this, QPoint(icon->width(), icon->height()));
    m_loadingWidget->move(bottomRight.x() - 2 - m_loadingWidget->width(),
                          bottomRight.y() - 4 - m_loadingWidget->height());
}

void TransSentenceItem::setColumnLangFont(DynamicTextEdit2 *edit, int langId)
{
    QFont font = edit->font();
    font.setFamily(Common::getLangFont(langId).family());
    font.setWeight(50);
    edit->setFont(font);
}

void TransSentenceItem::setItemInfo(const _TransSentenceItemInfo &info)
{
    if (info.sentenceStat != m_itemInfo.sentenceStat)
        applyStatus(info.sentenceStat);

    if (info.langId1 != m_itemInfo.langId1)
        setColumnLangFont(ui->textEdit_3, info.langId1);
    if (info.langId2 != m_itemInfo.langId2)
        setColumnLangFont(ui->textEdit_4, info.langId2);
    if (info.langId3 > 0 && info.langId3 != m_itemInfo.langId3)
        setColumnLangFont(ui->textEdit_5, info.langId3);

    applySpeakerFont(1);

    // Plain text: a recognised sentence, a member's text or an editor's post-edit is shown exactly as
    // typed, never read as markup that could restyle the row or load a file. A sentence that never ends
    // shows its last part only; the row's record keeps all of it.
    ui->textEdit_3->setPlainText(ShownText::tail(info.text1));
    ui->textEdit_4->setPlainText(ShownText::tail(info.text2));
    ui->textEdit_5->setPlainText(ShownText::tail(info.text3));
    m_speakerName = info.speaker_name;
    updateSpeakerTextNowAndAfterLayout();

    // The columns are sized by the row's layout and sizeHint; only the label takes its new text's size.
    ui->label_Speaker->adjustSize();
    ui->label_Speaker->updateGeometry();
    ui->widget_6->updateGeometry();
    m_itemInfo = info;
    qDebug().noquote().nospace() << "TransSentenceItem::setItemInfo, key:" << info.key << ", offset:" << info.offset
                                 << ", duration:" << info.duration << ", sentenceStat:" << info.sentenceStat;
}

void TransSentenceItem::prepareForReuse(const _TransSentenceItemInfo &next)
{
    // setItemInfo changes a column's font only for a language id other than the row's; where `next` names
    // none (0, or not positive for the third column) a new row keeps the font it was built with.
    const int nextIds[3] = {next.langId1, next.langId2, next.langId3};
    int *const heldIds[3] = {&m_itemInfo.langId1, &m_itemInfo.langId2, &m_itemInfo.langId3};
    for (int c = 0; c < 3; ++c) {
        const bool noLanguage = c == 2 ? nextIds[c] <= 0 : nextIds[c] == 0;
        if (noLanguage && *heldIds[c] != 0) {
            column(c + 1)->setFont(m_columnFonts[c]);
            *heldIds[c] = 0;
        }
    }
    // A sentence row's size hint sizes its columns; a fill row's leaves them as built.
    if (next.sentenceStat == TransSentenceItemStatusFill) {
        for (int c = 1; c <= 3; ++c) {
            column(c)->setMinimumSize(0, 0);
            column(c)->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    m_loadingWidget->resetAngle();
}

void TransSentenceItem::updateSpeakerTextNowAndAfterLayout()
{
    updateSpeakerText();
    // The label knows its width only once the row is laid out.
    QPointer<TransSentenceItem> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (self)
            self->updateSpeakerText();
    });
}

void TransSentenceItem::updateSpeakerText()
{
    QLabel *label = ui->label_Speaker;
    if (m_speakerName.isEmpty()) {
        label->clear();
        label->setToolTip(QString());
        return;
    }
    const int width = label->contentsRect().width();
    if (!label->isVisible() || width < 1) {
        label->setText(m_speakerName);
        label->setToolTip(QString());
        return;
    }
    const QString elided = label->fontMetrics().elidedText(m_speakerName, Qt::ElideRight, width);
    label->setText(elided);
    if (elided != m_speakerName)
        label->setToolTip(QStringLiteral("<qt>%1</qt>").arg(m_speakerName.toHtmlEscaped()));
    else
        label->setToolTip(QString());
}

void TransSentenceItem::applySpeakerFont(int langId)
{
    const QString family = Common::getLangFont(langId).family();
    const int size = qMax(m_fontSize, 16);
    QLabel *label = ui->label_Speaker;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const QString style = QStringLiteral("QLabel#label_Speaker {color: #333333;border: none;background-color: transparent;"
                                         "font-family: \"%1\";font-size: %2px;font-weight: normal;}")
                              .arg(family)
                              .arg(size);
    // Restyling re-polishes the label; most calls change nothing.
    if (label->styleSheet() != style)
        label->setStyleSheet(style);
    updateSpeakerText();
}

void TransSentenceItem::changeTextSize(int px)
{
    m_fontSize = px;
    for (int c = 1; c <= 3; ++c)
        column(c)->changeTextSize(px);
    applySpeakerFont(1);
    ui->label_Speaker->adjustSize();
    ui->label_Speaker->updateGeometry();
    ui->widget_6->updateGeometry();
}

void TransSentenceItem::setRowIndex(int index)
{
    m_rowIndex = index;
    const bool tinted = index >= 0 && index % 2 == 0;
    if (int(tinted) == m_appliedStripe)
        return; // restyling five cells is the costly part of renumbering; a trim of 70 keeps every parity
    m_appliedStripe = int(tinted);
    const QString &style = tinted ? kTintedCell : kWhiteCell;
    for (QWidget *cell : {ui->widget_2, ui->widget_6, ui->widget_3, ui->widget_4, ui->widget_5})
        cell->setStyleSheet(style);
}

void TransSentenceItem::showLangCh2(bool show)
{
    m_showLangCh2 = show;
    ui->widget_5->setVisible(show);
}

void TransSentenceItem::showSpeaker(bool show)
{
    m_showSpeaker = show;
    if (show) {
        ui->widget_6->show();
        updateSpeakerTextNowAndAfterLayout();
    } else {
        ui->widget_6->hide();
        updateSpeakerText();
    }
}

void TransSentenceItem::clearLangCh2()
{
    ui->textEdit_5->clear();
    ui->textEdit_5->clearTextSegs();
    m_itemInfo.langId3 = 0;
    m_itemInfo.text3.clear();
}

QSize TransSentenceItem::sizeHint() const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return m_hintSize;

    const int w = parent->width();
    if (m_itemInfo.sentenceStat == TransSentenceItemStatusFill) {
        m_hintSize = QSize(w, 80);
        return m_hintSize;
    }

    const int a = m_showSpeaker ? w - 90 : w;
    const int c = m_showLangCh2 ? (a - 51) / 3 : (a - 50) / 2;
    int h = 32;
    for (int i = 1; i <= 3; ++i) {
        DynamicTextEdit2 *edit = column(i);
        // The column's font comes from its style sheet, which applies when the widget is polished.
        edit->ensurePolished();
        edit->setMaximumWidth(c - 18);
        edit->document()->setTextWidth(c - 22);
        const QMargins margins = edit->contentsMargins();
        const int height = qCeil(edit->document()->size().height()) + margins.top() + margins.bottom();
        h = qMax(h, height);
    }
    // The speaker's name counts only where it is shown: a hidden column must not make the row taller.
    if (m_showSpeaker)
        h = qMax(h, ui->label_Speaker->sizeHint().height());
    for (int i = 1; i <= 3; ++i) {
        column(i)->setFixedHeight(h);
        column(i)->updateGeometry();
    }
    ui->label_Speaker->updateGeometry();
    ui->widget_6->updateGeometry();
    m_hintSize = QSize(w, h + 8);
    return m_hintSize;
}

void TransSentenceItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateSpeakerText();
    if (!m_loadingWidget->isHidden())
        placeLoadingWidget();
}
