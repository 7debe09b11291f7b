#pragma once

#include "desk2showlayouttype.h"

#include <QWidget>

namespace Ui {
class DeskShow2LayoutSetting;
}

// The "text layout" page: the four pane layouts of the full-screen subtitle window as clickable tiles,
// exactly one selected. A press anywhere on a tile (its picture and text included) selects it; the dialog
// reads the choice when it collects the page.
class DeskShow2LayoutSetting : public QWidget
{
    Q_OBJECT
public:
    explicit DeskShow2LayoutSetting(QWidget *parent = nullptr);
    ~DeskShow2LayoutSetting() override;

    // Selects the tile of a layout (1 to 4); any other value leaves the selection alone.
    void setSetting(const Desk2ShowLayoutType &layoutType);
    // The layout of the selected tile (always 1 to 4).
    Desk2ShowLayoutType getSetting();

    QWidget *selectedTile() const { return m_selected; }
    // The tile of a layout (1 to 4), else null.
    QWidget *tile(int layoutType) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void select(QWidget *tile);
    QList<QWidget *> tiles() const;
    QList<QWidget *> buttons() const;

    Ui::DeskShow2LayoutSetting *ui;
    QWidget *m_selected = nullptr;
    Desk2ShowLayoutType m_layoutType = Desk2ShowLayoutHorizontal;
};
