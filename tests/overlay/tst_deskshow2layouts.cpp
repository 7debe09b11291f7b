/*
 * Tests of the four subtitle layouts, which take DeskShow2Item panes through setItems and put each
 * one into a numbered slot ("widgetTarN") that otherwise shows a placeholder ("textEditTarN").
 * buildWindow puts one layout into a RecordingWindow along with twelve hidden panes; the tests
 * then hand a prefix of those panes to setItems and check where each lands, which slots and
 * placeholders show, that text refresh waits for the event loop, that mouse input falls through to
 * the window, and that columns share the width evenly. The screenshot test types sentences out
 * against a FakeTime clock and saves an image per layout. The window owns the layout and the
 * panes, and cleanup deletes it after every test.
 */
#include "../common/logcatcher.h"
#include "deskshow2horizontallayout.h"
#include "deskshow2item.h"
#include "deskshow2leftrightlayout.h"
#include "deskshow2leftrightsharelayout.h"
#include "deskshow2verticallayout.h"
#include "dynamictextedit.h"
#include "dynamictextedit3.h"
#include "languageitemdata.h"
#include "mywidget.h"
#include "textedittestkit.h"

#include <QBoxLayout>
#include <QDir>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Order matters: screenshots turns a Kind into a Desk2ShowLayoutType by adding one, so reordering
// these values changes the layout type the panes are given there.
enum Kind { Horizontal, Vertical, LeftRight, Share };

// The returned names appear in data row names and in the screenshot file names.
const char *kindName(Kind kind)
{
    switch (kind) {
    case Horizontal:
        return "horizontal";
    case Vertical:
        return "vertical";
    case LeftRight:
        return "leftright";
    case Share:
        return "leftrightshare";
    }
    return "";
}

// The layout is created as a child of parent, which then owns and deletes it.
DeskShow2LayoutBase *makeLayout(Kind kind, QWidget *parent)
{
    switch (kind) {
    case Horizontal:
        return new DeskShow2HorizontalLayout(parent);
    case Vertical:
        return new DeskShow2VerticalLayout(parent);
    case LeftRight:
        return new DeskShow2LeftRightLayout(parent);
    case Share:
        return new DeskShow2LeftRightShareLayout(parent);
    }
    return nullptr;
}

// The panes' refresh lines caught so far, so a test can tell when the refresh ran and for which panes.
QStringList refreshLines(const LogCatcher &log)
{
    QStringList out;
    for (const QString &line : log.lines())
        if (line.startsWith("refreshTextEdit, langId:"))
            out << line;
    return out;
}

// A stand-in for a subtitle window: it records every press, move and release that reaches it.
class RecordingWindow : public QWidget
{
public:
    struct Event
    {
        QEvent::Type type;
        QPoint pos;
        Qt::MouseButtons buttons;
    };
    // Events are appended in the order they arrive, so the first and last entries are the press
    // and the release.
    QList<Event> events;

protected:
    void mousePressEvent(QMouseEvent *e) override { events.append({e->type(), e->pos(), e->buttons()}); }
    void mouseMoveEvent(QMouseEvent *e) override { events.append({e->type(), e->pos(), e->buttons()}); }
    void mouseReleaseEvent(QMouseEvent *e) override { events.append({e->type(), e->pos(), e->buttons()}); }
};

} // namespace

// Kind has to be a metatype to be used as a QFETCH column.
Q_DECLARE_METATYPE(Kind)

class TstDeskShow2Layouts : public QObject
{
    Q_OBJECT

private:
    // m_layout and m_panes point into m_window, which deletes them with itself, so they are only
    // valid until cleanup resets the window.
    std::unique_ptr<RecordingWindow> m_window;
    DeskShow2LayoutBase *m_layout = nullptr;
    QList<DeskShow2Item *> m_panes;

    // A window as the subtitle windows build it: twelve hidden panes of their own, and the layout widget
    // filling it. Pane i speaks language i + 1.
    void buildWindow(Kind kind, bool fullPanes = false)
    {
        m_window.reset(new RecordingWindow);
        m_window->resize(1280, 720);
        m_window->setObjectName("window");
        m_layout = makeLayout(kind, m_window.get());
        auto *box = new QVBoxLayout(m_window.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_layout);
        m_panes.clear();
        // Pane names grow by i % 3 * 6 repetitions of " and more": panes 0, 3, 6 and 9 get none,
        // panes 1, 4, 7 and 10 six, and panes 2, 5, 8 and 11 twelve, which gives
        // columnsFitTheScreen long headers to check.
        for (int i = 0; i < 12; ++i) {
            auto *pane = new DeskShow2Item(m_window.get(), fullPanes);
            pane->setObjectName(QString("pane%1").arg(i));
            // The panes start hidden so that only a layout's setItems can show them.
            pane->hide();
            OneLangSettingInfo info;
            info.langId = i + 1;
            info.langName = QString("lang %1").arg(i + 1) + QString(" and more").repeated(i % 3 * 6);
            info.isShowLangName = true;
            pane->setSetting(info, Desk2ShowLayoutHorizontal);
            m_panes.append(pane);
        }
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // findChild searches the whole subtree, so slots nested in widgetLeft or widgetRight are found
    // too; an index at or past slotCount gives null.
    QWidget *slotWidget(int i) const { return m_layout->findChild<QWidget *>(QString("widgetTar%1").arg(i)); }
    QWidget *placeholder(int i) const
    {
        return m_layout->findChild<QWidget *>(QString("textEditTar%1").arg(i));
    }
    static DynamicTextEdit3 *textOf(DeskShow2Item *pane) { return pane->findChild<DynamicTextEdit3 *>("textEdit_3"); }

    static QString screenshotDir()
    {
        // The directory comes from a compile-time macro and is created if it does not exist yet.
        const QString dir = QStringLiteral(VARNOLT_SCREENSHOT_DIR);
        QDir().mkpath(dir);
        return dir;
    }

    // Runs the panes' text ticks against a fake clock until every sentence is typed out.
    static void typeOut(const QList<DynamicTextEdit3 *> &edits, FakeTime &time)
    {
        // Each round moves the fake clock on by 1200, lets every edit take its pending segments,
        // then types up to 500 steps while it is typing, not paused and not scrolling; after 400
        // rounds it returns even if still busy, and the caller's check of the document text then
        // fails.
        for (int round = 0; round < 400; ++round) {
            bool busy = false;
            bool scrolling = false;
            time.advance(1200);
            for (DynamicTextEdit3 *edit : edits) {
                edit->slot_updateText();
                for (int step = 0; step < 500 && edit->isTyping() && !edit->isTypingPaused() && !edit->isScrolling();
                     ++step)
                    edit->slot_typingText();
                // An edit is still busy while typing or while some stored segment has not yet
                // reached its document, which shows as fewer textEditMapKeys than textMapKeys.
                busy = busy || edit->isTyping() || edit->textEditMapKeys().size() < edit->textMapKeys().size();
                scrolling = scrolling || edit->isScrolling();
            }
            if (!busy)
                return;
            // The one-line scroll is a real animation: let it run.
            if (scrolling)
                QTest::qWait(20);
            else
                QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase()
    {
        // Ids 1 to 12 match the panes built by buildWindow; screenshots replaces this list with
        // two entries for the rest of the run.
        g_langList.clear();
        for (int i = 1; i <= 12; ++i) {
            LanguageItemData d;
            d.languageId = i;
            d.langHome = QString("home %1").arg(i);
            g_langList.append(d);
        }
    }

    // QtTest calls this after every test function, so each test starts from a fresh window, layout
    // and panes.
    void cleanup()
    {
        m_window.reset();
        m_layout = nullptr;
        m_panes.clear();
    }

    void construction_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<bool>("textPlaceholders");
        QTest::addColumn<bool>("columns");
        // Slot counts are 6, 6, 8 and 12; only the vertical form uses DynamicTextEdit placeholders
        // with text, and only the two left-right forms split their slots into left and right
        // columns.
        QTest::newRow("horizontal") << Horizontal << 6 << false << false;
        QTest::newRow("vertical") << Vertical << 6 << true << false;
        QTest::newRow("left-right") << LeftRight << 8 << false << true;
        QTest::newRow("left-right share") << Share << 12 << false << true;
    }
    void construction()
    {
        QFETCH(Kind, kind);
        QFETCH(int, slotCount);
        QFETCH(bool, textPlaceholders);
        QFETCH(bool, columns);
        buildWindow(kind);

        // Window hints, yet still a child of the window that built it.
        QVERIFY(!m_layout->isWindow());
        QCOMPARE(m_layout->window(), m_window.get());
        QVERIFY(m_layout->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(m_layout->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(m_layout->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(m_layout->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(m_layout->hasMouseTracking());
        QCOMPARE(m_layout->slotCount(), slotCount);
        // No slot exists at index slotCount, so slotCount is the exact number of slots.
        QVERIFY(!slotWidget(slotCount));

        for (int i = 0; i < slotCount; ++i) {
            QWidget *slot = slotWidget(i);
            QWidget *ph = placeholder(i);
            QVERIFY(qobject_cast<MyWidget *>(slot));
            QVERIFY(slot->testAttribute(Qt::WA_TransparentForMouseEvents));
            QVERIFY(slot->hasMouseTracking());
            QCOMPARE(slot->minimumSize(), QSize(0, 0));
            QCOMPARE(slot->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            QCOMPARE(ph->parentWidget(), slot);
            QVERIFY(ph->testAttribute(Qt::WA_TransparentForMouseEvents));
            QVERIFY(ph->hasMouseTracking());
            // Until the first setItems every slot shows its placeholder.
            QVERIFY(slot->isVisible());
            QVERIFY(ph->isVisible());
            if (textPlaceholders) {
                auto *edit = qobject_cast<DynamicTextEdit *>(ph);
                QVERIFY(edit);
                QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                QVERIFY(!edit->toPlainText().isEmpty());
            } else {
                auto *pane = qobject_cast<DeskShow2Item *>(ph);
                QVERIFY(pane);
                QVERIFY(!pane->getIsFull());
            }
            if (kind == Share) {
                QCOMPARE(ph->styleSheet(), QString("background-color: transparent;"));
                QCOMPARE(slot->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
                QCOMPARE(slot->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
            }
        }
        QCOMPARE(bool(m_layout->findChild<MyWidget *>("widgetLeft")), columns);
        QCOMPARE(bool(m_layout->findChild<MyWidget *>("widgetRight")), columns);
        if (columns) {
            // The left column holds the first two slots of the left-right form and the first six
            // of the share form; every later slot is in the right column.
            const int leftSlots = kind == Share ? 6 : 2;
            for (int i = 0; i < slotCount; ++i)
                QCOMPARE(slotWidget(i)->parentWidget()->objectName(),
                         QString(i < leftSlots ? "widgetLeft" : "widgetRight"));
        }
    }

    // Which slot holds which pane (- for a pane the layout does not place), for n = 0 to 12 panes.
    void arrangement_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("placement");
        // Entry i of a placement is the slot that pane i goes into; horizontal and vertical fill
        // slots in order and leave panes after the sixth unplaced, left-right does the same after
        // the eighth.
        const QString h[] = {"", "0", "0 1", "0 1 2", "0 1 2 3 4", "0 1 2 3 4 5 - -", "0 1 2 3 4 5 - - - - - -"};
        const QString lr[] = {"", "0", "0 1", "0 1 2", "0 1 2 3 4", "0 1 2 3 4 5 6 7",
                              "0 1 2 3 4 5 6 7 - - - -"};
        // Share puts the first n / 2 panes into slots from 0 and the rest into slots from 6: for n
        // = 5 that is 2 on the left (0 1) and 3 on the right (6 7 8), and for n = 1 the single
        // pane goes to slot 6.
        const QString share[] = {"", "6", "0 6", "0 6 7", "0 1 6 7 8", "0 1 2 3 6 7 8 9",
                                 "0 1 2 3 4 5 6 7 8 9 10 11"};
        const int counts[] = {0, 1, 2, 3, 5, 8, 12};
        for (int k = 0; k < 7; ++k) {
            const int n = counts[k];
            QTest::addRow("horizontal %d", n) << Horizontal << n << h[k];
            QTest::addRow("vertical %d", n) << Vertical << n << h[k];
            QTest::addRow("left-right %d", n) << LeftRight << n << lr[k];
            QTest::addRow("left-right share %d", n) << Share << n << share[k];
        }
    }
    void arrangement()
    {
        QFETCH(Kind, kind);
        QFETCH(int, n);
        QFETCH(QString, placement);
        buildWindow(kind);
        const QStringList expected = placement.split(' ', Qt::SkipEmptyParts);
        QCOMPARE(expected.size(), n);
        const QList<DeskShow2Item *> items = m_panes.mid(0, n);

        // Twice with the same list: the same placement.
        for (int pass = 0; pass < 2; ++pass) {
            if (kind == Share) {
                // Share logs an info line for each right-column pane, with its index j and langId
                // left + j + 1; for n = 5 that is indices 0 to 2 with langIds 3 to 5. Each
                // expected line must appear, so they are expected again on the second pass.
                const int left = n / 2;
                for (int j = 0; j < n - left; ++j)
                    QTest::ignoreMessage(QtInfoMsg, qPrintable(QString("setItems right index: %1 , langId: %2")
                                                                   .arg(j)
                                                                   .arg(left + j + 1)));
            }
            m_layout->setItems(items);
            // Lets work that setItems queued run before the checks.
            QCoreApplication::processEvents();

            QSet<int> filled;
            for (int i = 0; i < n; ++i) {
                DeskShow2Item *pane = items[i];
                if (expected[i] == "-") {
                    // A pane the layout does not place stays a hidden child of the window.
                    QCOMPARE(pane->parentWidget(), m_window.get());
                    QVERIFY(pane->isHidden());
                    continue;
                }
                const int s = expected[i].toInt();
                filled.insert(s);
                QWidget *slot = slotWidget(s);
                QVERIFY2(pane->parentWidget() == slot, qPrintable(QString("pane %1 in %2, expected slot %3")
                                                                       .arg(i)
                                                                       .arg(pane->parentWidget()->objectName())
                                                                       .arg(s)));
                auto *box = qobject_cast<QBoxLayout *>(slot->layout());
                QCOMPARE(box->count(), 1);
                QCOMPARE(box->indexOf(pane), 0);
                // Only the share form gives a pane a stretch factor of 1 in its slot's box.
                QCOMPARE(box->stretch(0), kind == Share ? 1 : 0);
                QVERIFY(pane->isVisible());
                QCOMPARE(pane->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
                QCOMPARE(pane->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
            }
            // A slot is hidden exactly when no pane went into it, and a filled slot hides its
            // placeholder.
            for (int s = 0; s < m_layout->slotCount(); ++s) {
                QCOMPARE(slotWidget(s)->isHidden(), !filled.contains(s));
                if (filled.contains(s))
                    QVERIFY(placeholder(s)->isHidden());
            }
            // A column without panes still takes its part of the width.
            for (const char *column : {"widgetLeft", "widgetRight"}) {
                if (QWidget *c = m_layout->findChild<QWidget *>(column))
                    QVERIFY(c->isVisible());
            }
            // Panes beyond the given list are untouched.
            for (int i = n; i < 12; ++i) {
                QCOMPARE(m_panes[i]->parentWidget(), m_window.get());
                QVERIFY(m_panes[i]->isHidden());
            }
        }
    }

    // The full-screen window switches layouts by handing the same panes to another one: they move with
    // their text and style, and the old slots keep their boxes, now empty.
    void panesMoveFromVerticalToShare()
    {
        // Both layouts sit in one window, as they would in the full-screen window when it switches
        // between them.
        m_window.reset(new RecordingWindow);
        m_window->resize(1280, 720);
        auto *vertical = new DeskShow2VerticalLayout(m_window.get());
        auto *share = new DeskShow2LeftRightShareLayout(m_window.get());
        auto *box = new QVBoxLayout(m_window.get());
        box->addWidget(vertical);
        box->addWidget(share);
        QList<DeskShow2Item *> panes;
        const QColor colors[] = {Qt::yellow, Qt::cyan, Qt::green};
        for (int i = 0; i < 3; ++i) {
            auto *pane = new DeskShow2Item(m_window.get(), true);
            pane->hide();
            OneLangSettingInfo info;
            info.langId = i + 1;
            info.langName = QString("lang %1").arg(i + 1);
            info.fontSize = 32 + 4 * i;
            info.fontColor = colors[i];
            pane->setSetting(info, Desk2ShowLayoutVertical);
            // Each pane gets one segment at offset 100 + i in its own language, so the test can
            // check that the text came along after the move.
            pane->updateText("u1", 100 + i, 20, i + 1, i + 1, QString("sentence %1").arg(i), 2, false);
            panes.append(pane);
        }
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        // First placement: panes 0 to 2 go to vertical slots 0 to 2.
        vertical->setItems(panes);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(panes[i]->parentWidget(), vertical->findChild<QWidget *>(QString("widgetTar%1").arg(i)));
        share->setItems(panes);
        // The share layout now holds the panes; the vertical one is hidden, leaving its slots
        // without them.
        vertical->hide();
        QCoreApplication::processEvents();

        const QString expectedSlots[] = {"widgetTar0", "widgetTar6", "widgetTar7"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(panes[i]->parentWidget()->objectName(), expectedSlots[i]);
            QVERIFY(share->isAncestorOf(panes[i]));
            QVERIFY(panes[i]->isVisible());
            QCOMPARE(textOf(panes[i])->textMap().value(TextSegKey{"u1", quint64(100 + i)}).text,
                     QString("sentence %1").arg(i));
            QCOMPARE(textOf(panes[i])->textColor(), colors[i]);
            QCOMPARE(textOf(panes[i])->fontSize(), 32 + 4 * i);
            QCOMPARE(panes[i]->getSetting().fontColor, colors[i]);
            auto *oldSlot = vertical->findChild<QWidget *>(QString("widgetTar%1").arg(i));
            QVERIFY(oldSlot->layout());
            // The old slot's box stays in place with no item in it.
            QCOMPARE(oldSlot->layout()->count(), 0);
        }
    }

    // The panes' text is refreshed on the next turn of the event loop, never inside setItems, and a pane
    // that the window deleted meanwhile is skipped.
    void refreshRunsLaterAndSkipsDeletedPanes_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("horizontal") << Horizontal;
        QTest::newRow("vertical") << Vertical;
        QTest::newRow("left-right") << LeftRight;
        QTest::newRow("left-right share") << Share;
    }
    void refreshRunsLaterAndSkipsDeletedPanes()
    {
        QFETCH(Kind, kind);
        buildWindow(kind);
        QStringList duringSetItems;
        QStringList refreshed;
        {
            LogCatcher log;
            m_layout->setItems(m_panes.mid(0, 4));
            // Taken straight after setItems, before any event is processed; the refresh must not
            // have run yet.
            duringSetItems = refreshLines(log);
            // Pane 1, which speaks language 2, is deleted before the event loop turns, so the
            // pending refresh has to skip it and leave langIds 1, 3 and 4.
            delete m_panes[1];
            m_panes.removeAt(1);
            // QTRY_COMPARE spins the event loop until three lines arrive; the extra processEvents
            // gives a late fourth line the chance to show up before the list is read.
            QTRY_COMPARE(refreshLines(log).size(), 3);
            QCoreApplication::processEvents();
            refreshed = refreshLines(log);
        }
        QVERIFY(duringSetItems.isEmpty());
        QCOMPARE(refreshed, (QStringList{"refreshTextEdit, langId: 1", "refreshTextEdit, langId: 3",
                                         "refreshTextEdit, langId: 4"}));
    }

    // Presses and drags over panes, slots and placeholders reach the window beneath, routed as a real
    // event from the window system would be.
    void mousePassesThrough_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("panes");
        QTest::addColumn<QString>("target"); // object under the point: pane text, pane header, placeholder
        QTest::newRow("horizontal, pane text") << Horizontal << 3 << "textEdit_3";
        QTest::newRow("horizontal, pane header") << Horizontal << 3 << "labelLangName";
        QTest::newRow("horizontal, placeholder") << Horizontal << 0 << "textEditTar2";
        // -1 means setItems is never called, leaving the layout as built; 0 means setItems with an
        // empty list.
        QTest::newRow("vertical, placeholder") << Vertical << -1 << "textEditTar0";
        QTest::newRow("vertical, pane text") << Vertical << 2 << "textEdit_3";
        QTest::newRow("left-right, slot of a pane") << LeftRight << 3 << "widgetTar2";
        QTest::newRow("share, pane text") << Share << 5 << "textEdit_3";
        QTest::newRow("share, placeholder") << Share << 0 << "textEditTar11";
    }
    void mousePassesThrough()
    {
        QFETCH(Kind, kind);
        QFETCH(int, panes);
        QFETCH(QString, target);
        buildWindow(kind);
        if (panes >= 0)
            m_layout->setItems(m_panes.mid(0, panes));
        if (panes == 0) {
            // An empty placement hides every slot; show the placeholders as a fresh layout has them.
            for (int i = 0; i < m_layout->slotCount(); ++i)
                slotWidget(i)->show();
            for (int i = 0; i < m_layout->slotCount(); ++i)
                placeholder(i)->show();
        }
        QCoreApplication::processEvents();

        QWidget *under = nullptr;
        if (target.startsWith("textEditTar") || target.startsWith("widgetTar"))
            under = m_layout->findChild<QWidget *>(target);
        else
            under = m_panes[panes - 1]->findChild<QWidget *>(target);
        QVERIFY(under);
        QVERIFY(under->isVisible());
        QVERIFY(under->width() > 4 && under->height() > 4);
        // The centre of the target in window coordinates is where the press goes.
        const QPoint point = under->mapTo(m_window.get(), under->rect().center());

        QWidget *hit = m_window->childAt(point);
        // childAt must not stop at the layout or anything inside it, since they are transparent
        // for mouse events; a hit on the window's own children is allowed.
        QVERIFY2(!hit || (hit != m_layout && !m_layout->isAncestorOf(hit)), qPrintable(hit ? hit->objectName() : ""));

        QWindow *handle = m_window->windowHandle();
        // Sending through the QWindow handle makes Qt pick the receiving widget as it would for
        // input from the window system, rather than delivering to a widget chosen by the test.
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseMove(handle, point + QPoint(40, 12));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, point + QPoint(40, 12));

        const auto &events = m_window->events;
        QVERIFY(events.size() >= 3);
        QCOMPARE(events.first().type, QEvent::MouseButtonPress);
        QCOMPARE(events.first().pos, point);
        bool dragged = false;
        for (const auto &e : events)
            dragged = dragged || (e.type == QEvent::MouseMove && e.buttons == Qt::LeftButton && e.pos == point + QPoint(40, 12));
        QVERIFY(dragged);
        QCOMPARE(events.last().type, QEvent::MouseButtonRelease);
        QCOMPARE(events.last().pos, point + QPoint(40, 12));
    }

    // Six full-screen panes side by side fit a 1280-pixel screen: a long header never widens the window.
    void columnsFitTheScreen_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("n");
        QTest::newRow("vertical 6") << Vertical << 6;
        QTest::newRow("left-right share 12") << Share << 12;
    }
    void columnsFitTheScreen()
    {
        QFETCH(Kind, kind);
        QFETCH(int, n);
        // Full panes with the long names from buildWindow check that a wide header does not force
        // a wider minimum.
        buildWindow(kind, true);
        m_layout->setItems(m_panes.mid(0, n));
        QCoreApplication::processEvents();
        QVERIFY2(m_layout->minimumSizeHint().width() <= 1280,
                 qPrintable(QString::number(m_layout->minimumSizeHint().width())));
        QCOMPARE(m_window->width(), 1280);
        // Every column takes an even share, whatever the length of its language's name.
        const int columnWidth = 1280 / (kind == Share ? 2 : n);
        for (int i = 0; i < n; ++i)
            QVERIFY2(qAbs(m_panes[i]->width() - columnWidth) <= 1, qPrintable(QString::number(m_panes[i]->width())));
    }

    void myWidgetReportsEnterAndLeave()
    {
        // The checks expect mouse tracking on from construction and the cursor set back to the
        // arrow on both enter and leave.
        MyWidget w;
        QVERIFY(w.hasMouseTracking());
        w.setCursor(Qt::PointingHandCursor);
        QSignalSpy entered(&w, &MyWidget::s_enter);
        QSignalSpy left(&w, &MyWidget::s_leave);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&w, &enter);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(left.count(), 0);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
        w.setCursor(Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&w, &leave);
        QCOMPARE(left.count(), 1);
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }

    // Each layout with three and with eight panes of Chinese and English subtitles, headers on, over a dark
    // backdrop; and the vertical form as it is built, before any pane is placed.
    void screenshots_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("n");
        // Eight rows of three and eight panes, then a vertical row with n = -1 that builds no
        // panes and never calls setItems.
        for (Kind kind : {Horizontal, Vertical, LeftRight, Share}) {
            QTest::addRow("%s 3", kindName(kind)) << kind << 3;
            QTest::addRow("%s 8", kindName(kind)) << kind << 8;
        }
        QTest::addRow("vertical placeholders") << Vertical << -1;
    }
    void screenshots()
    {
        QFETCH(Kind, kind);
        QFETCH(int, n);
        // The headers here should show only Chinese and English, so the shared list is replaced
        // with those two entries.
        g_langList.clear();
        LanguageItemData zh;
        zh.languageId = 1;
        zh.langHome = QString::fromUtf8("中文");
        LanguageItemData en;
        en.languageId = 2;
        en.langHome = "English";
        g_langList = {zh, en};

        m_window.reset(new RecordingWindow);
        m_window->resize(1280, 720);
        m_window->setStyleSheet("background-color: rgb(18, 20, 26);");
        m_layout = makeLayout(kind, m_window.get());
        auto *box = new QVBoxLayout(m_window.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_layout);

        const QStringList zhText = {QString::fromUtf8("大家好，今天我们来讨论一下新学期的课程安排。"),
                                    QString::fromUtf8("请把问题写在聊天框里，我们稍后统一回答。")};
        const QStringList enText = {"Hello everyone, today we will talk about the course plan for the new term.",
                                    "Please write your questions in the chat and we will answer them later."};
        const QColor colors[] = {Qt::white, QColor(255, 221, 87), QColor(120, 220, 255), QColor(170, 255, 160)};
        FakeTime time;
        QList<DynamicTextEdit3 *> edits;
        QList<DeskShow2Item *> panes;
        // qMax(n, 0) builds no pane for the placeholder row; even panes speak language 1, odd ones
        // language 2, the font is 24 with more than three panes and 32 otherwise, and each pair of
        // panes shares one of four colours through (i / 2) % 4.
        for (int i = 0; i < qMax(n, 0); ++i) {
            const bool chinese = i % 2 == 0;
            auto *pane = new DeskShow2Item(m_window.get(), true);
            pane->hide();
            // The clock is attached before any text arrives, so typing and scrolling follow the
            // fake time that typeOut advances.
            time.attach(*textOf(pane));
            OneLangSettingInfo info;
            info.langId = chinese ? 1 : 2;
            info.langName = chinese ? QString::fromUtf8("简体中文") : QString::fromUtf8("英语");
            info.fontSize = n > 3 ? 24 : 32;
            info.fontColor = colors[(i / 2) % 4];
            info.isShowLangName = true;
            info.isEnableHighLightFont = true;
            // Kind plus one is taken as the matching Desk2ShowLayoutType, which relies on the
            // order of the Kind enum.
            pane->setSetting(info, Desk2ShowLayoutType(kind + 1));
            panes.append(pane);
            edits.append(textOf(pane));
        }
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        if (n >= 0)
            m_layout->setItems(panes);
        QCoreApplication::processEvents();

        for (int i = 0; i < panes.size(); ++i) {
            const QStringList &texts = i % 2 == 0 ? zhText : enText;
            for (int s = 0; s < texts.size(); ++s)
                panes[i]->updateText("host", quint64(1000 * (s + 1)), 900, 1, panes[i]->getLangId(), texts[s], 2,
                                     false);
        }
        typeOut(edits, time);
        for (DynamicTextEdit3 *edit : edits)
            QVERIFY2(edit->documentText().contains(i18nTail(edit)), qPrintable(edit->documentText()));
        QCoreApplication::processEvents();

        // For example the share form with eight panes is saved as
        // subtitlelayout-leftrightshare-8.png.
        const QString name = n < 0 ? QString("subtitlelayout-%1-placeholders.png").arg(kindName(kind))
                                   : QString("subtitlelayout-%1-%2.png").arg(kindName(kind)).arg(n);
        const QImage shot = m_window->grab().toImage();
        // The grab must be the full 1280 by 720 window, so panes did not widen it.
        QCOMPARE(shot.size(), QSize(1280, 720));
        QVERIFY(shot.save(QDir(screenshotDir()).filePath(name)));
    }

private:
    // The end of the last sentence each pane was given, to tell that the typing finished.
    static QString i18nTail(DynamicTextEdit3 *edit) { return edit->langId() == 1 ? QString::fromUtf8("回答。") : "later."; }
};

QTEST_MAIN(TstDeskShow2Layouts)
#include "tst_deskshow2layouts.moc"
