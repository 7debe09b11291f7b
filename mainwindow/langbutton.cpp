/*
 * Draws the language button in two looks, normal and open, each a style sheet plus an arrow icon.
 * setLangText rebuilds both sheets with a text colour chosen by the language id and applies the
 * normal one. upShow and slot_normalShow switch between the looks and record the open state.
 * paintEvent draws the bevel, then the centred text with the icon at the right edge.
 */
#include "langbutton.h"

#include <QIcon>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

LangButton::LangButton(QWidget *parent)
    : QPushButton(parent)
{
    // Kept until setLangText chooses the colours; not applied, the form's own sheet stands until then.
    m_normalStyle = styleFor("rgb(51, 51, 51)", "rgba(0, 0, 0, 39)");
    m_openStyle = styleFor("rgb(51, 51, 51)", "rgba(33, 164, 255, 255)");
}

QString LangButton::styleFor(const QString &textColor, const QString &borderColor)
{
    return QString("QPushButton{font:57 16px \"微软雅黑\";color: %1;border:1px solid %2;border-radius:8px;"
                   "background-color: #F6F7FC;padding-left:10px;padding-right:10px;}"
                   "QPushButton:focus { outline: none; }")
        .arg(textColor, borderColor);
}

void LangButton::setLangText(int languageId, const QString &text)
{
    // Positive ids get the dark text, and 0 or negative ids the grey one; the open border here is
    // not the one the constructor used.
    const QString color = languageId > 0 ? "rgb(76, 79, 89)" : "#909399";
    m_normalStyle = styleFor(color, "rgba(0, 0, 0, 39)");
    m_openStyle = styleFor(color, "rgba(121, 85, 255, 255)");
    setStyleSheet(m_normalStyle);
    setText(text);
}

void LangButton::upShow()
{
    showLook(m_openStyle, m_openIconPath, true);
}

void LangButton::slot_normalShow()
{
    showLook(m_normalStyle, m_normalIconPath, false);
}

void LangButton::showLook(const QString &style, const QString &iconPath, bool open)
{
    if (style.isEmpty() || iconPath.isEmpty())
        return;
    setIcon(QIcon(iconPath));
    setStyleSheet(style);
    setIconSize(QSize(16, 16));
    setContentsMargins(0, 0, 0, 0);
    m_open = open;
}

void LangButton::paintEvent(QPaintEvent *)
{
    // The bevel from the style, then our own text and arrow: the text stays centred whatever the icon.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    painter.setFont(font());
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(rect().translated(-4, 0), Qt::AlignCenter | Qt::TextWordWrap, text());
    if (!icon().isNull()) {
        const QPixmap pm = icon().pixmap(QSize(16, 16), isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The icon's left edge is 26 px from the right, so its right edge sits 10 px inside, and
        // it is centred vertically: a height of 32 gives y = 8.
        painter.drawPixmap(width() - 26, (height() - 16) / 2, 16, 16, pm);
    }
}
