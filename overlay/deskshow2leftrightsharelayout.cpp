/*
 * Two-column variant of the base layout that divides the panes between six left slots and six
 * right slots. The constructor joins the two column lists, left first, to make the base's slot
 * lists. The overridden setItems splits the panes into the two halves, places each half in its own
 * column, and hides the slots it does not use. It then calls the base's finishPlacement for the
 * repaint and text refresh.
 */
#include "deskshow2leftrightsharelayout.h"
#include "ui_deskshow2leftrightsharelayout.h"

#include "deskshow2item.h"

#include <QDebug>

DeskShow2LeftRightShareLayout::DeskShow2LeftRightShareLayout(QWidget *parent)
    : DeskShow2LayoutBase(parent)
    , ui(new Ui::DeskShow2LeftRightShareLayout)
{
    ui->setupUi(this);
    // Left slots are widgetTar0 to 5 and right slots are widgetTar6 to 11. The left list is joined
    // first, so base index 6 is the first slot on the right.
    m_leftWidgetTars = {ui->widgetTar0, ui->widgetTar1, ui->widgetTar2,
                        ui->widgetTar3, ui->widgetTar4, ui->widgetTar5};
    m_rightWidgetTars = {ui->widgetTar6, ui->widgetTar7, ui->widgetTar8,
                         ui->widgetTar9, ui->widgetTar10, ui->widgetTar11};
    m_leftTextEditTars = {ui->textEditTar0, ui->textEditTar1, ui->textEditTar2,
                          ui->textEditTar3, ui->textEditTar4, ui->textEditTar5};
    m_rightTextEditTars = {ui->textEditTar6, ui->textEditTar7, ui->textEditTar8,
                           ui->textEditTar9, ui->textEditTar10, ui->textEditTar11};
    initSlots(ui->widgetMain, m_leftWidgetTars + m_rightWidgetTars, m_leftTextEditTars + m_rightTextEditTars);

    // The columns share the width evenly, and the design colours of the placeholders never show.
    for (QWidget *w : qAsConst(m_widgetTars))
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    for (QWidget *w : qAsConst(m_textEditTars))
        w->setStyleSheet("background-color: transparent;");
}

DeskShow2LeftRightShareLayout::~DeskShow2LeftRightShareLayout()
{
    delete ui;
}

void DeskShow2LeftRightShareLayout::setItems(const QList<DeskShow2Item *> &items)
{
    // When the stored list itself is passed in, for example to place the same panes again, no copy
    // is made.
    if (&items != &m_items)
        m_items = items;
    // Panes past the twelfth are not placed.
    const int n = qMin(int(m_widgetTars.size()), int(m_items.size()));
    // Integer halving gives the smaller half to the left. Five panes give 2 left and 3 right.
    // Twelve panes give 6 and 6. One pane gives 0 left and 1 right.
    const int left = n / 2;
    const int right = n - left;

    for (int i = 0; i < left; ++i)
        placePane(m_leftWidgetTars[i], m_leftTextEditTars[i], m_items[i], 1);
    // Left slots from index `left` onward are hidden. With left = 0 the whole left column is
    // hidden.
    showFirstSlots(m_leftWidgetTars, left);

    for (int j = 0; j < right; ++j) {
        // The right column carries on from where the left one stopped. With 5 panes, right slot j
        // = 0 gets pane 2.
        DeskShow2Item *pane = m_items[left + j];
        placePane(m_rightWidgetTars[j], m_rightTextEditTars[j], pane, 1);
        qInfo() << "setItems right index:" << j << ", langId:" << pane->getLangId();
    }
    showFirstSlots(m_rightWidgetTars, right);

    // n counts the panes placed in both columns together, so all of them get their text refreshed.
    finishPlacement(n);
}
