// The library fields: how many chips fit in the one row and the "+n" chip, chips made from the chosen ids
// and names, the placeholder, removing a chip, one fitting pass per turn of the event loop, and the layout
// that leaves hidden chips out.

#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"
#include "common.h"
#include "frame.h"
#include "initresources.h"
#include "meetingsettingitem.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QStringList shownIds(const MeetingSettingBtnListWidget *list)
{
    QStringList ids;
    for (MeetingSettingBtnItem *chip : list->chips())
        if (!chip->isHidden())
            ids << chip->itemId();
    return ids;
}

QStringList allIds(const MeetingSettingBtnListWidget *list)
{
    QStringList ids;
    for (MeetingSettingBtnItem *chip : list->chips())
        ids << chip->itemId();
    return ids;
}

} // namespace

class TstLibraryChips : public QObject
{
    Q_OBJECT

    // A field shown on its own at its form's size, its chips fitted.
    std::unique_ptr<MeetingSettingItem> makeField()
    {
        auto field = std::make_unique<MeetingSettingItem>(nullptr);
        field->resize(512, 34);
        field->show();
        QTest::qWait(0);
        return field;
    }

    // A chip area of a given inner width with chips of these names.
    std::unique_ptr<MeetingSettingBtnListWidget> makeList(const QStringList &names, int containerWidth,
                                                          bool deletable = true)
    {
        auto list = std::make_unique<MeetingSettingBtnListWidget>(nullptr);
        for (int i = 0; i < names.size(); ++i)
            list->addChip(QString::number(i + 1), names.at(i), deletable);
        // The outer layout keeps 2 pixels at the left for the container.
        list->resize(containerWidth + 2, 32);
        list->show();
        if (!QTest::qWaitFor([&] { return list->container()->width() == containerWidth && !list->fitPending(); }))
            qWarning() << "makeList, the container is" << list->container()->width() << "wide";
        return list;
    }

    static int chipWidth(const QString &name, bool deletable)
    {
        MeetingSettingBtnItem chip("1", name, deletable, nullptr);
        return chip.sizeHint().width();
    }
    static int overflowWidth(int hidden)
    {
        MeetingSettingBtnItem chip("-2", QString(), false, nullptr);
        chip.setOverflowText(QString("+%1").arg(hidden));
        return chip.sizeHint().width();
    }

private slots:
    void initTestCase() { varnoltInitResources(); }
    void cleanup() { QTest::qWait(0); }

    void shownCount_data()
    {
        QTest::addColumn<QVector<int>>("widths");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("shown");
        // Gaps of 4, an overflow chip 26 wide for any count.
        QTest::newRow("none") << QVector<int>{} << 100 << 0;
        QTest::newRow("three fill the width exactly") << QVector<int>{60, 50, 40} << 158 << 3;
        QTest::newRow("a pixel less: +1 after two") << QVector<int>{60, 50, 40} << 157 << 2;
        QTest::newRow("a pixel less, narrow last chip: +2 after one") << QVector<int>{60, 50, 20} << 137 << 1;
        QTest::newRow("a pixel less, narrow chips: +3 alone") << QVector<int>{10, 10, 10} << 37 << 0;
        QTest::newRow("nothing fits, not even +n") << QVector<int>{60, 50, 40} << 20 << 0;
        QTest::newRow("a single chip too wide") << QVector<int>{300} << 200 << 0;
        QTest::newRow("a single chip exactly") << QVector<int>{200} << 200 << 1;
        QTest::newRow("room for the overflow chip exactly") << QVector<int>{60, 50, 40} << 60 + 4 + 50 + 4 + 26 << 2;
    }
    // All chips when they fit with their gaps; else the most from the start that fit with one more gap and
    // the "+n" chip; else the "+n" chip alone.
    void shownCount()
    {
        QFETCH(QVector<int>, widths);
        QFETCH(int, available);
        QFETCH(int, shown);
        QCOMPARE(MeetingSettingBtnListWidget::shownCount(widths, available, 4, [](int) { return 26; }), shown);
    }

    void fitting_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("less");
        QTest::addColumn<bool>("deletable");
        QTest::addColumn<int>("hidden");
        const QStringList wideLast{"Physics", "Chemistry", "Biology terms"};
        // Chips without a close button can be narrower than "+1".
        const QStringList narrowLast{"Physics", "Chemistry", "A"};
        QTest::newRow("three fill the width exactly") << wideLast << 0 << true << 0;
        QTest::newRow("a pixel less, the last chip wider than +1") << wideLast << 1 << true << 1;
        QTest::newRow("a pixel less, the last chip narrower than +1") << narrowLast << 1 << false << 2;
    }
    // Three real chips filling the container exactly are all shown; a pixel less hides the last one behind
    // "+1" when "+1" fits in its place, else the last two behind "+2" (+3 alone needs chips narrower than any
    // real one: shownCount's table has it).
    void fitting()
    {
        QFETCH(QStringList, names);
        QFETCH(int, less);
        QFETCH(bool, deletable);
        QFETCH(int, hidden);
        int exact = 2 * MeetingSettingBtnListWidget::kMargin + 2 * MeetingSettingBtnListWidget::kHSpacing;
        QVector<int> widths;
        for (const QString &name : names) {
            widths << chipWidth(name, deletable);
            exact += widths.last();
        }
        // The cases only mean something when the last chip is wider, or not, than "+1".
        if (hidden == 1)
            QVERIFY(widths.last() > overflowWidth(1));
        if (hidden == 2)
            QVERIFY(widths.last() <= overflowWidth(1));
        auto list = makeList(names, exact - less, deletable);
        QCOMPARE(list->hiddenCount(), hidden);
        QCOMPARE(shownIds(list.get()), allIds(list.get()).mid(0, 3 - hidden));
        QCOMPARE(list->overflowChip()->isVisible(), hidden > 0);
        if (hidden == 0)
            return;
        QCOMPARE(list->overflowChip()->text(), QString("+%1").arg(hidden));
        QCOMPARE(list->overflowChip()->shownText(), QString("+%1").arg(hidden));
        // Right after the last shown chip, inside the container.
        const MeetingSettingBtnItem *last = list->chips().at(2 - hidden);
        QCOMPARE(list->overflowChip()->x(), last->geometry().right() + 1 + MeetingSettingBtnListWidget::kHSpacing);
        QVERIFY(list->overflowChip()->geometry().right() < list->container()->width());
    }

    // Every chip stays on the one line: the ones shown are placed left to right with the hidden ones left out.
    void placement()
    {
        auto list = makeList({"Physics", "Chemistry", "Biology terms", "History", "Art"}, 200);
        QVERIFY(list->hiddenCount() > 0);
        int x = MeetingSettingBtnListWidget::kMargin;
        for (MeetingSettingBtnItem *chip : list->chips()) {
            if (chip->isHidden())
                continue;
            QCOMPARE(chip->pos(), QPoint(x, MeetingSettingBtnListWidget::kMargin));
            x += chip->width() + MeetingSettingBtnListWidget::kHSpacing;
        }
        QCOMPARE(list->overflowChip()->x(), x);
    }

    // A wider container brings hidden chips back; a narrower one hides more.
    void resizeRefits()
    {
        auto list = makeList({"Physics", "Chemistry", "Biology terms", "History"}, 150);
        const int before = list->hiddenCount();
        QVERIFY(before >= 2);
        QSignalSpy counts(list.get(), &MeetingSettingBtnListWidget::s_hiddenCountChanged);
        list->resize(602, 32);
        QTRY_COMPARE(list->hiddenCount(), 0);
        QVERIFY(!list->overflowChip()->isVisible());
        QCOMPARE(shownIds(list.get()), (QStringList{"1", "2", "3", "4"}));
        list->resize(152, 32);
        QTRY_COMPARE(list->hiddenCount(), before);
        QVERIFY(list->overflowChip()->isVisible());
        QVERIFY(counts.count() >= 2);
    }

    // Many changes in one turn of the event loop: one fitting pass.
    void onePassPerTurn()
    {
        auto list = makeList({}, 480);
        QSignalSpy counts(list.get(), &MeetingSettingBtnListWidget::s_hiddenCountChanged);
        for (int i = 0; i < 40; ++i)
            list->addChip(QString::number(i), QString("Library %1").arg(i), true);
        list->clearChips();
        list->addChip("A", "a", true);
        QVERIFY(list->fitPending());
        QCOMPARE(counts.count(), 0);
        QTest::qWait(0);
        QCOMPARE(counts.count(), 1);
        QCOMPARE(counts.at(0).at(0).toInt(), 0);
        QVERIFY(!list->fitPending());
    }

    void chips_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("chipIds");
        QTest::addColumn<QStringList>("chipTexts");
        QTest::newRow("two") << QStringList{"L1", "L2"} << QStringList{"Physics", "Chemistry"}
                             << QStringList{"L1", "L2"} << QStringList{"Physics", "Chemistry"};
        QTest::newRow("an empty middle id") << QStringList{"L1", "", "L3"} << QStringList{"a", "b", "c"}
                                            << QStringList{"L1", "L3"} << QStringList{"a", "c"};
        QTest::newRow("empty lists: the placeholder") << QStringList{} << QStringList{} << QStringList{"-1"}
                                                      << QStringList{QString::fromUtf8("请选择")};
        QTest::newRow("a name with a comma is one chip") << QStringList{"L7"} << QStringList{"Chemistry, Biology"}
                                                         << QStringList{"L7"} << QStringList{"Chemi..."};
        QTest::newRow("more names than ids: nothing") << QStringList{"L1", "L2"} << QStringList{"a", "b", "c"}
                                                      << QStringList{} << QStringList{};
    }
    void chips()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, names);
        QFETCH(QStringList, chipIds);
        QFETCH(QStringList, chipTexts);
        auto field = makeField();
        field->slot_itemSelected(ids, names);
        QCOMPARE(allIds(field->chipList()), chipIds);
        QStringList texts;
        for (MeetingSettingBtnItem *chip : field->chipList()->chips())
            texts << chip->shownText();
        // The cut texts depend on the font: compare the starts.
        for (int i = 0; i < texts.size(); ++i) {
            if (chipTexts.at(i).endsWith("...")) {
                QVERIFY2(texts.at(i).endsWith("..."), qPrintable(texts.at(i)));
                QVERIFY(names.at(i).startsWith(texts.at(i).chopped(3)));
            } else {
                QCOMPARE(texts.at(i), chipTexts.at(i));
            }
        }
        for (int i = 0; i < chipIds.size(); ++i)
            if (chipIds.at(i) != "-1")
                QCOMPARE(field->chipList()->chips().at(i)->text(), names.at(ids.indexOf(chipIds.at(i))));
    }

    // A new set keeps the chips of libraries still in it (in the new order) and makes only the new ones.
    void newSetKeepsChips()
    {
        auto field = makeField();
        field->slot_itemSelected({"L1", "L2", "L3"}, {"a", "b", "c"});
        const QList<MeetingSettingBtnItem *> before = field->chipList()->chips();
        QPointer<MeetingSettingBtnItem> second = before.at(1);
        field->slot_itemSelected({"L3", "L1", "L4"}, {"c", "a", "d"});
        const QList<MeetingSettingBtnItem *> after = field->chipList()->chips();
        QCOMPARE(allIds(field->chipList()), (QStringList{"L3", "L1", "L4"}));
        QCOMPARE(after.at(0), before.at(2));
        QCOMPARE(after.at(1), before.at(0));
        QVERIFY(!before.contains(after.at(2)));
        QVERIFY(second && second->isHidden());
        QTRY_VERIFY(second.isNull());
        // A renamed library gets a new chip with its new name.
        field->slot_itemSelected({"L3"}, {"c2"});
        QCOMPARE(field->chipList()->chips().first()->text(), QString("c2"));
        QTest::qWait(0);
        QCOMPARE(shownIds(field->chipList()), QStringList{"L3"});
    }

    void chipText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("five CJK characters") << QString::fromUtf8("汉汉汉汉汉") << false;
        QTest::newRow("six CJK characters") << QString::fromUtf8("课堂常用语句") << true;
        QTest::newRow("short Latin") << "Physics" << false;
        QTest::newRow("long Latin") << "Physics terms for the spring semester" << true;
        QTest::newRow("long Chinese") << QString::fromUtf8("公开课敏感词过滤（春季学期全校通用版本）") << true;
    }
    // Past the width of five "汉" the chip shows the longest start within that width and "...".
    void chipText()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const QFont font = uikit::defaultFont(13);
        const QFontMetrics metrics(font);
        const int most = metrics.horizontalAdvance(QString::fromUtf8("汉汉汉汉汉"));
        MeetingSettingBtnItem chip("L1", text, true, nullptr);
        QCOMPARE(chip.text(), text);
        if (!cut) {
            QCOMPARE(chip.shownText(), text);
            return;
        }
        const QString start = chip.shownText().chopped(3);
        QVERIFY(chip.shownText().endsWith("..."));
        QVERIFY(text.startsWith(start));
        QVERIFY(metrics.horizontalAdvance(start) <= most);
        QVERIFY(metrics.horizontalAdvance(text.left(start.size() + 1)) > most);
        QVERIFY(chip.toolTip().isEmpty());
    }

    void placeholder()
    {
        {
            auto field = makeField();
            QCOMPARE(allIds(field->chipList()), QStringList{"-1"});
            MeetingSettingBtnItem *chip = field->chipList()->chips().first();
            QCOMPARE(chip->shownText(), QString::fromUtf8("请选择"));
            QVERIFY(!chip->closeButton());
            QVERIFY(!chip->isClickable());
            field->slot_itemSelected({"L1"}, {"a"});
            field->clearItems();
            QCOMPARE(allIds(field->chipList()), QStringList{"-1"});
        }
        InterfaceLanguage english(LanguageTypeEn);
        auto field = makeField();
        QCOMPARE(field->chipList()->chips().first()->shownText(), QString("Please Select"));
    }

    // A close button removes its chip at once and reports the id once; the field passes it on.
    void removeChip()
    {
        auto field = makeField();
        field->slot_itemSelected({"L1", "L2", "L3"}, {"a", "b", "c"});
        QSignalSpy deleted(field.get(), &MeetingSettingItem::s_itemDeleted);
        MeetingSettingBtnItem *second = field->chipList()->chips().at(1);
        QPointer<MeetingSettingBtnItem> gone = second;
        second->closeButton()->click();
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toString(), QString("L2"));
        QCOMPARE(allIds(field->chipList()), (QStringList{"L1", "L3"}));
        QVERIFY(gone && gone->isHidden());
        QTRY_VERIFY(gone.isNull());
    }

    // While one removal reports, a second one is refused.
    void removingGuard()
    {
        LogCatcher log;
        auto list = makeList({"a", "b", "c"}, 480);
        QSignalSpy deleted(list.get(), &MeetingSettingBtnListWidget::s_deleteItem);
        MeetingSettingBtnItem *third = list->chips().at(2);
        connect(list.get(), &MeetingSettingBtnListWidget::s_deleteItem, this,
                [&] { list->slot_removeItem(third); }, Qt::DirectConnection);
        list->slot_removeItem(list->chips().at(0));
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(allIds(list.get()), (QStringList{"2", "3"}));
        QCOMPARE(log.matching("slot_removeItem: ").size(), 2);
        list->slot_removeItem(nullptr);
        QCOMPARE(deleted.count(), 1);
    }

    // The "+n" chip alone is clickable; a chip's press goes on up to the field.
    void overflowClick()
    {
        auto list = makeList({"Physics", "Chemistry", "Biology terms", "History"}, 120);
        QVERIFY(list->overflowChip()->isVisible());
        QVERIFY(list->overflowChip()->isClickable());
        QSignalSpy all(list.get(), &MeetingSettingBtnListWidget::s_showAllItems);
        QTest::mouseClick(list->overflowChip(), Qt::LeftButton);
        QCOMPARE(all.count(), 1);
        QTest::mouseClick(list->chips().first(), Qt::LeftButton);
        QCOMPARE(all.count(), 1);
        QVERIFY(!list->chips().first()->isClickable());
    }

    // Hidden items take no room; the rest wraps like the other chip rows.
    void layoutSkipsHidden()
    {
        QWidget host;
        host.resize(112, 60);
        auto *layout = new MeetingSettingBtnFlowLayout(&host, 3, 4, 2);
        QWidget *a = new QWidget(&host);
        QWidget *b = new QWidget(&host);
        QWidget *c = new QWidget(&host);
        for (QWidget *w : {a, b, c}) {
            w->setFixedSize(50, 20);
            layout->addWidget(w);
        }
        host.show();
        QTRY_COMPARE(c->pos(), QPoint(3, 3 + 20 + 2));
        QCOMPARE(b->pos(), QPoint(3 + 50 + 4, 3));
        b->hide();
        QTRY_COMPARE(c->pos(), QPoint(3 + 50 + 4, 3));
        QCOMPARE(layout->sizeHint(), QSize(400, 200));
        QCOMPARE(layout->minimumSize(), QSize(0, 0));
        QVERIFY(!layout->itemAt(3));
        QVERIFY(!layout->takeAt(-1));
    }
};

QTEST_MAIN(TstLibraryChips)
#include "tst_librarychips.moc"
