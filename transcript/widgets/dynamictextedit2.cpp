#include "dynamictextedit2.h"

#include <QDebug>
#include <QTextCharFormat>
#include <QTextCursor>

QString DynamicTextEdit2::scrollBarStyle()
{
    static const QString style = QStringLiteral(
        "QScrollBar:vertical{width:4px;background:rgba(0,0,0,0);margin:0px;border:none;}"
        "QScrollBar::handle:vertical{width:4px;background:#D8D8D8;border-radius:2px;min-height:30px;}"
        "QScrollBar::handle:vertical:hover{background:#A0A0A0;}"
        "QScrollBar::add-line:vertical{height:0px;width:0px;subcontrol-position:bottom;}"
        "QScrollBar::sub-line:vertical{height:0px;width:0px;subcontrol-position:top;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:rgba(0,0,0,0);border-radius:0px;}");
    return style;
}

DynamicTextEdit2::DynamicTextEdit2(QWidget *parent)
    : QTextEdit(parent)
{
    setObjectName("DynamicTextEdit2");
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMinimumSize(0, 0);
    setMaximumSize(16777215, 16777215);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setStyleSheet("QTextEdit {font: 57 16px;border:none;}" + scrollBarStyle());
}

void DynamicTextEdit2::setTextColor(const QColor &color)
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(QBrush(color, Qt::SolidPattern));
    cursor.mergeCharFormat(format);
    m_textColor = color;
    QTextEdit::setTextColor(color);
}

void DynamicTextEdit2::changeTextSize(int px)
{
    m_textSize = px;
    setStyleSheet(QString("QTextEdit {font: 57 %1px;border:none;}").arg(px) + scrollBarStyle());
    qDebug() << "changeTextSize, fontSize:" << px;
}

void DynamicTextEdit2::clearTextSegs()
{
}
