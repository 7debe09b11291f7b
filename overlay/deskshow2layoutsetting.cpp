/*
 * Shows the four subtitle-window layouts as tiles and keeps exactly one of them selected. The
 * selected tile has a white background and a purple border. The other tiles are grey. The
 * constructor selects the first tile. Each tile and each of its picture buttons sends its mouse
 * presses through eventFilter. A press on a button is passed on as a press on the matching tile,
 * so selection has a single path. getSetting and setSetting convert between a tile's position in
 * tiles() and the layout number, which is that position plus one.
 */
#include "deskshow2layoutsetting.h"
#include "ui_deskshow2layoutsetting.h"

#include "common.h"
#include "settingspage.h"

#include <QMouseEvent>

namespace {

// The "#objectName" selector limits the style to the tile itself, so the picture button and the
// text inside it keep their own styles.
QString tileStyle(const QWidget *tile, bool selected)
{
    return selected ? QString("#%1 {background: white; border-radius: 8px; border: 2px solid #7951FF;}").arg(tile->objectName())
                    : QString("#%1 {background: #F6F7FC; border-radius: 8px;}").arg(tile->objectName());
}

} // namespace

DeskShow2LayoutSetting::DeskShow2LayoutSetting(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DeskShow2LayoutSetting)
{
    settingspage::build(this, ui, "DeskShow2LayoutSetting");
    settingspage::styleTitles({ui->label});
    // The first tile starts selected. m_selected is set to match below, which means getSetting
    // never meets a null selection.
    for (QWidget *t : tiles())
        t->setStyleSheet(tileStyle(t, t == ui->widget_4));
    // Both lists go through the same filter. A button and its tile share an index, so pushButton_5
    // belongs to widget_5.
    for (QWidget *w : tiles() + buttons())
        w->installEventFilter(this);
    m_selected = ui->widget_4;

    // The English names need wider tiles; the vertical tile's name fits either way.
    const bool english = g_languageType == LanguageTypeEn;
    for (QWidget *t : {ui->widget_4, ui->widget_6})
        t->setFixedSize(english ? 104 : 84, 84);
    ui->widget_7->setFixedSize(english ? 104 : 90, 84);
    for (QWidget *b : {ui->pushButton_4, ui->pushButton_6, ui->pushButton_7})
        b->setFixedSize(english ? 90 : 60, 60);
}

DeskShow2LayoutSetting::~DeskShow2LayoutSetting()
{
    delete ui;
}

QList<QWidget *> DeskShow2LayoutSetting::tiles() const
{
    return {ui->widget_4, ui->widget_5, ui->widget_6, ui->widget_7};
}

QList<QWidget *> DeskShow2LayoutSetting::buttons() const
{
    return {ui->pushButton_4, ui->pushButton_5, ui->pushButton_6, ui->pushButton_7};
}

QWidget *DeskShow2LayoutSetting::tile(int layoutType) const
{
    // Maps layout 1 to widget_4 and layout 4 to widget_7. Any value outside 1 to 4, including 0
    // and negative numbers, gives null.
    return layoutType >= 1 && layoutType <= 4 ? tiles().at(layoutType - 1) : nullptr;
}

// Every tile's style is rewritten, so the tile selected before loses its border without being
// tracked separately.
void DeskShow2LayoutSetting::select(QWidget *selected)
{
    m_selected = selected;
    for (QWidget *t : tiles())
        t->setStyleSheet(tileStyle(t, t == selected));
}

void DeskShow2LayoutSetting::setSetting(const Desk2ShowLayoutType &layoutType)
{
    if (QWidget *t = tile(layoutType))
        select(t);
    // The raw value is stored even when no tile matches it. getSetting overwrites it with the
    // value worked out from the tile.
    m_layoutType = layoutType;
}

Desk2ShowLayoutType DeskShow2LayoutSetting::getSetting()
{
    // The selection is always one of the four tiles, so indexOf is 0 to 3 and the result is 1 to
    // 4. For example, widget_6 is at index 2 and gives layout 3.
    m_layoutType = static_cast<Desk2ShowLayoutType>(tiles().indexOf(m_selected) + 1);
    return m_layoutType;
}

bool DeskShow2LayoutSetting::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Casting any watched object is harmless here, because indexOf and contains only compare
        // pointers.
        const int button = buttons().indexOf(static_cast<QWidget *>(watched));
        if (button >= 0) {
            // A press on the picture or the name is a press on its tile.
            QWidget *t = tiles().at(button);
            const auto *press = static_cast<QMouseEvent *>(event);
            // The local position is worked out again for the tile from the global position,
            // because the original position was relative to the button.
            QMouseEvent again(QEvent::MouseButtonPress, t->mapFromGlobal(press->globalPos()), press->globalPos(),
                              press->button(), press->buttons(), press->modifiers());
            // The tile also runs through this filter, so the re-sent press reaches select()
            // through the tile branch below.
            QCoreApplication::sendEvent(t, &again);
            // The button's own press is consumed, so it never reaches the button.
            return true;
        }
        if (tiles().contains(static_cast<QWidget *>(watched)))
            select(static_cast<QWidget *>(watched));
    }
    return QObject::eventFilter(watched, event);
}

void DeskShow2LayoutSetting::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}
