#pragma once

#include "sentencekey.h"
#include "transcriptrowsink.h"
#include "transsentenceitem.h"
#include "transsentenceiteminfo.h"

#include <QHash>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

class QScrollBar;

// The class's transcript in the main window: one row per sentence, newest at the bottom. It keeps an
// empty fill row while it has nothing to show, drops its oldest 70 rows whenever it reaches 140 (naming
// their sentences, so that the sentence model forgets them), stripes its rows and draws a thin scroll bar
// of its own over its right edge. It is the sentence model's row sink: rows are found by their sentence's
// key (speaking user, offset, duration). GUI thread only.
//
// Building a row (some thirty styled widgets) costs more than anything else a sentence does on the GUI
// thread, so rows that leave the list are kept out of sight as spares (up to kSpareRows) and dressed for
// the next sentences instead of building new ones; the rest are deleted a few at a time.
class TransSentenceList : public QListWidget, public TranscriptRowSink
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

    // TranscriptRowSink
    void addRow(const _TransSentenceItemInfo &info) override;
    void updateRow(const UserSentenceKey &key, const _TransSentenceItemInfo &info) override;
    void removeRow(const UserSentenceKey &key) override;
    bool rowInfo(const UserSentenceKey &key, _TransSentenceItemInfo &info) const override;
    QVector<UserSentenceKey> rowKeys() const override;
    // The row showing the sentence, or null.
    TransSentenceItem *rowFor(const UserSentenceKey &key) const;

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
    // The rows of these sentences left the list (deleted, trimmed or cleared).
    void s_sentenceItemsRemoved(QList<UserSentenceKey> keys);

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
    // Names the rows' sentences to the sentence model, then forgets their keys.
    void announceRemoved(const QList<TransSentenceItem *> &rows);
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
    QHash<UserSentenceKey, TransSentenceItem *> m_rowsByKey; // every row made for a sentence
    QList<QPointer<TransSentenceItem>> m_spareRows;
    QList<QPointer<TransSentenceItem>> m_retiredRows;
    QTimer m_retireTimer;
    bool m_placingRowsLater = false; // rows are placed by the layout that closes the current change
    bool m_closingLayout = false;    // that layout is under way
    bool m_followingNewest = false;  // the list scrolls to its newest row
    int m_unplacedFrom = 0;          // the first row that may not be where the view lays it out
};
