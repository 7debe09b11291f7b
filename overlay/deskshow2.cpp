/*
 * Compact subtitle window on top of SubtitleWindow. The constructor wires the form and tool bar,
 * then puts a horizontal layout widget into horizontalLayout_3 to hold the language panes. Every
 * geometry change (initial placement, the place buttons, drags, edge resizes, height fits) ends in
 * updateOtherSetting, which copies the window's geometry into m_setting.otherSetting and into the
 * settings dialog. setSetting and the dialog's finish slot apply a setting in one order: panes,
 * logo, m_setting, height fit, geometry store. Mouse moves work from m_press, the press state kept
 * by the base class; the lock stops dragging, resizing and edge cursors.
 */
#include "deskshow2.h"
#include "ui_deskshow2.h"

#include "common.h"
#include "deskshow2horizontallayout.h"
#include "deskshow2item.h"
#include "deskshow2settingdialog.h"
#include "subtitlesettingsteps.h"

#include <QCursor>
#include <QDebug>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>

DeskShow2::DeskShow2(QWidget *parent)
    : SubtitleWindow(parent, false)
    , ui(new Ui::DeskShow2)
{
    Form form = setUpForm(ui);
    form.toolBarButtons = {ui->pushButtonChoiceAudioInput, ui->pushButtonIncreaseFont, ui->pushButtonDecreaseFont,
                           ui->pushButtonTopup,           ui->pushButtonBottomup,     ui->pushButtonAdaptWidth,
                           ui->pushButtonPauseInput,      ui->pushButtonClearText,    ui->pushButtonLock,
                           ui->pushButtonSetting,         ui->pushButtonClose};
    form.separators = {ui->label, ui->label_2};
    form.chooserOffsetY = kChooserOffsetY;
    initWindow(form, QSize(200, 75));

    // Tracking sends moves with no button held to mouseMoveEvent, which sets the edge cursor and
    // shows or hides the tool bar on hover.
    for (QWidget *w : {static_cast<QWidget *>(this), ui->widget, ui->widgetTop, ui->widgetBottom, ui->widgetLogo,
                       ui->widgetMain})
        w->setAttribute(Qt::WA_MouseTracking);
    // The logo never takes clicks: a press on it drags the window.
    ui->pushButtonLogo->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the logo widget also transparent, presses over the logo area reach the window and start
    // a drag.
    ui->widgetLogo->setAttribute(Qt::WA_TransparentForMouseEvents);

    refreshToolBar();
    setFocus(Qt::OtherFocusReason);

    // m_layout has the window as parent but is deleted explicitly in the destructor, before ui.
    m_layout = new DeskShow2HorizontalLayout(this);
    ui->horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    ui->horizontalLayout_3->addWidget(m_layout);
    m_layout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // The tool bar stays hidden until the mouse enters the top band.
    setToolBarShown(false);
}

DeskShow2::~DeskShow2()
{
    // The layout holds the panes it placed; those go with it, the others with the window.
    delete m_layout;
    // ui is deleted after the layout widget.
    delete ui;
}

// ---- Placement ----

void DeskShow2::pos_init()
{
    // With no screen found, an 800 x 600 area at the origin stands in. On a 1920 x 1080 screen at
    // 0,0, bottomY = 1080 - 253 = 827.
    QScreen *screen = mainWindowScreen();
    const QRect sg = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    const int bottomY = sg.y() + sg.height() - kDefaultHeight;

    const OtherSettingInfo &saved = m_setting.otherSetting;
    // The saved geometry is used only when both its width and height are positive; otherwise the
    // window becomes the full-width bottom strip.
    if (saved.width > 0 && saved.height > 0) {
        setGeometry(saved.x, saved.y, saved.width, saved.height);
        qInfo().noquote() << QString("pos_init x:%1, y:%2, width:%3, height:%4, currentHeight:%5")
                                 .arg(saved.x)
                                 .arg(saved.y)
                                 .arg(saved.width)
                                 .arg(saved.height)
                                 .arg(kDefaultHeight);
    } else {
        setGeometry(sg.x(), bottomY, sg.width(), kDefaultHeight);
        qInfo().noquote() << QString("pos_init screenGeometry:%1, bottomY:%2, currentHeight:%3")
                                 .arg(rectText(sg))
                                 .arg(bottomY)
                                 .arg(kDefaultHeight);
    }

    // The restore values always offer the bottom strip, whichever placement ran.
    setDefaultPlacement({sg.width(), kDefaultHeight, sg.x(), bottomY});
    activateWindow();
    raise();
}

void DeskShow2::setPos(int x, int y, int width, int height)
{
    // The current size is read before setGeometry so the log line shows both the old and the new
    // size.
    const int currentWidth = this->width();
    const int currentHeight = this->height();
    // setPos(10, 20) reaches here with zeros and keeps the window's present width and height,
    // moving it only.
    if (width <= 0)
        width = currentWidth;
    if (height <= 0)
        height = currentHeight;
    setGeometry(x, y, width, height);
    activateWindow();
    raise();
    qInfo().noquote() << QString("setPos x:%1, y:%2, currentWidth:%3, currentHeight:%4, width:%5, height:%6")
                             .arg(x)
                             .arg(y)
                             .arg(currentWidth)
                             .arg(currentHeight)
                             .arg(width)
                             .arg(height);
}

void DeskShow2::setPos(int x, int y, int width)
{
    setPos(x, y, width, 0);
}

void DeskShow2::setPos(int x, int y)
{
    setPos(x, y, 0, 0);
}

void DeskShow2::placeOnCursorScreen(ScreenPlace place)
{
    // The target is the screen under the cursor, not the window's own screen. The primary screen
    // is the fallback, and with no screen at all the geometry is left unchanged.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect sg = screen->geometry();
        // All three placements keep the present height.
        const int h = height();
        switch (place) {
        case ScreenPlace::Top:
            setGeometry(sg.x(), sg.y(), sg.width(), h);
            break;
        case ScreenPlace::Bottom:
            setGeometry(sg.x(), sg.y() + sg.height() - h, sg.width(), h);
            break;
        case ScreenPlace::FullWidth:
            // FullWidth keeps the window's y and only takes the screen's x and width.
            setGeometry(sg.x(), y(), sg.width(), h);
            break;
        }
        activateWindow();
        raise();
    }
    // The geometry is stored even when no screen was found.
    updateOtherSetting();
    refreshToolBarLater(50);
    setFocus();
}

void DeskShow2::on_pushButtonTopup_clicked()
{
    placeOnCursorScreen(ScreenPlace::Top);
    qInfo() << "on_pushButtonTopup_clicked";
}

void DeskShow2::on_pushButtonBottomup_clicked()
{
    placeOnCursorScreen(ScreenPlace::Bottom);
    qInfo() << "on_pushButtonBottomup_clicked";
}

void DeskShow2::on_pushButtonAdaptWidth_clicked()
{
    placeOnCursorScreen(ScreenPlace::FullWidth);
    qInfo() << "on_pushButtonAdaptWidth_clicked";
}

void DeskShow2::on_pushButtonLock_clicked()
{
    // While locked, mouseMoveEvent neither moves nor resizes the window and shows only the arrow
    // cursor.
    m_bLocked = !m_bLocked;
    ui->pushButtonLock->setStyleSheet(imageSheet(m_bLocked ? "t39deskshowlock" : "t39deskshowunlock"));
    qInfo().noquote() << QString("on_pushButtonLock_clicked, lock:%1").arg(m_bLocked ? "true" : "false");
    refreshToolBarLater(50);
}

// ---- Settings dialog ----

void DeskShow2::showSettingDialog()
{
    // With no dialog, nothing is shown and the stored geometry is not touched.
    if (!settingDialog())
        return;
    SubtitleWindow::showSettingDialog();
    // The geometry is pushed after the dialog is shown, so its size and position page holds the
    // window's present values.
    updateOtherSetting();
}

// ---- Settings ----

void DeskShow2::setSetting(const DeskShow2SettingInfo &setting)
{
    applyLangs(setting);
    settingDialog()->setSetting(setting);
    slot_showModeChoise(1, QString());
    // m_setting must be assigned before recalcDeskShow2Height, whose height plan reads
    // m_setting.otherSetting.
    m_setting = setting;
    showLogo(setting.logoSetting);
    recalcDeskShow2Height();
    // The fitted geometry then replaces the otherSetting just taken from the setting.
    updateOtherSetting();
    qInfo() << "setSetting";
}

void DeskShow2::slot_deskshow2_setting_finish(int ret)
{
    qInfo().noquote() << QString("slot_deskshow2_setting_finish, ret=%1").arg(ret);
    // Any return other than 1 leaves the window and m_setting as they were.
    if (ret != 1)
        return;
    const DeskShow2SettingInfo s = takeDialogSetting();
    slot_showModeChoise(1, QString());
    qInfo().noquote() << QString("slot_deskshow2_setting_finish, bShowQuickTrans=%1")
                             .arg(s.transShowSetting.bShowQuickTrans ? "true" : "false");
    onBackgroundColorSetting(s.bgSetting.bgColor, s.bgSetting.transparency);
    showLogo(s.logoSetting);
    // As in setSetting, m_setting is set before the height fit reads its otherSetting.
    m_setting = s;
    recalcDeskShow2Height();
    updateOtherSetting();
    emit s_settingChanged(false);
}

void DeskShow2::stepFontSize(bool increase)
{
    // Font steps change the panes' minimum heights, so the window height is fitted again and
    // stored.
    stepFontSizes(increase);
    recalcDeskShow2Height();
    updateOtherSetting();
}

void DeskShow2::showLogo(const LogoSettingInfo &logo)
{
    // A zero minimum and maximum width keep the layout from reserving space for the logo column
    // while it is hidden.
    if (!logo.enable) {
        hideLogoImage();
        ui->widgetLogo->setMinimumWidth(0);
        ui->widgetLogo->setMaximumWidth(0);
        ui->widgetLogo->hide();
    } else {
        const Logo image = loadLogo(logo);
        // The column is fixed at the image width plus 12: a 100-pixel-wide logo gets a 112-pixel
        // column.
        ui->widgetLogo->setMinimumWidth(image.size.width() + 12);
        ui->widgetLogo->setMaximumWidth(image.size.width() + 12);
        showLogoImage(image, logo.logoRatio, "right");
        ui->widgetLogo->show();
    }
    relayoutLogo();
}

int DeskShow2::recalcDeskShow2Height()
{
    // Read before the minimum height changes: raising the minimum resizes the window at once.
    const QRect before = geometry();
    const int cur = before.height();
    // isVisibleTo(this) judges visibility relative to the window, so the logo counts even while
    // the window itself is hidden, as in setSetting before the first show.
    const int logoNeed = ui->widgetLogo->isVisibleTo(this) ? ui->pushButtonLogo->height() + 24 : 0;
    const int count = paneSet().countWithLanguage();
    const int paneHeight = paneSet().maxItemMinHeight();
    // The needed height combines the top bar, the number of shown panes, the tallest pane minimum
    // and the logo's need.
    const int required = SubtitleSettingSteps::requiredHeight(ui->widgetTop->height(), count, paneHeight, logoNeed);

    // The screen is looked up at the window's position, falling back to the primary screen. It can
    // still be null, and planHeight then receives a null screen pointer.
    QScreen *screen = QGuiApplication::screenAt(pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect sg = screen ? screen->geometry() : QRect();
    // Never a minimum above the screen's height: the window is capped there, and a larger minimum would
    // push its lower panes off the screen with no way to shrink it back.
    setMinimumHeight(screen ? qMin(required, sg.height()) : required);
    const SubtitleSettingSteps::HeightPlan plan =
        SubtitleSettingSteps::planHeight(before, screen ? &sg : nullptr, required, m_setting.otherSetting);

    const QString counts = QString("itemCnt:%1, itemHeight:%2, curHeight:%3").arg(count).arg(paneHeight).arg(cur);
    switch (plan.action) {
    case SubtitleSettingSteps::HeightPlan::NoScreenGrow:
        resize(width(), plan.height);
        qInfo().noquote() << "recalcDeskShow2Height, no screen found. " + counts + QString(", newHeight:%1").arg(plan.height);
        break;
    case SubtitleSettingSteps::HeightPlan::NoScreenKeep:
        qInfo().noquote() << "recalcDeskShow2Height, no change and no screen. " + counts;
        break;
    case SubtitleSettingSteps::HeightPlan::GrowUp:
        // GrowUp carries a full geometry whose y is raised, so a window sitting at the screen
        // bottom grows upward and keeps its bottom edge.
        setGeometry(plan.geometry);
        qInfo().noquote() << "recalcDeskShow2Height, window at bottom, moved up. " + counts
                                 + QString(", newHeight:%1, deltaHeight:%2, newY:%3")
                                       .arg(plan.height)
                                       .arg(plan.deltaHeight)
                                       .arg(plan.geometry.y());
        break;
    case SubtitleSettingSteps::HeightPlan::GrowDown:
        resize(width(), plan.height);
        qInfo().noquote() << "recalcDeskShow2Height, window not at bottom. " + counts
                                 + QString(", newHeight:%1").arg(plan.height);
        break;
    case SubtitleSettingSteps::HeightPlan::KeepSaved:
        // A KeepSaved plan with a null geometry leaves the window untouched. Otherwise the
        // geometry goes through setPos, which also activates and raises the window.
        if (!plan.geometry.isNull())
            setPos(plan.geometry.x(), plan.geometry.y(), plan.geometry.width(), plan.geometry.height());
        qInfo().noquote() << "recalcDeskShow2Height, no change, " + counts
                                 + QString(", otherSetting.height:%1, finalY:%2, finalHeight:%3")
                                       .arg(m_setting.otherSetting.height)
                                       .arg(y())
                                       .arg(height());
        break;
    }
    // plan.height is returned for every action, including the ones that do not resize.
    return plan.height;
}

void DeskShow2::updateOtherSetting()
{
    // Only otherSetting is replaced, and the rest comes from the dialog's current setting.
    // m_setting takes only the geometry. settingDialog must exist here, as it is used without a
    // check.
    DeskShow2SettingInfo s = settingDialog()->getSetting();
    const QRect g = geometry();
    s.otherSetting.width = g.width();
    s.otherSetting.height = g.height();
    s.otherSetting.x = g.x();
    s.otherSetting.y = g.y();
    m_setting.otherSetting = s.otherSetting;
    settingDialog()->setOtherSetting(s);
}

void DeskShow2::slot_showModeChoise(int index, QString name)
{
    Q_UNUSED(name)
    if (index != Desk2ShowLayoutHorizontal)
        return;
    m_layout->setItems(paneSet().panesWithLanguage());
    m_layout->show();
    // Invalidating and activating both the outer and the inner layout recomputes them at once
    // instead of on a later event pass, so adjustSize sees the new size hints.
    ui->horizontalLayout_3->invalidate();
    ui->horizontalLayout_3->activate();
    if (QLayout *own = m_layout->layout()) {
        own->invalidate();
        own->activate();
    }
    m_layout->adjustSize();
}

// ---- Mouse and events ----

int DeskShow2::edgesAt(const QPoint &pos) const
{
    return SubtitleWindow::edgesAt(pos, size(), m_edgeWidth);
}

void DeskShow2::mouseMoveEvent(QMouseEvent *event)
{
    if (m_press.resizing) {
        if (!m_bLocked) {
            // The new geometry is the geometry at the press moved by the total mouse travel since
            // the press, not by the last step. From a press geometry 1000 wide, dragging the left
            // edge by +50 gives left + 50 and width 950.
            const QPoint d = event->globalPos() - m_press.pressPoint;
            QRect g = m_press.pressGeometry;
            if (m_press.edges & EdgeLeft)
                g.setLeft(g.left() + d.x());
            if (m_press.edges & EdgeRight)
                g.setRight(g.right() + d.x());
            if (m_press.edges & EdgeTop)
                g.setTop(g.top() + d.y());
            if (m_press.edges & EdgeBottom)
                g.setBottom(g.bottom() + d.y());
            const QSize min = minimumSize();
            // A size below the minimum is skipped, not clamped, so the window stays at the last
            // accepted size.
            if (g.width() < min.width() || g.height() < min.height()) {
                qInfo().noquote() << QString("newGeometry size is smaller than minimum size, skip setting geometry, "
                                             "newGeometry=%1, originalGeometry=%2, minSize=%3")
                                         .arg(sizeText(g.size()), sizeText(m_press.pressGeometry.size()), sizeText(min));
            } else if (g.size() != m_press.pressGeometry.size()) {
                setGeometry(g);
            }
        }
        // The event is accepted even while locked, so a press that began a resize or drag moves
        // nothing.
        event->accept();
        return;
    }
    if (m_press.dragging) {
        if (!m_bLocked) {
            // s_hideAudioInputChoise is emitted when m_press reports the first move of the drag.
            if (m_press.firstDragMove())
                emit s_hideAudioInputChoise(false);
            // dragOffset keeps the press point's offset from the top-left corner, so the window
            // follows the cursor without jumping.
            move(event->globalPos() - m_press.dragOffset);
        }
        event->accept();
        return;
    }

    // A locked window reports no edges, so it shows the arrow cursor and records 0 in
    // m_press.edges.
    const int edges = m_bLocked ? 0 : edgesAt(event->pos());
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Corner pairs are tested first; top with left gives the diagonal cursor, and only then do
    // single edges give horizontal or vertical cursors.
    if (edges == (EdgeTop | EdgeLeft) || edges == (EdgeBottom | EdgeRight))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (EdgeTop | EdgeRight) || edges == (EdgeBottom | EdgeLeft))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (EdgeLeft | EdgeRight))
        shape = Qt::SizeHorCursor;
    else if (edges & (EdgeTop | EdgeBottom))
        shape = Qt::SizeVerCursor;
    setCursor(shape);
    m_press.edges = edges;

    const int y = event->pos().y();
    // The band is inclusive, y from 3 to 27. Anywhere else, the tool bar is hidden.
    setToolBarShown(y >= kToolBarBandTop && y <= kToolBarBandBottom);
}

void DeskShow2::mouseReleaseEvent(QMouseEvent *event)
{
    // The geometry is stored only when m_press.end() reports that a drag or resize was in
    // progress.
    if (m_press.end())
        updateOtherSetting();
    event->accept();
}

void DeskShow2::showEvent(QShowEvent *event)
{
    SubtitleWindow::showEvent(event);
    // Each show fits the height to the current panes and stores the resulting geometry.
    recalcDeskShow2Height();
    updateOtherSetting();
}
