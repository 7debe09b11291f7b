#pragma once

#include "libraryinfo.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace Ui {
class MeetingSettingItemChoise;
}

class QFontMetrics;
class QVBoxLayout;
class ToastInfoDialog3;

// One row of the library picker, as its log names the fields.
struct MeetingSettingItemData
{
    QString itemId;
    QString leftItemText;     // the library's name
    QString rightItemText;    // its language pair, or its word count when it has no source language
    QString right2ItemText;   // its word count
    QString maxRightItemText; // the widest rightItemText of the list: the columns of all rows line up
    QString maxRight2ItemText;
    int srcLangId = 0; // 0 or less: none
    int dstLangId = 0;
    bool selected = false;
};

// A check box that paints its own texts: a name at the left, cut with "..." when it does not fit (the whole
// name then shows as the tool tip), and up to two right-aligned columns in a second colour, each at least as
// wide as its reference text so that the columns of every row line up.
class MultiTextCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_PROPERTY(QString leftText READ leftText WRITE setLeftText)
    // Written through the property system, the right texts reserve no more than their own width.
    Q_PROPERTY(QString rightText READ rightText WRITE setRightTextOnly)
    Q_PROPERTY(QString rightText2 READ rightText2 WRITE setRightText2Only)
    Q_PROPERTY(QColor leftTextColor READ leftTextColor WRITE setLeftTextColor)
    Q_PROPERTY(QColor rightTextColor READ rightTextColor WRITE setRightTextColor)
public:
    static constexpr int kIndicatorX = 4;
    // Room kept between the name and the first right column.
    static constexpr int kLeftGap = 12;

    explicit MultiTextCheckBox(QWidget *parent = nullptr);

    void setLeftText(const QString &text);
    void setRightText(const QString &text, const QString &reference);
    void setRightText2(const QString &text, const QString &reference);
    void setLeftTextColor(const QColor &color);
    void setRightTextColor(const QColor &color);
    void setLeftFont(const QFont &font);
    void setRightFont(const QFont &font);
    void setShowRightText2(bool show);

    QString leftText() const { return m_leftText; }
    QString rightText() const { return m_rightText; }
    QString rightText2() const { return m_rightText2; }
    QString rightTextReference() const { return m_rightTextReference; }
    QString rightText2Reference() const { return m_rightText2Reference; }
    QColor leftTextColor() const { return m_leftTextColor; }
    QColor rightTextColor() const { return m_rightTextColor; }
    QFont leftFont() const { return m_leftFont; }
    QFont rightFont() const { return m_rightFont; }
    int spacing() const { return m_spacing; }
    bool showRightText2() const { return m_showRightText2; }

    // The longest start of the text that fits maxWidth pixels together with "...", followed by "..."; the
    // text itself when it fits; empty when not even "..." fits or maxWidth is 0 or less. Binary search over
    // the length of the start.
    static QString elideText(const QString &text, const QFontMetrics &metrics, int maxWidth);

    // Where the painting puts things (widget coordinates): the indicator, the name's area and the two right
    // columns (empty when a column takes no part).
    struct Areas
    {
        QRect indicator;
        QRect left;
        QRect right;
        QRect right2;
    };
    Areas areas() const;
    // How many times the widget painted itself (a change that alters nothing paints nothing).
    int paintCount() const { return m_paintCount; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setRightTextOnly(const QString &text) { setRightText(text, QString()); }
    void setRightText2Only(const QString &text) { setRightText2(text, QString()); }
    QSize indicatorSize() const;
    bool secondColumnTakesPart() const { return m_showRightText2 && !m_rightText2.isEmpty(); }
    void changed(bool geometry);

    QString m_leftText;
    QString m_rightText;
    QString m_rightText2;
    QString m_rightTextReference;
    QString m_rightText2Reference;
    QColor m_leftTextColor;
    QColor m_rightTextColor;
    QFont m_leftFont;
    QFont m_rightFont;
    int m_spacing = 10;
    bool m_showRightText2 = true;
    int m_paintCount = 0;
};

// The pop-up checklist of one kind of library (terms, hot words, source-text optimisation, sensitive
// words): a search box over one row per library with its name, its language pair (or word count) and, for
// hot words, its word count. Every change of the ticked set is reported at once. Two rules guard the set:
// the ticked libraries' words may not pass 500 together, and no two may share a language pair; a tick that
// breaks one is taken back right after it was reported, with a toast that says why.
class MeetingSettingItemChoise : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 364;
    static constexpr int kHeight = 344;
    static constexpr int kRowWidth = 318;
    static constexpr int kRowHeight = 30;
    static constexpr int kHotWordLimit = 500;

    MeetingSettingItemChoise(QWidget *parent, bool showWordCount);
    ~MeetingSettingItemChoise() override;

    // Turns the libraries into rows, in their order, and reloads the list with them.
    void setLibraryItem(const QVector<LibraryInfo> &libraries);
    // Replaces every row; rows that start ticked go through the rules as they are ticked.
    void reloadMeetingSettingItem(const QVector<MeetingSettingItemData> &data);

    void setAnchorRect(const QRect &rect) { m_anchorRect = rect; }
    QRect anchorRect() const { return m_anchorRect; }
    // Slides in under the anchor, the list at its top. The arguments are not used.
    void showRun(const QString &text = QString(), int value = 0);
    // Slides out; slot_hide follows.
    void hideRun();

    // The ticked rows' ids and names, in list order.
    QStringList checkedItemIds() const;
    QStringList checkedItemNames() const;

    bool showWordCount() const { return m_showWordCount; }
    int hotWordLimit() const { return m_hotWordLimit; }
    // The rows in list order, and the row of an id (null when none).
    QList<MultiTextCheckBox *> rows() const;
    MultiTextCheckBox *row(const QString &itemId) const;
    ToastInfoDialog3 *toast() const { return m_toast; }

    // A row as setLibraryItem builds it from a library, before the list-wide widest texts are known.
    static MeetingSettingItemData rowData(const LibraryInfo &library);
    // A language's name in the language column: its Chinese name in the Chinese interface, otherwise its
    // speech code (short, so that pairs fit); empty for a language the service's list lacks.
    static QString langColumnName(int languageId);

signals:
    // The ticked set changed: ids and names, in list order.
    void s_itemSelected(QStringList itemIds, QStringList itemNames);
    void s_hide();

public slots:
    // Unticks the row of that library (its chip was removed).
    void slot_deleteItem(QString itemId);
    void slot_hide();
    void onSearchTextChanged(const QString &text);
    void onCheckBoxStateChanged(int state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Item
    {
        QString itemId;
        MultiTextCheckBox *row = nullptr;
    };

    void addOrUpdateRow(const MeetingSettingItemData &data);
    void updateListLayout();
    int tickedWordCount() const;
    bool sharesLanguagePair(const MultiTextCheckBox *row) const;
    void refuse(QAbstractButton *row, int widthZh, const QString &text);
    QVBoxLayout *listLayout() const;

    Ui::MeetingSettingItemChoise *ui;
    QRect m_anchorRect;
    QMap<QString, Item> m_items;
    ToastInfoDialog3 *m_toast = nullptr;
    int m_hotWordLimit = kHotWordLimit;
    bool m_showWordCount;
};
