/*
 * The common base of the language pickers. It wires the search field, keeps the anchor rectangle,
 * and names, places and filters the rows that subclasses create through setRow, removeRows and
 * rows. setupPopup must run before loadLang, because loadLang and placeRow write into m_rowLayout.
 * showRun and hideRun slide the pop-up in and out against m_anchorRect; the end of the slide-out
 * reaches slot_hide, which emits s_hide before hiding. The search field's focus-out goes through
 * eventFilter into focusOutEvent, which starts that slide-out once the focus has left the pop-up.
 */
#include "languagepopup.h"

#include "common.h"
#include "frame.h"
#include "langpickerkit.h"
#include "popup.h"
#include "toastinfodialog3.h"
#include "uikitstyle.h"

#include <QAbstractButton>
#include <QDebug>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

LanguagePopup::LanguagePopup(QWidget *parent)
    : QWidget(parent)
{
}

void LanguagePopup::setupPopup(QWidget *panel, QScrollArea *scrollArea, QLineEdit *searchField, QVBoxLayout *rowLayout)
{
    uikit::setupPopupFrame(this);
    panel->setStyleSheet(uikit::kCardStyle);
    uikit::applyShadow(panel, uikit::ShadowKind::Standard);
    m_scrollArea = scrollArea;
    m_searchField = searchField;
    // The returned action is neither kept nor connected, so the icon only marks the field.
    searchField->addAction(QIcon(":/resources/images/t15search@2x.png"), QLineEdit::LeadingPosition);
    // With this filter, eventFilter sees the field's focus-out and can turn it into the pop-up's
    // own.
    searchField->installEventFilter(this);
    // The owners give the pop-up the focus after the slide-in: it goes on to the search field, where typing
    // searches and whose loss of focus hides the pop-up.
    setFocusProxy(searchField);
    connect(searchField, &QLineEdit::textChanged, this, &LanguagePopup::onSearchTextChanged);
    m_rowLayout = rowLayout;
    // Rows stack from the top instead of spreading over the page when they are few.
    rowLayout->setAlignment(Qt::AlignTop);
}

void LanguagePopup::loadLang(const QVector<LanguageItemData> &langs)
{
    // The early return also skips the assignment, so reloadLang with an empty list leaves no rows
    // and an empty m_langList.
    if (langs.isEmpty())
        return;
    m_langList = langs;
    for (int i = 0; i < langs.size(); ++i)
        setRow(i + 1, langs.at(i).languageId, langpicker::displayName(langs.at(i)));
    m_rowLayout->update();
    if (m_scrollArea) {
        m_scrollArea->update();
        // The page recomputes its size hint, so the scroll range covers rows added by this call.
        if (QWidget *page = m_scrollArea->widget())
            page->updateGeometry();
    }
}

void LanguagePopup::reloadLang(const QVector<LanguageItemData> &langs)
{
    qInfo() << (QByteArray(metaObject()->className()) + " reloadLang, data:").constData() << langs.size()
            << ", langids:" << langpicker::idsText(langs);
    // Removing first makes every setRow call in loadLang create a fresh row instead of renaming an
    // old one.
    removeRows();
    m_langList.clear();
    loadLang(langs);
    qInfo() << "reloadLang finished, data:" << langs.size();
}

void LanguagePopup::placeRow(QAbstractButton *row, const QString &name)
{
    langpicker::setRowText(row, name);
    // A row already in the layout has a parent, so a rename keeps its place; only a parentless row
    // is appended.
    if (!row->parentWidget())
        m_rowLayout->addWidget(row);
}

void LanguagePopup::onSearchTextChanged(QString text)
{
    langpicker::filterRows(rows(), text);
}

void LanguagePopup::setAnchorRect(const QRect &rect)
{
    m_anchorRect = rect;
}

void LanguagePopup::showRun(const QString &, int)
{
    if (m_scrollArea)
        m_scrollArea->verticalScrollBar()->setValue(0);
    uikit::slideIn(this, m_anchorRect);
}

void LanguagePopup::hideRun()
{
    QPropertyAnimation *animation = uikit::slideOut(this, m_anchorRect);
    // slot_hide runs only when the slide ends, so the pop-up stays visible while it moves.
    connect(animation, &QPropertyAnimation::finished, this, &LanguagePopup::slot_hide);
}

void LanguagePopup::slot_hide()
{
    emit s_hide();
    // s_hide goes out before hide(), so the owner's handler runs while the pop-up is still
    // visible.
    hide();
    if (m_toast && m_toast->isVisible())
        m_toast->hide();
}

void LanguagePopup::showLimitToast(int maxLangCount)
{
    // The toast is made once, with the pop-up as parent, and reused for every later warning.
    if (!m_toast)
        m_toast = new ToastInfoDialog3(this, 205, 255);
    // The text follows g_languageType: with a limit of 5, LanguageTypeEn gives "Select up to 5
    // languages", and any other value gives the Chinese text.
    m_toast->setText(g_languageType == LanguageTypeEn ? tr("Select up to %1 languages").arg(maxLangCount)
                                                      : tr("最多可选择%1个语种").arg(maxLangCount));
    m_toast->show();
}

bool LanguagePopup::refuseTickPastLimit(QAbstractButton *box, int state, int maxLangCount)
{
    // The count already includes the new tick. With a limit of 3, the third tick gives 3 and
    // passes, and a fourth gives 4 and is refused. Unticks always pass.
    if (state != Qt::Checked || langpicker::tickedCount(rows()) <= maxLangCount)
        return false;
    showLimitToast(maxLangCount);
    // Queued, so the box is unticked only after control returns to the event loop, once the
    // handler that reported the tick has finished.
    QMetaObject::invokeMethod(box, "setChecked", Qt::QueuedConnection, Q_ARG(bool, false));
    return true;
}

void LanguagePopup::focusSearchField()
{
    if (m_searchField)
        m_searchField->setFocus(Qt::OtherFocusReason);
}

bool LanguagePopup::eventFilter(QObject *watched, QEvent *event)
{
    // The check boxes of the multi-choice pickers have the pop-up as their filter.
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on one of the rows is decided by flipPressedBox, whose result says whether the
        // press is swallowed.
        for (QAbstractButton *row : rows())
            if (row == watched)
                return langpicker::flipPressedBox(row);
    }
    // The search field holds the focus while the pop-up is open: its loss is the pop-up's.
    if (uikit::isFocusOutOf(watched, event, m_searchField))
        focusOutEvent(static_cast<QFocusEvent *>(event));
    // The event still goes on to the base filter after focusOutEvent, so the search field handles
    // its focus-out as usual.
    return QWidget::eventFilter(watched, event);
}

void LanguagePopup::focusOutEvent(QFocusEvent *)
{
    // The pop-up slides out only when focusLeftPopup reports that the focus is outside it.
    if (uikit::focusLeftPopup(this))
        hideRun();
}

void LanguagePopup::focusInEvent(QFocusEvent *)
{
}

void LanguagePopup::keyPressEvent(QKeyEvent *event)
{
    // Escape is handled by hideOnEscape; any other key goes to the base class.
    if (!uikit::hideOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void LanguagePopup::mousePressEvent(QMouseEvent *)
{
}
