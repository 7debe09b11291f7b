// The transcript list: the fill row, add, update and delete, the trim at 140 announced before deleting,
// clearAll, the column switches and text size while hidden and on show, width changes and its scroll bar.
#include "dynamictextedit2.h"
#include "initresources.h"
#include "loadingwidget.h"
#include "transcriptfakes.h"
#include "transcriptrows.h"
#include "transsentencelist.h"

#include <algorithm>

#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The tests below rely on sampleRow's texts as they assert them: text1 is 第n句。, text2 is Sentence
// n. and text3 is 文n。.
_TransSentenceItemInfo sentence(int n, int stat = TransSentenceItemStatusRecognized)
{
    return sampleRow(n, stat);
}

// A row's key is the sentence's offset, duration and key string. rowsByKey shows two sentences at
// the same offset that differ only in the key string.
UserSentenceKey keyOf(const _TransSentenceItemInfo &info)
{
    return {info.offset, info.duration, info.key};
}

// Every row sits exactly where the view lays its entry out; the first row that does not, or none.
QString misplacedRow(TransSentenceList &list)
{
    // Checks each entry in order. A row must match its entry's visual rectangle exactly and be
    // visible. The description of the first mismatch is returned, and an empty string means every
    // row is in place.
    for (int i = 0; i < list.count(); ++i) {
        const QRect place = list.visualItemRect(list.item(i));
        const QRect at = list.rowAt(i)->geometry();
        if (at != place || !list.rowAt(i)->isVisible())
            return QString("row %1 at %2,%3 %4x%5, laid out at %6,%7 %8x%9")
                .arg(i).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
    }
    return QString();
}

// Returns the style sheet of the cell with the given object name, for example the stripe colour of
// a text cell.
QString cellStyle(TransSentenceItem *row, const char *name)
{
    return row->findChild<QWidget *>(QString::fromLatin1(name))->styleSheet();
}
} // namespace
// Paired with the qRegisterMetaType call in initTestCase, so the row-list type can travel in
// variants and signal spies.
Q_DECLARE_METATYPE(QList<TransSentenceItem *>)

// Reads every announced row while it still exists, as the sentence store does.
class RemovalReader : public QObject
{
    Q_OBJECT
public:
    // Holds a const list so the slot can only look rows up, never change them.
    explicit RemovalReader(const TransSentenceList *list)
        : m_list(list)
    {
    }
    // One entry per announcement: the row found for each key, in the order of the keys.
    QList<QList<TransSentenceItem *>> batches;
    // text2 of each announced row, or an empty string when the key no longer had a row.
    QStringList texts;
public slots:
    // The rows of the named sentences, as the list still shows them when it names them.
    void onRemoved(QList<UserSentenceKey> keys)
    {
        QList<TransSentenceItem *> rows;
        for (const UserSentenceKey &key : keys) {
            TransSentenceItem *row = m_list->rowFor(key);
            rows << row;
            texts << (row ? row->getItemInfo().text2 : QString());
        }
        batches.append(rows);
    }

private:
    const TransSentenceList *m_list;
};

class TstTransSentenceList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        qRegisterMetaType<QList<TransSentenceItem *>>();
    }

    void newListIsOneFillRow()
    {
        TransSentenceList list;
        // A new list holds exactly one fill row at index 0, 80 px high.
        QCOMPARE(list.count(), 1);
        TransSentenceItem *fill = list.fillSentenceItem();
        QVERIFY(fill);
        QCOMPARE(list.rowAt(0), fill);
        QCOMPARE(fill->sentenceStat(), int(TransSentenceItemStatusFill));
        QCOMPARE(list.item(0)->sizeHint().height(), 80);
        // Both built-in bars are off. The overlay bar starts hidden.
        QCOMPARE(list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(list.overlayScrollBar()->isHidden());
    }

    void firstAddReusesTheFillRowSecondAppends()
    {
        TransSentenceList list;
        QSignalSpy removed(&list, &TransSentenceList::s_sentenceItemsRemoved);
        TransSentenceItem *fill = list.fillSentenceItem();
        // The first sentence takes the fill row: same pointer, count still 1, and no fill row
        // afterwards.
        TransSentenceItem *first = list.addNewItem(sentence(1));
        QCOMPARE(first, fill);
        QCOMPARE(list.count(), 1);
        QVERIFY(!list.fillSentenceItem());
        QCOMPARE(first->getItemInfo().text2, QString("Sentence 1."));
        QCOMPARE(first->column(2)->toPlainText(), QString("Sentence 1."));

        // Later sentences append new rows at the end and number them from there.
        TransSentenceItem *second = list.addNewItem(sentence(2));
        QVERIFY(second != first);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.rowAt(1), second);
        QCOMPARE(second->rowIndex(), 1);
        // Taking the fill row announces nothing, because it held no sentence.
        QCOMPARE(removed.count(), 0);
    }

    void updateItem()
    {
        TransSentenceList list;
        TransSentenceItem *row = list.addNewItem(sentence(1, TransSentenceItemStatusAccurateTransing));
        _TransSentenceItemInfo info = sentence(1, TransSentenceItemStatusMTTextCompleted);
        info.text2 = QString("A much longer refined translation. ").repeated(20);
        // The list item's hint follows the row's new hint after the text grows.
        list.updateItem(row, info);
        QCOMPARE(row->sentenceStat(), 3);
        QCOMPARE(row->column(2)->toPlainText(), info.text2);
        QCOMPARE(list.item(0)->sizeHint(), row->sizeHint());
        QVERIFY(list.item(0)->sizeHint().height() > 40);

        // A null row passed to updateItem changes nothing.
        TransSentenceItem *none = nullptr;
        list.updateItem(none, info); // nothing happens
        QCOMPARE(list.count(), 1);
    }

    void deleteTheOnlyRow_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("fill row not yet taken over") << false;
        QTest::newRow("sentence row") << true;
    }
    void deleteTheOnlyRow()
    {
        QFETCH(bool, taken);
        TransSentenceList list;
        QSignalSpy removed(&list, &TransSentenceList::s_sentenceItemsRemoved);
        // Either deletes the untouched fill row or a row that already holds a sentence.
        TransSentenceItem *row = taken ? list.addNewItem(sentence(1)) : list.fillSentenceItem();
        TransSentenceItem *original = row;
        LogCatcher log;
        // deleteItem takes the pointer by reference. Per the branches below, it nulls the caller's
        // pointer when a sentence row goes, and keeps it when the fill row is only reset.
        list.deleteItem(row);
        // Either way the list ends with one fresh 80 px fill row.
        QCOMPARE(list.count(), 1);
        TransSentenceItem *fill = list.fillSentenceItem();
        QVERIFY(fill);
        QCOMPARE(fill->sentenceStat(), int(TransSentenceItemStatusFill));
        QCOMPARE(list.item(0)->sizeHint().height(), 80);
        if (taken) {
            QVERIFY(!row);
            QCOMPARE(removed.count(), 1);
            // The deleted sentence's key is announced alone, and the list can no longer find a row
            // for it.
            QCOMPARE(removed.at(0).at(0).value<QList<UserSentenceKey>>(), QList<UserSentenceKey>{keyOf(sentence(1))});
            QVERIFY(!list.rowFor(keyOf(sentence(1))));
            QCOMPARE(log.matching("deleteItem completed. Remaining items:").size(), 1);
        } else {
            // The fill row is reset in place, the same object, and nothing is announced.
            QCOMPARE(row, original);
            QCOMPARE(fill, original);
            QCOMPARE(removed.count(), 0);
            QCOMPARE(log.matching("deleteItem: fill item retained and reset.").size(), 1);
        }

        TransSentenceItem *none = nullptr;
        // A null pointer only logs.
        list.deleteItem(none);
        QCOMPARE(log.matching("deleteItem: sentenceItem is nullptr").size(), 1);
    }

    void deleteRenumbersTheStripes()
    {
        TransSentenceList list;
        TransSentenceItem *rows[4];
        for (int i = 0; i < 4; ++i)
            rows[i] = list.addNewItem(sentence(i));
        // Deleting index 1 of four moves the later rows up. rows[2] becomes index 1 and takes the
        // white stripe.
        list.deleteItem(rows[1]);
        QVERIFY(!rows[1]);
        QCOMPARE(list.count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list.rowAt(i)->rowIndex(), i);
            QCOMPARE(cellStyle(list.rowAt(i), "widget_3"),
                     QString(i % 2 == 0 ? "background-color: #F6F8FF;" : "background-color: #FFFFFF;"));
        }
        QCOMPARE(list.rowAt(1), rows[2]);
    }

    void trimAt140AnnouncesTheOldest70()
    {
        TransSentenceList list;
        RemovalReader reader(&list);
        connect(&list, &TransSentenceList::s_sentenceItemsRemoved, &reader, &RemovalReader::onRemoved);
        QList<TransSentenceItem *> rows;
        // 139 sentences stay below the trim, so nothing is announced yet.
        for (int i = 0; i < 139; ++i)
            rows << list.addNewItem(sentence(i));
        QCOMPARE(list.count(), 139);
        QVERIFY(reader.batches.isEmpty());

        LogCatcher log;
        // The 140th sentence triggers the trim. The oldest 70 rows are announced in one batch, in
        // list order.
        rows << list.addNewItem(sentence(139));
        QCOMPARE(reader.batches.size(), 1);
        QCOMPARE(reader.batches.at(0), rows.mid(0, 70));
        // The receiver could still read every announced row.
        QCOMPARE(reader.texts.size(), 70);
        QCOMPARE(reader.texts.first(), QString("Sentence 0."));
        QCOMPARE(reader.texts.last(), QString("Sentence 69."));
        QCOMPARE(log.matching("Trimming old items. Current count:").size(), 1);
        QCOMPARE(log.matching("Trim completed. Remaining items:").size(), 1);

        // The survivors are the rows of sentences 70 to 139, renumbered 0 to 69, each tied to its
        // own list item and restriped.
        QCOMPARE(list.count(), 70);
        for (int i = 0; i < 70; ++i) {
            TransSentenceItem *row = list.rowAt(i);
            QCOMPARE(row, rows.at(70 + i));
            QCOMPARE(row->rowIndex(), i);
            QCOMPARE(row->listItem(), list.item(i));
            QCOMPARE(cellStyle(row, "widget_2"),
                     QString(i % 2 == 0 ? "background-color: #F6F8FF;" : "background-color: #FFFFFF;"));
        }
        QVERIFY(!list.fillSentenceItem());

        // The announced rows are out of the list and out of sight at once; the list keeps them as spares, and
        // Qt's own deletion of widgets taken off a view does not reach them.
        const QList<TransSentenceItem *> trimmed = rows.mid(0, 70);
        for (TransSentenceItem *row : trimmed) {
            QVERIFY(!row->listItem());
            QVERIFY(!list.viewport()->rect().intersects(row->geometry()));
        }
        QCOMPARE(list.spareRowCount(), 70);
        QCOMPARE(list.retiredRowCount(), 0);
        QList<QPointer<TransSentenceItem>> kept(trimmed.begin(), trimmed.end());
        // Flushing deferred deletions and events leaves every trimmed row alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // They wait shown, so that taking one again costs no show of its widgets.
        for (const QPointer<TransSentenceItem> &row : kept) {
            QVERIFY(!row.isNull());
            QVERIFY(!row->isHidden());
            QVERIFY(!list.viewport()->rect().intersects(row->geometry()));
        }

        // The next sentences take them over instead of building rows, and the next trim comes again at 140.
        for (int i = 140; i < 209; ++i) {
            TransSentenceItem *row = list.addNewItem(sentence(i));
            QVERIFY(trimmed.contains(row));
            QCOMPARE(row->getItemInfo().text2, QString("Sentence %1.").arg(i));
            QCOMPARE(row->column(2)->toPlainText(), QString("Sentence %1.").arg(i));
            QCOMPARE(row->listItem(), list.item(list.count() - 1));
            QCOMPARE(row->rowIndex(), list.count() - 1);
            QCOMPARE(cellStyle(row, "widget_4"), QString(row->rowIndex() % 2 == 0 ? "background-color: #F6F8FF;"
                                                                                     : "background-color: #FFFFFF;"));
        }
        QCOMPARE(list.spareRowCount(), 1);
        QCOMPARE(list.count(), 139);
        QCOMPARE(reader.batches.size(), 1);
        // The 140th row triggers the second trim, leaving 70 rows that start at sentence 140.
        list.addNewItem(sentence(209));
        QCOMPARE(reader.batches.size(), 2);
        QCOMPARE(list.count(), 70);
        QCOMPARE(list.rowAt(0)->getItemInfo().text2, QString("Sentence 140."));
        // The second trim announced the rows that were in the list then, reused ones among them.
        QCOMPARE(reader.batches.at(1), rows.mid(70, 70));
    }

    // Rows beyond the spares are deleted, a batch per turn of the event loop rather than all in one.
    void rowsBeyondTheSparesAreDeletedBatchByBatch()
    {
        TransSentenceList list;
        QList<QPointer<TransSentenceItem>> rows;
        for (int i = 0; i < 139; ++i)
            rows << list.addNewItem(sentence(i));
        // Of 139 rows, kSpareRows are kept, one of them as the new fill row. The remaining 139 -
        // kSpareRows wait for deletion.
        list.clearAll();
        // 70 spares (one is the new fill row) and 69 to delete.
        QCOMPARE(list.retiredRowCount(), 139 - TransSentenceList::kSpareRows);
        QCOMPARE(list.spareRowCount(), TransSentenceList::kSpareRows - 1);
        QCOMPARE(list.count(), 1);
        QVERIFY(rows.contains(list.fillSentenceItem()));
        // Flushing deferred deletions removes none of them, so the list does not hand them all to
        // deleteLater at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto deletedRows = [&rows] {
            return int(std::count_if(rows.begin(), rows.end(), [](const QPointer<TransSentenceItem> &row) {
                return row.isNull();
            }));
        };
        QCOMPARE(deletedRows(), 0);
        // Waits for the list to finish its batches. After that, exactly the retired rows are gone.
        QTRY_COMPARE(list.retiredRowCount(), 0);
        QCOMPARE(deletedRows(), 139 - TransSentenceList::kSpareRows);
        // Every surviving spare except the fill row sits outside the viewport.
        for (const QPointer<TransSentenceItem> &row : rows) {
            if (row && row != list.fillSentenceItem())
                QVERIFY(!list.viewport()->rect().intersects(row->geometry()));
        }
    }

    // A deleted row is kept as a spare too, and the next sentence takes it.
    void deletedRowIsTakenAgain()
    {
        TransSentenceList list;
        QSignalSpy removed(&list, &TransSentenceList::s_sentenceItemsRemoved);
        list.addNewItem(sentence(0));
        TransSentenceItem *second = list.addNewItem(sentence(1));
        TransSentenceItem *deleted = second;
        // The pointer is nulled, the key is announced and the row becomes the only spare.
        list.deleteItem(second);
        QVERIFY(!second);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(list.spareRowCount(), 1);
        // The next sentence takes that spare, with its new text and a refining status that shows
        // the spinner again.
        TransSentenceItem *next = list.addNewItem(sentence(2, TransSentenceItemStatusAccurateTransing));
        QCOMPARE(next, deleted);
        QCOMPARE(list.spareRowCount(), 0);
        QCOMPARE(list.rowAt(1), next);
        QCOMPARE(next->getItemInfo().text1, QString("第2句。"));
        QVERIFY(!next->loadingWidget()->isHidden());
    }

    // Rows are placed only from the first one that moved; whatever the change, every row ends up where the
    // view lays its entry out.
    void rowsStayInPlace()
    {
        TransSentenceList list;
        list.resize(900, 600);
        list.showSpeaker(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QString longText = QString("A sentence long enough to wrap over several lines. ").repeated(5);
        QList<TransSentenceItem *> rows;
        // Each check first processes pending events, then requires every row to be in place. It
        // names the step that failed.
        const auto check = [&](const char *step) {
            QCoreApplication::processEvents();
            const QString misplaced = misplacedRow(list);
            QVERIFY2(misplaced.isEmpty(), qPrintable(QString("%1: %2").arg(step, misplaced)));
        };
        // During the additions, rows are checked without processing events, so each one must
        // already be placed when addNewItem returns.
        for (int i = 0; i < 30; ++i) {
            rows << list.addNewItem(sentence(i));
            QCOMPARE(misplacedRow(list), QString());
        }
        check("added");
        // A middle row grows and then shrinks, so only the rows after it should move.
        _TransSentenceItemInfo taller = sentence(10, TransSentenceItemStatusMTTextCompleted);
        taller.text2 = longText;
        list.updateItem(rows[10], taller);
        check("a middle row grew");
        list.updateItem(rows[10], sentence(10, TransSentenceItemStatusMTTextCompleted));
        check("and shrank");
        list.deleteItem(rows[5]);
        check("a middle row deleted");
        // Scrolled to the top, the following addition must still place the new row correctly.
        list.verticalScrollBar()->setValue(0);
        list.addNewItem(sentence(30));
        check("added while scrolled up");
        list.resize(600, 500);
        check("narrower");
        list.setTextSize(24);
        check("larger text");
        list.showSpeaker(false);
        check("speaker hidden");
        // Fills to one below the trim, using refining rows whose spinners run. The next addition
        // then trims to kTrimCount.
        for (int i = 31; list.count() < TransSentenceList::kTrimAt - 1; ++i)
            list.addNewItem(sentence(i, TransSentenceItemStatusAccurateTransing));
        check("filled");
        list.addNewItem(sentence(200));
        QCOMPARE(list.count(), TransSentenceList::kTrimCount);
        check("trimmed");
        // These additions take the spares left by the trim.
        for (int i = 201; i < 240; ++i)
            list.addNewItem(sentence(i));
        check("spares taken");
        list.clearAll();
        check("cleared");
        list.addNewItem(sentence(300));
        list.addNewItem(sentence(301));
        check("after the clear");
    }

    void listGoingAwayTakesItsRetiredRows()
    {
        QList<QPointer<TransSentenceItem>> rows;
        {
            TransSentenceList list;
            for (int i = 0; i < 139; ++i)
                rows << list.addNewItem(sentence(i));
            // Leaves both spares and rows waiting for deletion at the moment the list is
            // destroyed.
            list.clearAll();
            // Spares and rows still to delete.
            QCOMPARE(list.spareRowCount(), TransSentenceList::kSpareRows - 1);
            QCOMPARE(list.retiredRowCount(), 139 - TransSentenceList::kSpareRows);
            QVERIFY(std::none_of(rows.begin(), rows.end(), [](const auto &row) { return row.isNull(); }));
        }
        // Once the list is gone, every row is deleted, including spares and rows still queued.
        QVERIFY(std::all_of(rows.begin(), rows.end(), [](const auto &row) { return row.isNull(); }));
    }

    // As the sentence model's row sink the list finds rows by their sentence's key: the same key reaches the
    // same row until the row leaves, whoever else speaks at the same offset.
    void rowsByKey()
    {
        TransSentenceList list;
        // The list is driven only through the row-sink interface here.
        TranscriptRowSink &sink = list;
        QSignalSpy removed(&list, &TransSentenceList::s_sentenceItemsRemoved);
        _TransSentenceItemInfo mine = sentence(1);
        _TransSentenceItemInfo theirs = sentence(1);
        // Same offset and duration as mine. Only the key string differs.
        theirs.key = "u2";
        theirs.text2 = "Their sentence.";
        sink.addRow(mine);
        sink.addRow(theirs);
        sink.addRow(sentence(2));
        QCOMPARE(list.count(), 3);
        // rowKeys reports the keys in list order.
        QCOMPARE(sink.rowKeys(), (QVector<UserSentenceKey>{keyOf(mine), keyOf(theirs), keyOf(sentence(2))}));
        QCOMPARE(list.rowFor(keyOf(mine)), list.rowAt(0));
        QCOMPARE(list.rowFor(keyOf(theirs)), list.rowAt(1));

        _TransSentenceItemInfo read;
        // rowInfo returns true and fills the record when the key has a row.
        QVERIFY(sink.rowInfo(keyOf(theirs), read));
        QCOMPARE(read.text2, QString("Their sentence."));
        read.sentenceStat = TransSentenceItemStatusMTTextCompleted;
        // Updating by key changes only the matching row, even though both rows share an offset.
        sink.updateRow(keyOf(theirs), read);
        QCOMPARE(list.rowAt(1)->sentenceStat(), int(TransSentenceItemStatusMTTextCompleted));
        QCOMPARE(list.rowAt(0)->sentenceStat(), int(TransSentenceItemStatusRecognized));

        // Removing by key announces that key alone.
        sink.removeRow(keyOf(mine));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).value<QList<UserSentenceKey>>(), QList<UserSentenceKey>{keyOf(mine)});
        QVERIFY(!sink.rowInfo(keyOf(mine), read));
        QCOMPARE(sink.rowKeys(), (QVector<UserSentenceKey>{keyOf(theirs), keyOf(sentence(2))}));
        // A key the list does not show: nothing happens, and nothing is announced.
        LogCatcher log;
        // An unknown key only logs for removeRow and is ignored by updateRow. Nothing is
        // announced.
        sink.removeRow(keyOf(mine));
        sink.updateRow(keyOf(sentence(7)), sentence(7));
        QCOMPARE(list.count(), 2);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(log.matching("removeRow: no row for userId:").size(), 1);
    }

    void clearAllLeavesOneFillRow()
    {
        TransSentenceList list;
        QSignalSpy removed(&list, &TransSentenceList::s_sentenceItemsRemoved);
        QList<TransSentenceItem *> rows;
        for (int i = 0; i < 5; ++i)
            rows << list.addNewItem(sentence(i));
        list.clearAll();
        // clearAll sends a single announcement with all five keys.
        QCOMPARE(removed.count(), 1);
        QList<UserSentenceKey> announced = removed.at(0).at(0).value<QList<UserSentenceKey>>();
        // Sorted by offset so the check does not depend on announcement order. The expected list
        // is built in sentence order, which assumes sampleRow offsets rise with n.
        std::sort(announced.begin(), announced.end(),
                  [](const UserSentenceKey &a, const UserSentenceKey &b) { return a.offset < b.offset; });
        QList<UserSentenceKey> expected;
        for (int i = 0; i < 5; ++i)
            expected << keyOf(sentence(i));
        QCOMPARE(announced, expected);
        for (const UserSentenceKey &key : expected)
            QVERIFY(!list.rowFor(key));
        QCOMPARE(list.count(), 1);
        QVERIFY(list.fillSentenceItem());
        QCOMPARE(list.rowAt(0), list.fillSentenceItem());
        QCOMPARE(list.item(0)->sizeHint().height(), 80);
        // A new sentence takes the fill row over again.
        TransSentenceItem *fill = list.fillSentenceItem();
        // After a clear, the next sentence takes the fill row over again.
        QCOMPARE(list.addNewItem(sentence(9)), fill);
        QCOMPARE(list.count(), 1);
    }

    void textSizeAndClearLangCh2WhileHidden()
    {
        TransSentenceList list;
        list.resize(1000, 600);
        TransSentenceItem *before = list.addNewItem(sentence(1));
        QVERIFY(!list.isVisible());
        // While the list is hidden, neither call reaches existing rows. The first row keeps 16 px
        // and its third text. Rows added afterwards do get the new size, 24.
        list.setTextSize(24);
        list.clearLangCh2();
        QCOMPARE(before->column(1)->textSize(), 16);
        QCOMPARE(before->getItemInfo().text3, QString("文1。"));
        TransSentenceItem *after = list.addNewItem(sentence(2));
        QCOMPARE(after->column(1)->textSize(), 24);

        // While shown both reach every row.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Once shown, both calls reach every row at once.
        list.setTextSize(20);
        QCOMPARE(before->column(1)->textSize(), 20);
        QCOMPARE(after->column(2)->textSize(), 20);
        list.clearLangCh2();
        QVERIFY(before->getItemInfo().text3.isEmpty());
        QVERIFY(after->column(3)->toPlainText().isEmpty());
    }

    void switchesWhileHiddenTakeEffectOnShow()
    {
        TransSentenceList list;
        list.resize(1000, 600);
        TransSentenceItem *row = list.addNewItem(sentence(1));
        QWidget *third = row->findChild<QWidget *>("widget_5");
        QWidget *speaker = row->findChild<QWidget *>("widget_6");
        // A list row starts with the third column and speaker cell hidden.
        QVERIFY(third->isHidden());
        QVERIFY(speaker->isHidden());
        // While the list is hidden, the switches only record their state. The cells stay hidden
        // until the list is shown.
        list.showLangCh2(true);
        list.showSpeaker(true);
        QVERIFY(third->isHidden());
        QVERIFY(speaker->isHidden());
        QVERIFY(list.isLangCh2Shown() && list.isSpeakerShown());

        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(third->isVisible());
        QVERIFY(speaker->isVisible());
        // The hints follow the switches: three narrower columns.
        const int w = list.viewport()->width();
        // With both cells on, each edit's width is a third of what remains, less 18. For a 1000 px
        // viewport that is (1000-90-51)/3 = 286, minus 18 gives 268.
        QCOMPARE(row->column(1)->maximumWidth(), (w - 90 - 51) / 3 - 18);

        // Switching with the list shown takes effect at once and recomputes the widths: two
        // columns, then two columns without the 90 px speaker cell.
        list.showLangCh2(false);
        QVERIFY(!third->isVisible());
        QCOMPARE(row->column(1)->maximumWidth(), (w - 90 - 50) / 2 - 18);
        list.showSpeaker(false);
        QVERIFY(!speaker->isVisible());
        QCOMPARE(row->column(1)->maximumWidth(), (w - 50) / 2 - 18);
    }

    void widthChangesResizeEveryRow()
    {
        TransSentenceList list;
        list.resize(1200, 500);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        _TransSentenceItemInfo info = sentence(1);
        info.text2 = QString("A sentence long enough to wrap when the window narrows. ").repeated(4);
        TransSentenceItem *row = list.addNewItem(info);
        const int wideHeight = list.item(0)->sizeHint().height();
        // The item's hint width always equals the viewport width.
        QCOMPARE(list.item(0)->sizeHint().width(), list.viewport()->width());

        list.resize(500, 500);
        // Lets the resize reach the rows. The narrower width wraps the text onto more lines, so
        // the row grows, and the item hint follows the row's.
        QCoreApplication::processEvents();
        QCOMPARE(list.item(0)->sizeHint().width(), list.viewport()->width());
        QVERIFY(list.item(0)->sizeHint().height() > wideHeight);
        QCOMPARE(list.item(0)->sizeHint(), row->sizeHint());
    }

    void overlayScrollBarSitsOverTheRightEdge()
    {
        TransSentenceList list;
        list.resize(600, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.overlayScrollBar()->isHidden());
        for (int i = 0; i < 20; ++i)
            list.addNewItem(sentence(i));
        // The overlay bar appears once the rows overflow, possibly after the event loop runs.
        QTRY_VERIFY(list.overlayScrollBar()->isVisible());
        const QRect vp = list.viewport()->geometry();
        // 4 px wide against the viewport's right edge, inset 2 px at top and bottom. For a
        // viewport at 0,0 sized 600x300 that is 596,2 and 4x296.
        QCOMPARE(list.overlayScrollBar()->geometry(), QRect(vp.x() + vp.width() - 4, vp.y() + 2, 4, vp.height() - 4));
        QScrollBar *builtIn = list.verticalScrollBar();
        QCOMPARE(list.overlayScrollBar()->maximum(), builtIn->maximum());
        // The newest row is in view, and the two bars move together.
        QCOMPARE(builtIn->value(), builtIn->maximum());
        // The bars follow each other in both directions.
        list.overlayScrollBar()->setValue(0);
        QCOMPARE(builtIn->value(), 0);
        builtIn->setValue(builtIn->maximum() / 2);
        QCOMPARE(list.overlayScrollBar()->value(), builtIn->maximum() / 2);

        // Once the rows fit again after a clear, the overlay bar hides, possibly later in the
        // event loop.
        list.clearAll();
        QTRY_VERIFY(list.overlayScrollBar()->isHidden());
    }
};

// Generates main() for the test object. The moc include below covers the Q_OBJECT classes in this
// file.
QTEST_MAIN(TstTransSentenceList)
#include "tst_transsentencelist.moc"
