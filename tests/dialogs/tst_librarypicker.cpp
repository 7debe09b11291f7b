// The library picker and its rows: the library record read for the windows, the word limit and the
// language-pair rule (reported, then taken back), building from chosen libraries, search, a press that
// toggles, the language column in both interfaces, and the row's own elision, columns, size and painting.

#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"
#include "common.h"
#include "frame.h"
#include "initresources.h"
#include "librarytestkit.h"
#include "meetinglibrary.h"
#include "meetingsettingitemchoise.h"
#include "toastinfodialog3.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using librarytest::chosen;
using librarytest::library;

Q_DECLARE_METATYPE(QVector<LibraryInfo>)

namespace {

// The ids of every s_itemSelected emission, in order.
QStringList emittedIds(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toStringList().join(",");
    return out;
}

} // namespace

class TstLibraryPicker : public QObject
{
    Q_OBJECT

    std::unique_ptr<MeetingSettingItemChoise> makePicker(bool showWordCount, const QVector<LibraryInfo> &libraries = {})
    {
        auto picker = std::make_unique<MeetingSettingItemChoise>(nullptr, showWordCount);
        picker->hide();
        if (!libraries.isEmpty())
            picker->setLibraryItem(libraries);
        return picker;
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        librarytest::fillLangList();
    }
    void cleanup() { QTest::qWait(0); }

    void adapter_data()
    {
        QTest::addColumn<QString>("srcLang");
        QTest::addColumn<QString>("tarLang");
        QTest::addColumn<int>("srcLangId");
        QTest::addColumn<int>("dstLangId");
        QTest::newRow("a pair") << "2" << "1" << 2 << 1;
        QTest::newRow("no target") << "3" << "" << 3 << 0;
        QTest::newRow("no languages") << "" << "" << 0 << 0;
        QTest::newRow("not numbers") << "en" << "zh-CN" << 0 << 0;
        QTest::newRow("blanks around") << " 7 " << "\t2" << 7 << 2;
        QTest::newRow("a number and more") << "2x" << "1.5" << 0 << 0;
    }
    // The service's record keeps its names; the windows read numbers, 0 for none.
    void adapter()
    {
        QFETCH(QString, srcLang);
        QFETCH(QString, tarLang);
        QFETCH(int, srcLangId);
        QFETCH(int, dstLangId);
        const MeetingLibrary l = MeetingLibrary::fromInfo(library("L7", "Name, with comma", 42, srcLang, tarLang, true));
        QCOMPARE(l.id, QString("L7"));
        QCOMPARE(l.name, QString("Name, with comma"));
        QCOMPARE(l.wordCount, 42);
        QCOMPARE(l.srcLangId, srcLangId);
        QCOMPARE(l.dstLangId, dstLangId);
        QVERIFY(l.selected);
    }

    void chosenLibraries()
    {
        QStringList ids;
        QStringList names;
        MeetingLibrary::chosen({chosen("A", "a"), library("B", "b", 1), chosen("", "no id"), chosen("C", "c, d")}, ids,
                               names);
        QCOMPARE(ids, (QStringList{"A", "C"}));
        QCOMPARE(names, (QStringList{"a", "c, d"}));
    }

    void wordLimit_data()
    {
        QTest::addColumn<bool>("showWordCount");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("kept");
        QTest::newRow("hot words, 500 in all") << true << 200 << true;
        QTest::newRow("hot words, 501 in all") << true << 201 << false;
        QTest::newRow("terms, 501 in all") << false << 201 << false;
        QTest::newRow("terms, 499 in all") << false << 199 << true;
    }
    // Up to 500 words stay ticked; one more is reported with the row, then taken back with a toast, and the
    // set without it is reported. The terms picker, which does not show the counts, applies the rule too.
    void wordLimit()
    {
        QFETCH(bool, showWordCount);
        QFETCH(int, second);
        QFETCH(bool, kept);
        auto picker = makePicker(showWordCount, {chosen("A", "Physics", 300, "2", "1"), library("B", "Chemistry", second, "3", "1")});
        QTest::qWait(0);
        QSignalSpy selected(picker.get(), &MeetingSettingItemChoise::s_itemSelected);
        picker->row("B")->setChecked(true);
        QCOMPARE(emittedIds(selected), QStringList{"A,B"});
        QTest::qWait(0);
        QCOMPARE(picker->row("B")->isChecked(), kept);
        QCOMPARE(emittedIds(selected), kept ? QStringList{"A,B"} : (QStringList{"A,B", "A"}));
        QCOMPARE(picker->toast() != nullptr, !kept);
        if (!kept) {
            QVERIFY(picker->toast()->isVisible());
            QCOMPARE(picker->toast()->text(), QString::fromUtf8("热词支持选择500条。"));
            QCOMPARE(picker->toast()->width(), 195);
        }
        QCOMPARE(selected.at(0).at(1).toStringList(), (QStringList{"Physics", "Chemistry"}));
    }

    void englishToast()
    {
        InterfaceLanguage english(LanguageTypeEn);
        auto picker = makePicker(true, {chosen("A", "a", 300), chosen("B", "b", 150, "2"), library("C", "c", 60, "2")});
        QTest::qWait(0);
        picker->row("C")->setChecked(true);
        QVERIFY(picker->toast());
        // Both rules: one toast, the second text, at the English width.
        QCOMPARE(picker->toast()->text(), QString("Same language pair can only be selected once."));
        QCOMPARE(picker->toast()->width(), 380);
        QTRY_VERIFY(!picker->row("C")->isChecked());
    }

    void languagePair_data()
    {
        QTest::addColumn<QString>("firstSrc");
        QTest::addColumn<QString>("firstDst");
        QTest::addColumn<QString>("secondSrc");
        QTest::addColumn<QString>("secondDst");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same source, no targets") << "1" << "" << "1" << "" << false;
        QTest::newRow("same pair") << "2" << "1" << "2" << "1" << false;
        QTest::newRow("same source, other target") << "2" << "1" << "2" << "3" << true;
        QTest::newRow("one with a target, one without") << "1" << "2" << "1" << "" << true;
        QTest::newRow("no source, either") << "" << "" << "" << "" << true;
        QTest::newRow("source 0 with the same target") << "0" << "1" << "0" << "1" << true;
    }
    // A second library of the same language pair is taken back with the pair's text; one without source
    // language never conflicts.
    void languagePair()
    {
        QFETCH(QString, firstSrc);
        QFETCH(QString, firstDst);
        QFETCH(QString, secondSrc);
        QFETCH(QString, secondDst);
        QFETCH(bool, kept);
        auto picker = makePicker(false, {library("A", "a", 5, firstSrc, firstDst), library("B", "b", 5, secondSrc, secondDst)});
        QSignalSpy selected(picker.get(), &MeetingSettingItemChoise::s_itemSelected);
        picker->row("A")->setChecked(true);
        picker->row("B")->setChecked(true);
        QTest::qWait(0);
        QVERIFY(picker->row("A")->isChecked());
        QCOMPARE(picker->row("B")->isChecked(), kept);
        QCOMPARE(emittedIds(selected), kept ? (QStringList{"A", "A,B"}) : (QStringList{"A", "A,B", "A"}));
        if (!kept)
            QCOMPARE(picker->toast()->text(), QString::fromUtf8("同一语种/语种方向，仅可选1个库。"));
    }

    void bothRules()
    {
        auto picker = makePicker(true, {chosen("A", "a", 400, "2", "1"), library("B", "b", 101, "2", "1")});
        QTest::qWait(0);
        QSignalSpy selected(picker.get(), &MeetingSettingItemChoise::s_itemSelected);
        picker->row("B")->setChecked(true);
        QCOMPARE(picker->toast()->text(), QString::fromUtf8("同一语种/语种方向，仅可选1个库。"));
        QCOMPARE(picker->toast()->width(), 280);
        QTest::qWait(0);
        // Two untick requests, one change.
        QCOMPARE(emittedIds(selected), (QStringList{"A,B", "A"}));
    }

    // Built from chosen libraries over 500 words: while the list is built the rows already refused still
    // count, so the row that passed 500 and every chosen row after it end unticked.
    void buildOverTheLimit()
    {
        auto picker = std::make_unique<MeetingSettingItemChoise>(nullptr, true);
        QSignalSpy selected(picker.get(), &MeetingSettingItemChoise::s_itemSelected);
        picker->setLibraryItem({chosen("A", "a", 200), chosen("B", "b", 250), chosen("C", "c", 100),
                                library("D", "d", 10), chosen("E", "e", 20), chosen("F", "f", 0)});
        QVERIFY(picker->toast() && picker->toast()->isVisible());
        QTest::qWait(0);
        QCOMPARE(picker->checkedItemIds(), (QStringList{"A", "B"}));
        QCOMPARE(emittedIds(selected).first(), QString("A"));
        QCOMPARE(emittedIds(selected).last(), QString("A,B"));
    }

    void listOrder()
    {
        // Ordered by id inside, shown and reported in the order given.
        auto picker = makePicker(false, {chosen("9", "nine"), chosen("10", "ten"), library("1", "one", 1), chosen("05", "five")});
        QTest::qWait(0);
        QCOMPARE(picker->checkedItemIds(), (QStringList{"9", "10", "05"}));
        QCOMPARE(picker->checkedItemNames(), (QStringList{"nine", "ten", "five"}));
        QStringList order;
        for (MultiTextCheckBox *row : picker->rows())
            order << row->property("itemId").toString();
        QCOMPARE(order, (QStringList{"9", "10", "1", "05"}));
    }

    // A reload replaces the rows; the old ones go through the event loop.
    void reload()
    {
        auto picker = makePicker(false, {chosen("A", "a"), library("B", "b", 1)});
        QPointer<MultiTextCheckBox> old = picker->row("A");
        picker->setLibraryItem({library("A", "a", 1), chosen("C", "c")});
        QVERIFY(picker->row("A") != old);
        QCOMPARE(picker->rows().size(), 2);
        QCOMPARE(picker->checkedItemIds(), QStringList{"C"});
        QTRY_VERIFY(old.isNull());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("empty") << "" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("lower case") << "ph" << QStringList{"A", "C"};
        QTest::newRow("mixed case") << "pH" << QStringList{"A", "C"};
        QTest::newRow("upper case") << "PHYSICS" << QStringList{"A"};
        QTest::newRow("Chinese") << QString::fromUtf8("词库") << QStringList{"D"};
        QTest::newRow("only the name is searched") << "en-US" << QStringList{};
        QTest::newRow("nothing") << "zz" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, visible);
        auto picker = makePicker(true, {library("A", "Physics", 1, "2", "1"), library("B", "Chemistry", 2, "2", "1"),
                                        library("C", "Graph theory", 3), library("D", QString::fromUtf8("热词库"), 4)});
        picker->show();
        picker->findChild<QLineEdit *>("lineEdit_search")->setText(text);
        QStringList shown;
        for (MultiTextCheckBox *row : picker->rows())
            if (row->isVisible())
                shown << row->property("itemId").toString();
        QCOMPARE(shown, visible);
        picker->findChild<QLineEdit *>("lineEdit_search")->clear();
        for (MultiTextCheckBox *row : picker->rows())
            QVERIFY(row->isVisible());
    }

    // A press anywhere on a row flips it and its release does not flip it back; a second press flips it again.
    void pressToggles()
    {
        auto picker = makePicker(false, {library("A", "A long library name", 3)});
        picker->show();
        MultiTextCheckBox *row = picker->row("A");
        QSignalSpy selected(picker.get(), &MeetingSettingItemChoise::s_itemSelected);
        const QPoint onText = row->areas().left.center();
        QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, onText);
        QVERIFY(row->isChecked());
        QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, onText);
        QVERIFY(row->isChecked());
        QCOMPARE(selected.count(), 1);
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->areas().indicator.center());
        QVERIFY(!row->isChecked());
        QCOMPARE(emittedIds(selected), (QStringList{"A", ""}));
    }

    void deleteItem()
    {
        auto picker = makePicker(false, {chosen("A", "a"), chosen("B", "b")});
        QTest::qWait(0);
        QSignalSpy selected(picker.get(), &MeetingSettingItemChoise::s_itemSelected);
        picker->slot_deleteItem("A");
        QCOMPARE(emittedIds(selected), QStringList{"B"});
        picker->slot_deleteItem("nothing");
        QCOMPARE(selected.count(), 1);
    }

    // A name with "," is one name: ids and names travel as lists.
    void namesWithCommas()
    {
        auto picker = makePicker(false, {library("A", "Chemistry, Biology", 3)});
        QSignalSpy selected(picker.get(), &MeetingSettingItemChoise::s_itemSelected);
        picker->row("A")->setChecked(true);
        QCOMPARE(selected.at(0).at(0).toStringList(), QStringList{"A"});
        QCOMPARE(selected.at(0).at(1).toStringList(), QStringList{"Chemistry, Biology"});
    }

    void languageColumn_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("src");
        QTest::addColumn<QString>("dst");
        QTest::addColumn<QString>("column");
        QTest::newRow("Chinese, pair") << 1 << "1" << "2" << QString::fromUtf8("中文/英语");
        QTest::newRow("English, pair") << 2 << "1" << "2" << "zh-CN/en-US";
        QTest::newRow("English, source only") << 2 << "3" << "" << "ja-JP";
        QTest::newRow("no source: the word count") << 2 << "" << "2" << "77";
        QTest::newRow("source 0: the word count") << 1 << "0" << "" << "77";
        QTest::newRow("unknown source") << 2 << "99" << "2" << "/en-US";
        QTest::newRow("unknown target") << 1 << "2" << "99" << QString::fromUtf8("英语/");
    }
    void languageColumn()
    {
        QFETCH(int, language);
        QFETCH(QString, src);
        QFETCH(QString, dst);
        QFETCH(QString, column);
        InterfaceLanguage lang(language);
        const MeetingSettingItemData data = MeetingSettingItemChoise::rowData(library("A", "a", 77, src, dst));
        QCOMPARE(data.rightItemText, column);
        QCOMPARE(data.right2ItemText, QString("77"));
    }

    // Every row reserves the list's widest texts, so the columns line up.
    void widestTexts()
    {
        InterfaceLanguage english(LanguageTypeEn);
        auto picker = makePicker(true, {library("A", "a", 5, "1", "2"), library("B", "b", 12000, "3"), library("C", "c", 800)});
        for (MultiTextCheckBox *row : picker->rows()) {
            QCOMPARE(row->rightTextReference(), QString("zh-CN/en-US"));
            QCOMPARE(row->rightText2Reference(), QString("12000"));
            QVERIFY(row->showRightText2());
            QCOMPARE(row->size(), QSize(318, 30));
            QCOMPARE(row->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(picker->row("C")->rightText(), QString("800"));
        auto terms = makePicker(false, {library("A", "a", 5, "1", "2")});
        QVERIFY(!terms->rows().first()->showRightText2());
    }

    void elideText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widthOf"); // the text whose advance is the width
        QTest::addColumn<int>("extra");       // pixels added to that width
        QTest::addColumn<QString>("result");  // "cut": the longest start that fits with "..."
        QTest::newRow("fits exactly") << "abcdef" << "abcdef" << 0 << "abcdef";
        QTest::newRow("one pixel short") << "abcdef" << "abcdef" << -1 << "cut";
        QTest::newRow("room for a start and dots") << "abcdefghij" << "abc..." << 0 << "cut";
        QTest::newRow("one pixel less") << "abcdefghij" << "abc..." << -1 << "cut";
        QTest::newRow("dots only") << "abcdefghij" << "..." << 0 << "...";
        QTest::newRow("less than the dots") << "abcdefghij" << "..." << -1 << "";
        QTest::newRow("Chinese") << QString::fromUtf8("术语库的名字很长很长") << QString::fromUtf8("术语库...") << 0
                                 << QString::fromUtf8("术语库...");
        QTest::newRow("empty text") << "" << "" << 5 << "";
        QTest::newRow("zero width") << "abc" << "" << 0 << "";
        QTest::newRow("negative width") << "abc" << "" << -3 << "";
    }
    void elideText()
    {
        QFETCH(QString, text);
        QFETCH(QString, widthOf);
        QFETCH(int, extra);
        QFETCH(QString, result);
        const QFont font = uikit::defaultFont(13);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(widthOf) + extra;
        if (result == "cut") {
            // The longest start, counted one by one, whose advance and that of "..." fit.
            int k = 0;
            while (k < text.size()
                   && metrics.horizontalAdvance(text.left(k + 1)) + metrics.horizontalAdvance("...") <= width)
                ++k;
            result = text.left(k) + "...";
            QVERIFY(k < text.size());
        }
        QCOMPARE(MultiTextCheckBox::elideText(text, metrics, width), result);
    }

    void sizeHintArithmetic_data()
    {
        QTest::addColumn<bool>("showSecond");
        QTest::addColumn<QString>("right2");
        QTest::newRow("two columns") << true << "120";
        QTest::newRow("second column on, empty") << true << "";
        QTest::newRow("second column off") << false << "120";
    }
    // Indicator + name + right text + 3 spacings (+ second text + a spacing when it is on); the height is the
    // tallest of indicator and fonts plus a spacing; reference texts do not count.
    void sizeHintArithmetic()
    {
        QFETCH(bool, showSecond);
        QFETCH(QString, right2);
        MultiTextCheckBox box;
        QFont left("DejaVu Sans");
        left.setPixelSize(13);
        QFont right("DejaVu Sans");
        right.setPixelSize(20);
        box.setLeftFont(left);
        box.setRightFont(right);
        box.setLeftText("Physics");
        box.setRightText("zh-CN/en-US", "a much wider reference text");
        box.setRightText2(right2, "99999999");
        box.setShowRightText2(showSecond);
        const QFontMetrics lm(left);
        const QFontMetrics rm(right);
        const int indicatorWidth = box.areas().indicator.width();
        const int indicatorHeight = box.areas().indicator.height();
        int width = indicatorWidth + lm.horizontalAdvance("Physics") + rm.horizontalAdvance("zh-CN/en-US") + 30;
        if (showSecond)
            width += rm.horizontalAdvance(right2) + 10;
        QCOMPARE(box.sizeHint(), QSize(width, qMax(indicatorHeight, qMax(lm.height(), rm.height())) + 10));
    }

    // Where the painting puts things: the first column ends one spacing from the right, the second one a
    // spacing before it, each as wide as the wider of its text and reference; the name ends 12 pixels before
    // the columns.
    void areas()
    {
        MultiTextCheckBox box;
        box.setFixedSize(318, 30);
        const QFontMetrics rm(box.rightFont());
        box.setRightText("en-US", "zh-CN/en-US");
        box.setRightText2("7", "1200");
        const int c1 = rm.horizontalAdvance("zh-CN/en-US");
        const int c2 = rm.horizontalAdvance("1200");
        MultiTextCheckBox::Areas a = box.areas();
        const int left = 4 + a.indicator.width() - 1 + 10;
        QCOMPARE(a.indicator.topLeft(), QPoint(4, (30 - a.indicator.height()) / 2));
        QCOMPARE(a.right, QRect(308 - c1, 0, c1, 30));
        QCOMPARE(a.right2, QRect(308 - c1 - 10 - c2, 0, c2, 30));
        QCOMPARE(a.left, QRect(left, 0, 308 - c1 - 10 - c2 - 12 - left + 1, 30));
        box.setShowRightText2(false);
        a = box.areas();
        QVERIFY(a.right2.isNull());
        QCOMPARE(a.left.width(), 308 - c1 - 12 - left + 1);
        box.setRightText("", "");
        QCOMPARE(box.areas().left.width(), 308 - left + 1);
    }

    // A long name is cut with "..." and becomes the tool tip; a name that fits leaves none; line breaks show
    // as blanks.
    void toolTip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tip");
        QTest::newRow("short") << "Physics" << false;
        QTest::newRow("long") << QString::fromUtf8("一个名字非常非常长的术语库，长到一行放不下，必须截断显示才行") << true;
        QTest::newRow("line breaks, short") << "Phys\r\nics" << false;
        QTest::newRow("line breaks, long") << QString("Physics\nterms for the spring semester lectures and labs") << true;
    }
    void toolTip()
    {
        QFETCH(QString, name);
        QFETCH(bool, tip);
        auto picker = makePicker(true, {library("A", name, 120, "1", "2")});
        picker->show();
        MultiTextCheckBox *row = picker->row("A");
        QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
        QTRY_VERIFY(row->paintCount() > 0);
        QCOMPARE(row->toolTip(), tip ? name : QString());
    }

    // A setter that changes nothing paints nothing; a change paints once.
    void repaintOnlyOnChange()
    {
        QWidget window;
        auto *box = new MultiTextCheckBox(&window);
        box->setGeometry(0, 0, 318, 30);
        box->setLeftText("a");
        box->setRightText("b", "bb");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(box->paintCount() > 0);
        QTest::qWait(20);
        const int painted = box->paintCount();
        box->setLeftText("a");
        box->setRightText("b", "bb");
        box->setRightText2("", "");
        box->setShowRightText2(true);
        box->setLeftTextColor(QColor("#303133"));
        box->setRightTextColor(QColor("#A8ABB2"));
        QTest::qWait(20);
        QCOMPARE(box->paintCount(), painted);
        box->setRightText("b", "bbb");
        QTRY_VERIFY(box->paintCount() > painted);
        // Through the property system the reference is emptied.
        box->setProperty("rightText", "c");
        QCOMPARE(box->rightTextReference(), QString());
    }

    // Escape hides at once without s_hide; the log says so.
    void escape()
    {
        LogCatcher log;
        auto picker = makePicker(false, {library("A", "a", 1)});
        picker->show();
        QSignalSpy hidden(picker.get(), &MeetingSettingItemChoise::s_hide);
        QTest::keyClick(picker.get(), Qt::Key_Escape);
        QVERIFY(!picker->isVisible());
        QCOMPARE(hidden.count(), 0);
        QCOMPARE(log.count("keyPressEvent, ignore Key_Escape, key:"), 1);
    }
};

QTEST_MAIN(TstLibraryPicker)
#include "tst_librarypicker.moc"
