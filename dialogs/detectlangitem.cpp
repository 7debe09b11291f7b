/*
 * Builds one language chip: a frame holding a label with the shortened name, a stretch, and, only
 * when closable, a 14 x 14 close button. The id and the full name are kept next to the shortened
 * text, so the owner can tell which language a chip stands for. The chip never removes itself. Its
 * close button only emits s_deleteItem with the chip, and the owner does the rest.
 */
#include "detectlangitem.h"

#include "frame.h"
#include "langpickerkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

DetectLangItem::DetectLangItem(int languageId, const QString &name, bool closable, QWidget *parent)
    : QFrame(parent)
    , m_languageId(languageId)
    , m_name(name)
    , m_text(langpicker::shortened(name))
{
    setObjectName("DetectLangItem");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet("QFrame { border: 0px solid gray; border-radius: 4px; background-color: #F2F3F5; }");
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(1);

    m_label = new QLabel(m_text, this);
    m_label->setObjectName("label");
    m_label->setStyleSheet("QLabel { border: 0px solid gray; background-color: transparent; color: #303133; }");
    m_label->setFont(uikit::defaultFont(14));
    layout->addWidget(m_label);
    // The stretch pushes the close button to the right edge of the chip.
    layout->addStretch();

    if (closable) {
        m_closeButton = new QPushButton(this);
        m_closeButton->setObjectName("pushButtonClose");
        m_closeButton->setFixedSize(14, 14);
        m_closeButton->setCursor(Qt::PointingHandCursor);
        // Pressing the button never gives it keyboard focus.
        m_closeButton->setFocusPolicy(Qt::NoFocus);
        m_closeButton->setFont(uikit::defaultFont(14));
        m_closeButton->setStyleSheet(
            "QPushButton { border: none; background-color: transparent; color: #303133; "
            "image: url(:/resources/images/t43btnclose.png); } "
            "QPushButton:hover { border: none; background-color: transparent; color: red; "
            "image: url(:/resources/images/t43btnclose.png); }");
        // The chip passes a pointer to itself, so one slot in the owner can handle every chip.
        connect(m_closeButton, &QPushButton::clicked, this, [this] { emit s_deleteItem(this); });
        layout->addWidget(m_closeButton);
    }
}
