#pragma once

#include "transsentenceitem.h"
#include "transsentenceiteminfo.h"

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

class QScrollBar;

// The class's transcript in the main window: one row per sentence, newest at the bottom. It keeps an
// empty fill row while it has nothing to show, drops its oldest 70 rows whenever it reaches 140 (saying so
// first, so that whoever keeps row pointers can drop them), stripes its rows and draws a thin scroll bar
// of its own over its right edge. GUI thread only.
//
// Building a row (some thirty styled widgets) costs more than anything else a sentence does on the GUI
// thread, so rows that leave the list are kept out of sight as spares (up to kSpareRows) and dressed for
// the next sentences instead of building new ones; the rest are deleted a few at a time.
class TransSentenceList : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int kTrimAt = 140;
    static constexpr int kTrimCount = 70;
    // Rows taken out beyond the spares are deleted this many at a time, one batch per turn of the event loop.
    static constexpr int kRetireBatch = 10;
    // Rows kept for reuse: as many as a trim takes out, so that a long class builds no row after its first
    // 140.
    static constexpr int kSpareRows = kTrimCount;
    // Where a row out of the list waits, shown: beyond any scroll of the viewport's children.
    static constexpr int kOutOfSight = -1000000;

    explicit TransSentenceList(QWidget *parent = nullptr);

    void addFillItem();
    TransSentenceItem *addNewItem(const _TransSentenceItemInfo &info);
    void updateItem(TransSentenceItem *&item, const _TransSentenceItemInfo &info);
    // Nulls the caller's pointer when the row is deleted.
    void deleteItem(TransSentenceItem *&item);
    void trimOldItemsIfNeeded();
    void clearAll();

    void clearLangCh2();
    void showLangCh2(bool show);
    void showSpeaker(bool show);
    void setTextSize(int px);

    bool isLangCh2Shown() const { return m_showLangCh2; }
    bool isSpeakerShown() const { return m_showSpeaker; }
    int textSize() const { return m_textSize; }
    TransSentenceItem *fillSentenceItem() const { return m_fillSentenceItem; }
    TransSentenceItem *rowAt(int index) const;
    // Rows taken out of the list and announced that a later turn of the event loop still deletes.
    int retiredRowCount() const { return m_retiredRows.size(); }
    // Rows taken out of the list and announced, kept out of sight for the next sentences.
    int spareRowCount() const { return m_spareRows.size(); }
    QScrollBar *overlayScrollBar() const { return m_overlayScrollBar; }

signals:
    // Sent before the listed rows are deleted: receivers drop every pointer to them.
    void s_sentenceItemsRemoved(QList<TransSentenceItem *> items);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateEditorGeometries() override;
    void verticalScrollbarValueChanged(int value) override;

private:
    TransSentenceItem *appendRow(const _TransSentenceItemInfo &info);
    void appendFillRow();
    void markUnplacedFrom(int row);
    TransSentenceItem *takeSpareRow(const _TransSentenceItemInfo &info, bool tinted);
    void removeRow(TransSentenceItem *row);
    void takeRowsOffView(const QList<TransSentenceItem *> &rows);
    void retireRows(const QList<TransSentenceItem *> &rows);
    void settleRetiredRows();
    void renumberRows();
    void refreshSizeHints();
    void refreshSizeHint(TransSentenceItem *row);
    void applyColumnSwitches();
    void placeOverlayScrollBar();
    void showNewest();
    void followNewest();

    QScrollBar *m_overlayScrollBar = nullptr;
    bool m_showLangCh2 = false;
    bool m_showSpeaker = false;
    int m_textSize = 16;
    TransSentenceItem *m_fillSentenceItem = nullptr;
    QList<QPointer<TransSentenceItem>> m_spareRows;
    QList<QPointer<TransSentenceItem>> m_retiredRows;
    QTimer m_retireTimer;
    bool m_placingRowsLater = false; // rows are placed by the layout that closes the current change
    bool m_closingLayout = false;    // that layout is under way
    bool m_followingNewest = false;  // the list scrolls to its newest row
    int m_unplacedFrom = 0;          // the first row that may not be where the view lays it out
};
