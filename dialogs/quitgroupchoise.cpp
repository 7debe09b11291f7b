/*
 * Builds the leave-or-end chooser and runs its life as a pop-up. The constructor styles the frame
 * and adds three fixed items; clicking one emits s_showQuitGroupChoise with its index and text,
 * then hides the chooser. showRun places the chooser at placePoint, which reads the anchor
 * rectangle, so setAnchorRect should come first. Losing the focus starts an out animation whose
 * end calls slot_hide, which emits s_hide and hides.
 */
#include "quitgroupchoise.h"
#include "ui_quitgroupchoise.h"

#include "common.h"
#include "frame.h"
#include "popup.h"
#include "uikitstyle.h"

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>

namespace {
// placePoint subtracts this from the anchor's top: an anchor whose top is 600 puts the chooser's
// top at 590.
constexpr int kChooserRiseAboveAnchor = 10;

const QLatin1String kItemStyle("QPushButton{border:none;border-radius:8px;background:white;"
                               "font-size:13px;font-weight:57;color:#303133;}"
                               "QPushButton:hover{background:#F3F5FA;}");
} // namespace

QuitGroupChoise::QuitGroupChoise(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::QuitGroupChoise)
{
    // Times the construction; the elapsed milliseconds go to the log at its end.
    QElapsedTimer elapsed;
    elapsed.start();
    qInfo() << "QuitGroupChoise::QuitGroupChoise";

    setObjectName("QuitGroupChoise");
    uikit::buildForm(this, ui);

    uikit::setupPopupFrame(this);
    uikit::applyShadow(ui->widget, uikit::ShadowKind::Chooser);
    ui->widgetB1->setStyleSheet("background:#FFFFFF; border-radius:8px; border:1px solid #DCDFE6;");
    ui->widgetB1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    ui->widget->setStyleSheet("background: transparent;border-radius:8px;");
    ui->verticalLayoutLangList1->setAlignment(Qt::AlignTop);
    ui->scrollArea->setWidgetResizable(true);
    // Every scroll area of the program without a sheet of its own takes this look from now on.
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->setStyleSheet(uikit::kAppScrollBarStyle);

    // The texts are fixed from the interface language at construction; a later language change
    // does not relabel them.
    if (g_languageType == LanguageTypeEn) {
        addShowModeItem(0, tr("End"));
        addShowModeItem(1, tr("Leave"));
        addShowModeItem(2, tr("Cancel"));
    } else {
        addShowModeItem(0, tr("结 束"));
        addShowModeItem(1, tr("离 开"));
        addShowModeItem(2, tr("取 消"));
    }
    setFocusPolicy(Qt::StrongFocus);

    qInfo() << "QuitGroupChoise::QuitGroupChoise finished, elapsedTime=" << elapsed.elapsed() << " ms";
}

QuitGroupChoise::~QuitGroupChoise()
{
    delete ui;
}

void QuitGroupChoise::setAnchorRect(const QRect &rect)
{
    m_anchorRect = rect;
}

void QuitGroupChoise::addShowModeItem(int index, const QString &text)
{
    auto *button = new QPushButton(text, ui->widgetB1);
    button->setObjectName(QString("pushButtonItem%1").arg(index));
    button->setFixedSize(102, 32);
    button->setCursor(Qt::PointingHandCursor);
    // Without NoFocus, a click would move the focus to the button, fire focusOutEvent and start
    // hiding the chooser.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(uikit::defaultFont(14));
    button->setStyleSheet(kItemStyle);
    ui->verticalLayoutLangList1->addWidget(button);
    // A click hides the chooser directly, with no out animation and no s_hide.
    connect(button, &QPushButton::clicked, this, [this, index, text]() {
        qInfo() << "lang button clicked:" << index << text;
        emit s_showQuitGroupChoise(index, text);
        hide();
    });
}

QPoint QuitGroupChoise::placePoint() const
{
    return QPoint(uikit::anchoredX(m_anchorRect, width()), m_anchorRect.top() - kChooserRiseAboveAnchor);
}

void QuitGroupChoise::showRun(const QString &)
{
    // Each showing starts the list at its top, whatever it was scrolled to before.
    ui->scrollArea->verticalScrollBar()->setValue(0);
    const QPoint place = placePoint();
    move(place);
    show();
    uikit::activatePopup(this);
    // Start and end are the same point: the chooser appears in place, it does not slide.
    uikit::startPosAnimation(this, place, place, uikit::kSlideInMs, true);
}

void QuitGroupChoise::slot_hide()
{
    emit s_hide();
    hide();
}

void QuitGroupChoise::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // A chooser that is already hidden, as after an item's click, starts no animation and emits no
    // s_hide.
    if (isHidden())
        return;
    // Any loss of focus hides the chooser, wherever the focus went.
    const QPoint place = placePoint();
    auto *animation = uikit::startPosAnimation(this, place, place, uikit::kSlideOutMs, false);
    // slot_hide runs only once the animation has finished.
    connect(animation, &QPropertyAnimation::finished, this, &QuitGroupChoise::slot_hide);
}

void QuitGroupChoise::focusInEvent(QFocusEvent *)
{
}

// The empty override leaves the press accepted, so it does not pass on to the parent.
void QuitGroupChoise::mousePressEvent(QMouseEvent *)
{
}
