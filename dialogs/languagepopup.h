#pragma once

#include <QRect>
#include <QWidget>

class QLineEdit;
class QScrollArea;
class ToastInfoDialog3;

// The pop-up frame of the language pickers: a frameless, translucent window that slides in under the
// button that opened it (its anchor) and slides out when the focus goes to another widget of the program;
// Escape hides it at once without telling the owner. The search field keeps the keyboard focus while it is
// open; a press on the pop-up's own background does nothing. The owner keeps it for reuse.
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

    // The limit warning, once one was needed.
    ToastInfoDialog3 *toast() const { return m_toast; }

signals:
    void s_hide();

public slots:
    // Tells the owner, hides, and hides the warning with it.
    void slot_hide();

protected:
    explicit LanguagePopup(QWidget *parent);

    // Once the form is built: the frame, the shadow on the panel, and the search field watched for its
    // focus-out.
    void setupPopup(QWidget *panel, QScrollArea *scrollArea, QLineEdit *searchField);
    // "At most N languages": the warning toast made on first need, its text set and shown.
    void showLimitToast(int maxLangCount);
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
    ToastInfoDialog3 *m_toast = nullptr;
};
