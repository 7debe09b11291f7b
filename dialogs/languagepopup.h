#pragma once

#include "languageitemdata.h"

#include <QList>
#include <QRect>
#include <QVector>
#include <QWidget>

class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ToastInfoDialog3;

// The pop-up frame of the language pickers: a frameless, translucent window that slides in under the
// button that opened it (its anchor) and slides out when the focus goes to another widget of the program;
// Escape hides it at once without telling the owner. The search field keeps the keyboard focus while it is
// open; a press on the pop-up's own background does nothing. The owner keeps it for reuse.
//
// Below the search field, one row (a button or a check box) per language of the list, made once per
// position; the search shows the rows whose name holds the text.
class LanguagePopup : public QWidget
{
    Q_OBJECT
public:
    // The global rectangle of the button the pop-up belongs to.
    void setAnchorRect(const QRect &rect);
    QRect anchorRect() const { return m_anchorRect; }

    // Slides in under the anchor (the list back at its top). The arguments are not used.
    virtual void showRun(const QString &text = QString(), int value = 0);
    // Slides out; slot_hide follows when the slide ends.
    void hideRun();

    // Fills the list (an empty one changes nothing): each language's row at its position, named in the
    // interface language. A second call renames the rows at existing positions and appends rows for new
    // ones; it removes none.
    void loadLang(const QVector<LanguageItemData> &langs);
    // Replaces the list: every row made anew, all shown whatever the search field holds.
    void reloadLang(const QVector<LanguageItemData> &langs);
    // The service's list last loaded; empty while the built-in languages are shown.
    QVector<LanguageItemData> langList() const { return m_langList; }

    // The limit warning, once one was needed.
    ToastInfoDialog3 *toast() const { return m_toast; }

signals:
    void s_hide();

public slots:
    // Tells the owner, hides, and hides the warning with it.
    void slot_hide();
    // Shows the rows whose name holds the text, in any case; all of them for an empty text. Only the name
    // shown is searched; hidden rows keep their state.
    void onSearchTextChanged(QString text);

protected:
    explicit LanguagePopup(QWidget *parent);

    // Once the form is built: the frame, the shadow on the panel, the search field watched for its
    // focus-out and searching, and the layout the rows go to.
    void setupPopup(QWidget *panel, QScrollArea *scrollArea, QLineEdit *searchField, QVBoxLayout *rowLayout);
    // The row of a position, made on first need, named, and put at the end of the list when it is new.
    virtual void setRow(int position, int languageId, const QString &name) = 0;
    // Every row out of the list and deleted later; the positions forgotten.
    virtual void removeRows() = 0;
    virtual QList<QAbstractButton *> rows() const = 0;
    // A row's font and name, and its place at the end of the list when it has none yet.
    void placeRow(QAbstractButton *row, const QString &name);
    QVBoxLayout *rowLayout() const { return m_rowLayout; }
    // "At most N languages": the warning toast made on first need, its text set and shown.
    void showLimitToast(int maxLangCount);
    // The limit of the multi-choice pickers, for a box that reports its new state: a tick that leaves more
    // than maxLangCount boxes ticked (disabled ones included) shows the warning and is taken back after
    // this event (the box has already drawn it). True when the tick was refused.
    bool refuseTickPastLimit(QAbstractButton *box, int state, int maxLangCount);
    void focusSearchField();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QRect m_anchorRect;
    QScrollArea *m_scrollArea = nullptr;
    QLineEdit *m_searchField = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    ToastInfoDialog3 *m_toast = nullptr;
    QVector<LanguageItemData> m_langList;
};
