#pragma once

#include "transsentenceiteminfo.h"

#include <QFont>
#include <QSize>
#include <QWidget>

class DynamicTextEdit2;
class LoadingWidget;
class QLabel;
class QListWidgetItem;

namespace Ui {
class TransSentenceItem;
}

// One row of the transcript list: a status icon (quick translation, refined, or waiting for the
// refinement with a small spinner), the speaker and up to three text columns. It shows one record,
// computes its height from its texts at the list's width, and is striped by its position.
class TransSentenceItem : public QWidget
{
    Q_OBJECT
public:
    explicit TransSentenceItem(QWidget *parent = nullptr);
    ~TransSentenceItem() override;

    void setItemInfo(const _TransSentenceItemInfo &info);
    // Readies a row the list took out earlier to show `next` as a newly built row would: puts back what a
    // new row has and `next` does not overwrite (a column font where `next` names no language, the
    // columns' sizes for a fill row, the spinner's first picture). The list then dresses it as a new row.
    void prepareForReuse(const _TransSentenceItemInfo &next);
    _TransSentenceItemInfo getItemInfo() const { return m_itemInfo; }
    int sentenceStat() const { return m_itemInfo.sentenceStat; }

    void changeTextSize(int px);
    void applySpeakerFont(int langId);
    void setRowIndex(int index);
    int rowIndex() const { return m_rowIndex; }
    // Whether the cells show the tinted stripe (rows 0, 2, 4 ...); false before the first setRowIndex.
    bool isTinted() const { return m_appliedStripe == 1; }

    void showLangCh2(bool show);
    void showSpeaker(bool show);
    void clearLangCh2();

    QSize sizeHint() const override;

    void setListItem(QListWidgetItem *item) { m_listItem = item; }
    QListWidgetItem *listItem() const { return m_listItem; }

    // The style sheet that shows a status's icon; empty for the fill row.
    static QString statusStyleSheet(int sentenceStat);
    // Whether a status waits for its refinement and shows the spinner.
    static bool statusShowsSpinner(int sentenceStat) { return sentenceStat == TransSentenceItemStatusAccurateTransing; }

    // For tests and the list's own checks.
    DynamicTextEdit2 *column(int index) const; // 1 to 3
    QLabel *statusLabel() const;
    QLabel *speakerLabel() const;
    LoadingWidget *loadingWidget() const { return m_loadingWidget; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyStatus(int sentenceStat);
    void placeLoadingWidget();
    void updateSpeakerText();
    void updateSpeakerTextNowAndAfterLayout();
    void setColumnLangFont(DynamicTextEdit2 *column, int langId);

    Ui::TransSentenceItem *ui;
    _TransSentenceItemInfo m_itemInfo;
    QListWidgetItem *m_listItem = nullptr;
    mutable QSize m_hintSize = QSize(700, 80);
    LoadingWidget *m_loadingWidget = nullptr;
    int m_rowIndex = -1;
    int m_appliedStripe = -1; // the cells' stripe as last applied: -1 none yet, 0 white, 1 tinted
    bool m_showLangCh2 = false;
    bool m_showSpeaker = false;
    int m_fontSize = 16;
    QString m_speakerName;
    QFont m_columnFonts[3]; // the text columns' fonts as built, before any language's
};
