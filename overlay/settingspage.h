#pragma once

#include "frame.h"
#include "uikitstyle.h"

#include <QColor>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <initializer_list>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QString>
#include <QWidget>

// What every page of the overlay settings dialog does alike.
namespace settingspage {

// Builds a page's form: the object name of its class, the interface font on the page before the form and
// then over the whole tree, and a translucent page (the dialog's white rows show through).
template <typename Form, typename Page>
void build(Page *page, Form *form, const char *className)
{
    page->setObjectName(QString::fromLatin1(className));
    uikit::buildForm(page, form);
    page->setAttribute(Qt::WA_TranslucentBackground);
}

// The pages' titles: bold at 14 pixels in the title colour.
inline void styleTitles(std::initializer_list<QLabel *> titles)
{
    for (QLabel *title : titles) {
        title->setFont(uikit::defaultFont(14, true));
        title->setStyleSheet(uikit::kTitleStyle);
    }
}

// Sets a widget's style sheet unless it already has that one: every new sheet re-polishes the widget and
// its children, and the pages are given their record each time the dialog opens.
inline void setStyleSheetOnce(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

// A slider and the number field beside it, kept in step without feeding back: the slider rewrites the
// field; a field reading as a number from 0 to `fieldMax` moves the slider (which clamps it to its own range)
// and stays as typed; any other text but an empty one gives way to the slider's number.
inline void sliderToField(QLineEdit *field, int value)
{
    const QSignalBlocker quiet(field);
    field->setText(QString::number(value));
}

inline void fieldToSlider(QSlider *slider, QLineEdit *field, const QString &text, int fieldMax)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok && value >= 0 && value <= fieldMax) {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    } else if (!text.isEmpty()) {
        sliderToField(field, slider->value());
    }
}

inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A colour swatch showing a colour (its #rrggbb name).
inline QString swatchStyle(const QColor &color)
{
    return QString("background-color: %1;border-radius: 4px;border: 1px solid #EEEEEE;").arg(color.name());
}

// The swatches' holders and the language rows carry tooltips in this look.
inline QString toolTipStyle()
{
    return QString::fromUtf8("QToolTip {color: #333333;background-color: #FFFFFF;border: 1px solid #F6F7FC;"
                             "font-family: 微软雅黑;font-size: 14px;}");
}

// The flat grey combo boxes of the pages: 14-pixel text, the arrow in a 20-pixel drop-down area, the text
// inset `leftInset` pixels from the left and `rightInset` from the right; a white rounded list of 28-pixel
// items. The box needs a styled item delegate for the items to take the look (styleCombo).
inline QString comboStyle(int rightInset, int leftInset = 12)
{
    return QString("QComboBox {font-size: 14px; color: rgb(51, 51, 51); border: none; border-radius: 8px; "
                   "background: #F6F7FC; padding-left: %2px; padding-right: %1px;}"
                   "QComboBox::drop-down {subcontrol-origin: padding; subcontrol-position: top right; width: 20px; "
                   "border: none;}"
                   "QComboBox::down-arrow {image: url(:/resources/images/t3arrowright.png); width: 14px; height: 14px;}"
                   "QComboBox QAbstractItemView {background: white; border: 1px solid rgb(235, 237, 240); "
                   "border-radius: 8px; outline: none;}"
                   "QComboBox QAbstractItemView::item {height: 28px; color: rgb(51, 51, 51);}"
                   "QComboBox QAbstractItemView::item:selected, QComboBox QAbstractItemView::item:hover "
                   "{background: rgba(255, 127, 161, 77);}"
                   "QComboBox QScrollBar:vertical {width: 4px; background: rgba(250, 250, 250, 200); border: none;}")
        .arg(rightInset)
        .arg(leftInset);
}

// Gives a combo box the pages' look: the sheet, and an item delegate that draws the list's items with it
// (the box's own menu-like delegate ignores item rules; a delegate is far cheaper than a view of its own).
inline void styleCombo(QComboBox *box, int rightInset, int leftInset = 12)
{
    box->setItemDelegate(new QStyledItemDelegate(box));
    // The boxes have fixed sizes: measuring every entry's text for a size hint would be wasted.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setStyleSheet(comboStyle(rightInset, leftInset));
}

} // namespace settingspage
