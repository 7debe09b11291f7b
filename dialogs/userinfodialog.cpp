/*
 * Fills the account card from setUserInfo and setGroupId and places it under the owner's anchor
 * rectangle through placePoint. It hides on Escape. It also hides after a 50 ms animation once the
 * focus leaves and uikit::focusLeftPopup agrees, unless the setLogoutPending callback reports a
 * log-out under way. The version badge and the log-out button only emit signals; the usage button
 * opens backendUrl plus kUsagePath.
 */
#include "userinfodialog.h"
#include "ui_userinfodialog.h"

#include "common.h"
#include "config.h"
#include "frame.h"
#include "linkrules.h"
#include "logmask.h"
#include "popup.h"
#include "uikitstyle.h"

#include <QDebug>
#include <QKeyEvent>
#include <QPropertyAnimation>

namespace {
// Both styles share the font; the red one is picked for a negative remaining time.
const QLatin1String kDurationStyle("font: 57 12px; color: rgb(102, 102, 102); border: none;");
const QLatin1String kOverdrawnStyle("font: 57 12px; color: #F8232E; border: none;");

// One image serves every button state, so the badge's look changes only when setGroupId picks the
// greyed image.
QString badgeStyle(const char *image)
{
    return QString("QPushButton{border:none;background:transparent;image:url(%1);}"
                   "QPushButton:hover{border:none;background:transparent;image:url(%1);}"
                   "QPushButton:pressed{border:none;background:transparent;image:url(%1);}"
                   "QPushButton:disabled{border:none;background:transparent;image:url(%1);}"
                   "QPushButton:focus{outline:none;}")
        .arg(QLatin1String(image));
}
} // namespace

UserInfoDialog::UserInfoDialog(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::UserInfoDialog)
{
    setObjectName("UserInfoDialog");
    uikit::buildForm(this, ui);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(290, 235);
    ui->widget1->setStyleSheet(uikit::kCardStyle);
    uikit::applyShadow(ui->widget1, uikit::ShadowKind::Panel);
    ui->label_10->setText(Config::GetVersion());
    ui->pushButtonLogout->setIcon(QIcon(":/resources/images/t18logout.png"));
    // StrongFocus lets the card take the focus, which focusOutEvent relies on to notice the focus
    // leaving.
    setFocusPolicy(Qt::StrongFocus);
    // Starts as outside a class: the badge is enabled and shows the normal image.
    setGroupId(QString());
}

UserInfoDialog::~UserInfoDialog()
{
    delete ui;
}

void UserInfoDialog::setUserInfo(UserInfo userInfo)
{
    ui->label_2->setText(userInfo.name);
    const qint64 remaining = userInfo.remainingTimeInSeconds;
    ui->label->setText(QString::fromStdString(Common::formatDuration(remaining, g_languageType)));
    ui->label->setStyleSheet(remaining < 0 ? kOverdrawnStyle : kDurationStyle);
    ui->label_6->setText(QString::fromStdString(Common::formatDate(userInfo.expirationDateInSeconds)));
    // A non-empty version means a newer one exists: the badge shows, and the version label narrows
    // from 130 to 90 to make room for it.
    const bool newer = !userInfo.version.isEmpty();
    ui->pushButtonVersion->setVisible(newer);
    ui->label_10->setFixedSize(newer ? 90 : 130, 18);
    ui->horizontalSpacer_version->changeSize(newer ? 2 : 1, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize does not re-lay out by itself; invalidating makes the layout use the new spacer
    // width.
    ui->horizontalLayout_3->invalidate();
    m_usageUrlBase = userInfo.backendUrl;
}

void UserInfoDialog::setGroupId(QString groupId)
{
    m_groupId = groupId;
    const bool inClass = !m_groupId.isEmpty();
    ui->pushButtonVersion->setEnabled(!inClass);
    ui->pushButtonVersion->setStyleSheet(badgeStyle(inClass ? ":/resources/images/t18version_new_dis_2x.png"
                                                            : ":/resources/images/t18version_new_2x.png"));
}

void UserInfoDialog::setAnchorRect(const QRect &rect)
{
    m_anchorRect = rect;
}

void UserInfoDialog::setLogoutPending(std::function<bool()> isLogoutPending)
{
    m_isLogoutPending = std::move(isLogoutPending);
}

QPoint UserInfoDialog::placePoint() const
{
    // Example: an anchor at y 20 that is 40 high gives y 43.
    return QPoint(uikit::anchoredX(m_anchorRect, width()), m_anchorRect.y() + m_anchorRect.height() - 17);
}

void UserInfoDialog::showRun(const QString &, int)
{
    const QPoint place = placePoint();
    move(place);
    show();
    raise();
    // Start and end are the same point: the card appears in place, it does not slide.
    uikit::startPosAnimation(this, place, place, uikit::kSlideInMs, true);
}

void UserInfoDialog::slot_hide()
{
    // The signal goes out while the card is still shown.
    emit s_hide();
    hide();
}

void UserInfoDialog::on_pushButtonVersion_clicked()
{
    qInfo() << "on_pushButtonVersion_clicked";
    emit s_showNewVersion();
    hide();
}

void UserInfoDialog::on_pushButtonUsageDetail_clicked()
{
    // With an empty base the address is the bare path; the check below stops it after it is
    // logged.
    const QString url = m_usageUrlBase + kUsagePath;
    qInfo().noquote() << QString::fromUtf8("on_pushButtonUsageDetail_clicked，open usage detail website, url:")
                             + LogMask::mask(url);
    if (m_usageUrlBase.isEmpty())
        return;
    // The address comes from the service: only a web address may reach the desktop's handlers.
    if (LinkRules::openInBrowser(url, "on_pushButtonUsageDetail_clicked"))
        hide();
}

void UserInfoDialog::on_pushButtonLogout_clicked()
{
    const QPoint pos = ui->pushButtonLogout->mapToGlobal(QPoint(0, 0));
    const QSize size = ui->pushButtonLogout->size();
    qInfo() << "on_pushButtonLogout_clicked, globalPos:" << pos << ", size:" << size;
    // Sends global coordinates, so the owner can place the log-out chooser against the button
    // wherever the card sits.
    emit s_logout(pos.x(), pos.y(), size.width(), size.height());
}

void UserInfoDialog::keyPressEvent(QKeyEvent *event)
{
    if (!uikit::hideOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void UserInfoDialog::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (!uikit::focusLeftPopup(this))
        return;
    // The log-out's own chooser takes the focus while the log-out is handled: the card stays meanwhile.
    if (m_isLogoutPending && m_isLogoutPending())
        return;
    const QPoint place = placePoint();
    // Start and end are the same place, so the animation only delays the hide by 50 ms; slot_hide
    // then emits s_hide and hides.
    auto *animation = uikit::startPosAnimation(this, place, place, kFocusOutHideMs, false);
    connect(animation, &QPropertyAnimation::finished, this, &UserInfoDialog::slot_hide);
}

void UserInfoDialog::focusInEvent(QFocusEvent *)
{
}

// Empty, so the press stays accepted; QWidget's handler would ignore it and let it reach the
// parent.
void UserInfoDialog::mousePressEvent(QMouseEvent *)
{
}

void UserInfoDialog::enterEvent(QEvent *event)
{
    // The card shows an arrow rather than any cursor it would take from the window beneath.
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(event);
}
