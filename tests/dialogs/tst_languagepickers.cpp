// The three language pickers offscreen: the multi-language picker's limit, OK, Cancel, reload and search;
// the target-language picker's built-in list, its one report per click and its recent block; the
// detected-language picker's whole-set reports, its limit with the class's own languages and its recent
// toggles; and the rows staying one per language however often a list is reloaded.

#include "../common/interfacelanguage.h"
#include "common.h"
#include "initresources.h"
#include "languagechoise.h"
#include "languagechoise2.h"
#include "languagechoise3.h"
#include "pickertestkit.h"
#include "toastinfodialog3.h"

#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace pickertest;

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A click on a row as the user makes it: press and release on the row itself.
void click(QAbstractButton *row)
{
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(8, row->height() / 2));
}

QVector<int> tickedIds(const LanguageChoise &picker)
{
    QVector<int> ids;
    for (const LanguageChoise::Item &item : picker.items())
        if (item.button->isChecked())
            ids << item.languageId;
    return ids;
}

// The look a recent button of the detected-language picker shows.
QString recentLook(const QPushButton *button)
{
    const QString sheet = button->styleSheet();
    if (sheet.contains("#E4E7ED"))
        return "greyed";
    if (sheet.contains("background-color: #FFFFFF") && sheet.contains("color: #6B2CE6"))
        return "ticked";
    if (sheet.contains("background-color: #F6F7FC") && sheet.contains("#303133"))
        return "normal";
    return sheet;
}

} // namespace

class TstLanguagePickers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { varnoltInitResources(); }
    void cleanup()
    {
        g_languageType = LanguageTypeZh;
        g_langList.clear();
    }

    // ---- the multi-language picker ----

    void multiForm_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // placeholder, heading, Cancel, OK
        QTest::newRow("chinese") << int(LanguageTypeZh)
                                 << QStringList{utf8("搜索语种名称"), utf8("全部语言"), utf8("取消"), utf8("确认")};
        QTest::newRow("english") << int(LanguageTypeEn)
                                 << QStringList{"Search Language Name", "All Languages", "Cancel", "OK"};
    }
    void multiForm()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        InterfaceLanguage lang(language);
        QTest::ignoreMessage(QtInfoMsg, "LanguageChoise::LanguageChoise");
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("^LanguageChoise::LanguageChoise finished, elapsedTime= \\d+  ms$"));
        QWidget owner;
        LanguageChoise picker(&owner);
        QCOMPARE(picker.objectName(), QString("LanguageChoise"));
        QCOMPARE(picker.size(), QSize(270, 400));
        QCOMPARE(picker.maxLangCount, 6);
        QVERIFY(picker.isWindow());
        QVERIFY(picker.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(picker.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!picker.testAttribute(Qt::WA_DeleteOnClose));
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(picker.findChild<QWidget *>("widget")->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 25.0);
        auto *search = picker.findChild<QLineEdit *>("lineEdit_search");
        QCOMPARE(search->size(), QSize(228, 32));
        QCOMPARE(search->placeholderText(), texts.at(0));
        QCOMPARE(picker.findChild<QLabel *>("label_3")->text(), texts.at(1));
        QCOMPARE(picker.findChild<QPushButton *>("pushButton2")->text(), texts.at(2));
        QCOMPARE(picker.findChild<QPushButton *>("pushButton1")->text(), texts.at(3));
        // The owner's "focus to the pop-up" lands in the search field.
        QCOMPARE(picker.focusProxy(), search);
    }

    void multiLimit_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("shown");   // languages the owner already shows: ids 1..shown
        QTest::addColumn<int>("ticks");   // new ticks, in list order after the shown ones
        QTest::addColumn<int>("accepted");
        QTest::addColumn<QString>("toast");
        QTest::newRow("6 of 6 shown: every tick taken back") << int(LanguageTypeZh) << 6 << 6 << 2 << 0
                                                             << utf8("最多可选择6个语种");
        QTest::newRow("4 shown, limit 6: the third new tick refused") << int(LanguageTypeZh) << 6 << 4 << 3 << 2
                                                                      << utf8("最多可选择6个语种");
        QTest::newRow("english toast") << int(LanguageTypeEn) << 6 << 4 << 3 << 2 << "Select up to 6 languages";
        QTest::newRow("full screen, 12 with 8 shown") << int(LanguageTypeZh) << 12 << 8 << 5 << 4
                                                      << utf8("最多可选择12个语种");
        QTest::newRow("12 from none shown") << int(LanguageTypeZh) << 12 << 0 << 13 << 12 << utf8("最多可选择12个语种");
        QTest::newRow("within the limit: no toast") << int(LanguageTypeZh) << 12 << 2 << 10 << 10 << QString();
    }
    // The limit counts the shown (disabled) boxes; a tick past it shows the toast and is taken back after
    // the event; OK reports only the accepted new ticks, in list order.
    void multiLimit()
    {
        QFETCH(int, language);
        QFETCH(int, limit);
        QFETCH(int, shown);
        QFETCH(int, ticks);
        QFETCH(int, accepted);
        QFETCH(QString, toast);
        InterfaceLanguage lang(language);
        QWidget owner;
        LanguageChoise picker(&owner);
        picker.loadLang(numbered(20));
        picker.maxLangCount = limit;
        QVector<int> shownIds;
        for (int id = 1; id <= shown; ++id)
            shownIds << id;
        picker.setSelectedLangs(shownIds);
        picker.show();
        for (int id = 1; id <= shown; ++id)
            QVERIFY(rowOf(picker, id)->isChecked() && !rowOf(picker, id)->isEnabled());
        for (int i = 0; i < ticks; ++i)
            click(rowOf(picker, shown + 1 + i));
        // The refused ticks are taken back by a queued call.
        QCoreApplication::processEvents();
        QVector<int> expected = shownIds;
        for (int i = 0; i < accepted; ++i)
            expected << shown + 1 + i;
        QCOMPARE(tickedIds(picker), expected);
        if (toast.isEmpty()) {
            QVERIFY(!picker.toast());
        } else {
            QVERIFY(picker.toast() && picker.toast()->isVisible());
            QCOMPARE(picker.toast()->text(), toast);
            QCOMPARE(picker.toast()->width(), language == LanguageTypeEn ? 255 : 205);
        }
        QSignalSpy chosen(&picker, &LanguageChoise::s_langch);
        click(picker.findChild<QPushButton *>("pushButton1"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), Common::joinIntVector(expected.mid(shown), ","));
    }

    // Unticking one of the new languages makes room for another.
    void multiUntickMakesRoom()
    {
        QWidget owner;
        LanguageChoise picker(&owner);
        picker.loadLang(numbered(10));
        picker.setSelectedLangs({1, 2, 3, 4});
        picker.show();
        click(rowOf(picker, 5));
        click(rowOf(picker, 6));
        click(rowOf(picker, 7));
        QCoreApplication::processEvents();
        QVERIFY(!rowOf(picker, 7)->isChecked());
        click(rowOf(picker, 5));
        click(rowOf(picker, 7));
        QCoreApplication::processEvents();
        QCOMPARE(tickedIds(picker), (QVector<int>{1, 2, 3, 4, 6, 7}));
        // A press on a shown (disabled) language changes nothing.
        click(rowOf(picker, 2));
        QCOMPARE(tickedIds(picker), (QVector<int>{1, 2, 3, 4, 6, 7}));
    }

    // OK with nothing new reports an empty text and slides out; Cancel reports nothing, and the next opening
    // starts from the owner's set again.
    void multiOkAndCancel()
    {
        QWidget owner;
        LanguageChoise picker(&owner);
        picker.loadLang(numbered(8));
        picker.setSelectedLangs({0, 2});
        QCOMPARE(picker.selectedLangs(), QVector<int>{2});
        picker.setAnchorRect(QRect(300, 300, 120, 36));
        picker.showRun();
        QTRY_VERIFY(!sliding(&picker));
        QSignalSpy chosen(&picker, &LanguageChoise::s_langch);
        QSignalSpy hidden(&picker, &LanguageChoise::s_hide);
        click(picker.findChild<QPushButton *>("pushButton1"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QString());
        QTRY_COMPARE(hidden.count(), 1);
        QVERIFY(!picker.isVisible());

        picker.showRun();
        click(rowOf(picker, 5));
        click(rowOf(picker, 3));
        click(picker.findChild<QPushButton *>("pushButton2"));
        QTRY_COMPARE(hidden.count(), 2);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(tickedIds(picker), (QVector<int>{2, 3, 5})); // kept while hidden...
        picker.setSelectedLangs({2});
        QCOMPARE(tickedIds(picker), QVector<int>{2}); // ...and gone at the next opening

        picker.showRun();
        click(rowOf(picker, 7));
        click(rowOf(picker, 4));
        click(picker.findChild<QPushButton *>("pushButton1"));
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), QString("4,7"));
    }

    // A second load renames the boxes at existing positions and appends; a reload while open rebuilds at
    // once: the shown languages ticked and disabled, the unconfirmed ticks gone, every box visible even with
    // a search text; limit and search text stay.
    void multiLoadAndReload()
    {
        QWidget owner;
        LanguageChoise picker(&owner);
        picker.loadLang(numbered(3));
        QList<QCheckBox *> first = rows(picker);
        picker.loadLang(numbered(5, 11));
        QCOMPARE(picker.items().size(), 5);
        QCOMPARE(rows(picker).mid(0, 3), first);
        QCOMPARE(rows(picker).at(0)->text(), utf8("语言11"));
        QCOMPARE(picker.items().value(1).languageId, 11);

        picker.maxLangCount = 12;
        picker.setSelectedLangs({12});
        picker.show();
        click(rowOf(picker, 13));
        picker.findChild<QLineEdit *>("lineEdit_search")->setText(utf8("语言14"));
        QCOMPARE(rowOf(picker, 13)->isVisible(), false);
        QTest::ignoreMessage(QtInfoMsg, "LanguageChoise reloadLang, data: 4 , langids: \"12,13,14,20\"");
        QTest::ignoreMessage(QtInfoMsg, "reloadLang finished, data: 4");
        QVector<LanguageItemData> next = numbered(3, 12);
        next << lang(20, "Twenty", utf8("二十"));
        picker.reloadLang(next);
        QCoreApplication::processEvents(); // rows added to a shown list appear from the event loop
        QCOMPARE(picker.items().size(), 4);
        for (QCheckBox *box : first)
            QVERIFY(!rows(picker).contains(box));
        QCOMPARE(tickedIds(picker), QVector<int>{12});
        QVERIFY(!rowOf(picker, 12)->isEnabled());
        for (QCheckBox *box : rows(picker))
            QVERIFY(box->isVisible());
        QCOMPARE(picker.maxLangCount, 12);
        QCOMPARE(picker.findChild<QLineEdit *>("lineEdit_search")->text(), utf8("语言14"));
        // An empty list changes nothing on a load, and empties the list on a reload.
        picker.loadLang({});
        QCOMPARE(picker.items().size(), 4);
        picker.reloadLang({});
        QCOMPARE(picker.items().size(), 0);
    }

    void multiSearch_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVector<int>>("visible");
        QTest::newRow("empty shows all") << int(LanguageTypeEn) << QString() << QVector<int>{1, 2, 3, 4, 6, 7, 11, 13};
        QTest::newRow("lower case finds capitals") << int(LanguageTypeEn) << "jap" << QVector<int>{3};
        QTest::newRow("inside the name") << int(LanguageTypeEn) << "ENCH" << QVector<int>{4};
        QTest::newRow("several") << int(LanguageTypeEn) << "an" << QVector<int>{3, 6, 7, 11};
        QTest::newRow("chinese names") << int(LanguageTypeZh) << utf8("语") << QVector<int>{2, 3, 4, 6, 7, 11, 13};
        QTest::newRow("english text in the chinese interface") << int(LanguageTypeZh) << "English" << QVector<int>{};
    }
    // Only the name shown is searched, in any case; hidden boxes keep their ticks.
    void multiSearch()
    {
        QFETCH(int, language);
        QFETCH(QString, text);
        QFETCH(QVector<int>, visible);
        InterfaceLanguage lang(language);
        QWidget owner;
        LanguageChoise picker(&owner);
        picker.loadLang(serviceList());
        picker.show();
        click(rowOf(picker, 1));
        picker.findChild<QLineEdit *>("lineEdit_search")->setText(text);
        QVector<int> shown;
        for (const LanguageChoise::Item &item : picker.items())
            if (item.button->isVisible())
                shown << item.languageId;
        QCOMPARE(shown, visible);
        QVERIFY(rowOf(picker, 1)->isChecked());
    }

    // A language whose id is -1 is listed with a disabled box in every picker.
    void disabledLanguage()
    {
        QVector<LanguageItemData> list = numbered(2);
        list << lang(-1, "Unavailable", utf8("不可用"));
        QWidget owner;
        LanguageChoise multi(&owner);
        multi.loadLang(list);
        QVERIFY(!rowOf(multi, -1)->isEnabled());
        LanguageChoise2 single(&owner);
        single.loadLang(list);
        QVERIFY(!rowOf(single, -1)->isEnabled());
        LanguageChoise3 detect(&owner);
        detect.loadLang(list);
        QVERIFY(!rowOf(detect, -1)->isEnabled());
        QVERIFY(rowOf(detect, 1)->isEnabled());
    }

    // ---- the target-language picker ----

    // Before the service's list: 18 languages by their own names, exactly (a Latin P in the Russian name,
    // a blank at the end of the Burmese one); the detected-language picker offers the same.
    void builtInList()
    {
        const QVector<QPair<int, QString>> expected = {
            {1, utf8("中文")},       {2, "English"},           {3, utf8("日本語")},     {4, utf8("Français")},
            {6, utf8("Pусский")},    {7, utf8("한국어")},       {11, utf8("Español")},   {13, utf8("العربية")},
            {14, utf8("Türkçe")},    {19, "Bahasa Melayu"},    {23, utf8("हिन्दी")},      {27, utf8("Українська")},
            {32, "Polski"},          {33, utf8("Română")},     {35, utf8("Čeština")},   {37, "Magyar"},
            {39, utf8("עִברִית")},     {44, utf8("ဗာရမ် ")}};
        QWidget owner;
        LanguageChoise2 single(&owner);
        single.loadDefaultLangs();
        LanguageChoise3 detect(&owner);
        detect.loadDefaultLangs();
        QCOMPARE(single.items().size(), 18);
        QCOMPARE(detect.items().size(), 18);
        int position = 1;
        for (const auto &e : expected) {
            QCOMPARE(single.items().value(position).languageId, e.first);
            QCOMPARE(single.items().value(position).button->text(), e.second);
            QCOMPARE(detect.items().value(position).languageId, e.first);
            QCOMPARE(detect.items().value(position).button->text(), e.second);
            ++position;
        }
        const QString russian = single.items().value(5).button->text();
        QCOMPARE(russian.at(0), QChar('P'));
        QCOMPARE(russian.at(0).unicode(), ushort(0x50));
        QVERIFY(single.items().value(18).button->text().endsWith(' '));
        // Nothing is stored as the service's list.
        QVERIFY(single.langList().isEmpty());
        QCOMPARE(single.langNameById(1), QString());
    }

    void singleOneReportPerClick_data()
    {
        QTest::addColumn<QStringList>("loads");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("one load") << QStringList{"service"} << 3 << 3 << utf8("日语");
        QTest::newRow("two loads") << QStringList{"service", "service"} << 3 << 3 << utf8("日语");
        QTest::newRow("built-in then the service's") << QStringList{"default", "service"} << 2 << 2 << utf8("英语");
        QTest::newRow("renamed by a second load") << QStringList{"service", "numbered"} << 2 << 32 << utf8("语言32");
        QTest::newRow("a reload") << QStringList{"service", "reload"} << 4 << 34 << utf8("语言34");
        QTest::newRow("two reloads") << QStringList{"reload", "reload"} << 1 << 31 << utf8("语言31");
    }
    // However the list got there, a click on a language reports that language once and slides out.
    void singleOneReportPerClick()
    {
        QFETCH(QStringList, loads);
        QFETCH(int, position);
        QFETCH(int, id);
        QFETCH(QString, name);
        QWidget owner;
        LanguageChoise2 picker(&owner);
        for (const QString &load : loads) {
            if (load == "service")
                picker.loadLang(serviceList());
            else if (load == "default")
                picker.loadDefaultLangs();
            else if (load == "numbered")
                picker.loadLang(numbered(4, 31));
            else
                picker.reloadLang(numbered(5, 31));
        }
        picker.setAnchorRect(QRect(400, 200, 175, 40));
        picker.showRun();
        QSignalSpy chosen(&picker, &LanguageChoise2::s_langch);
        QSignalSpy hidden(&picker, &LanguageChoise2::s_hide);
        QTest::ignoreMessage(QtInfoMsg, QString("lang button clicked: \"%1\"").arg(name).toUtf8().constData());
        click(picker.items().value(position).button);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), id);
        QCOMPARE(chosen.at(0).at(1).toString(), name);
        QTRY_COMPARE(hidden.count(), 1);
        QVERIFY(!picker.isVisible());
        QCOMPARE(chosen.count(), 1);
    }

    void recentBlock_data()
    {
        QTest::addColumn<QStringList>("names"); // the names of ids 1, 2, 3
        QTest::addColumn<QVector<int>>("recent");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("shown"); // recent buttons shown, in order of the ids
        const QString longName = utf8("一个很长很长很长很长很长很长的语种名字");
        const QString medium = utf8("八个字的语种名字");
        QTest::newRow("three short names, one row") << QStringList{utf8("中文"), utf8("英语"), utf8("日语")}
                                                    << QVector<int>{1, 2, 3} << 88
                                                    << QStringList{"pushButton_1", "pushButton_2", "pushButton_3"};
        // The second does not fit after the first, the third fits after the second.
        QTest::newRow("a second name on the next row") << QStringList{medium, medium, utf8("日语")}
                                                      << QVector<int>{1, 2, 3} << 124
                                                      << QStringList{"pushButton_1", "pushButton_4", "pushButton_5"};
        QTest::newRow("a long third name, two rows") << QStringList{utf8("中文"), utf8("英语"), longName}
                                                     << QVector<int>{1, 2, 3} << 124
                                                     << QStringList{"pushButton_1", "pushButton_2", "pushButton_4"};
        QTest::newRow("long names, three rows") << QStringList{longName, longName, longName} << QVector<int>{1, 2, 3}
                                                << 160 << QStringList{"pushButton_1", "pushButton_4", "pushButton_6"};
        // A long second name leaves no room beside it for the third.
        QTest::newRow("a long second name, three rows") << QStringList{utf8("中文"), longName, utf8("日语")}
                                                        << QVector<int>{1, 2, 3} << 160
                                                        << QStringList{"pushButton_1", "pushButton_4", "pushButton_6"};
        QTest::newRow("one language") << QStringList{utf8("中文"), utf8("英语"), utf8("日语")} << QVector<int>{2} << 88
                                      << QStringList{"pushButton_1"};
    }
    // One, two or three rows of recent buttons, each (text width + 20) x 30, names from the service's list;
    // a click reports the language like any other.
    void recentBlock()
    {
        QFETCH(QStringList, names);
        QFETCH(QVector<int>, recent);
        QFETCH(int, height);
        QFETCH(QStringList, shown);
        QWidget owner;
        LanguageChoise2 picker(&owner);
        QVector<LanguageItemData> list;
        for (int i = 0; i < 3; ++i)
            list << lang(i + 1, names.at(i), names.at(i));
        picker.loadLang(list);
        auto *block = picker.findChild<QWidget *>("widget_2");
        QVERIFY(block->isHidden());
        picker.setRecentlyUsedLangs(recent);
        picker.show();
        QVERIFY(block->isVisible());
        QCOMPARE(block->size(), QSize(228, height));
        QStringList visible;
        for (int i = 1; i <= 6; ++i) {
            auto *button = picker.findChild<QPushButton *>(QString("pushButton_%1").arg(i));
            if (button->isVisible())
                visible << button->objectName();
        }
        QCOMPARE(visible, shown);
        for (int i = 0; i < shown.size(); ++i) {
            auto *button = picker.findChild<QPushButton *>(shown.at(i));
            QCOMPARE(button->text(), names.at(recent.at(i) - 1));
            QCOMPARE(button->size(), QSize(button->fontMetrics().horizontalAdvance(button->text()) + 20, 30));
        }
        QVERIFY(picker.findChild<QWidget *>("widget_4")->isVisible() == (height > 88));
        QVERIFY(picker.findChild<QWidget *>("widget_5")->isVisible() == (height > 124));

        QSignalSpy chosen(&picker, &LanguageChoise2::s_langch);
        QTest::ignoreMessage(QtInfoMsg, QString("lang button clicked: langid %1 , name \"%2\"")
                                            .arg(recent.last()).arg(names.at(recent.last() - 1)).toUtf8().constData());
        click(picker.findChild<QPushButton *>(shown.last()));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), recent.last());
        // An empty list hides the block, headings and rule with it.
        picker.setRecentlyUsedLangs({});
        QVERIFY(!block->isVisible());
    }

    // Recent names come from the service's list only: before it, empty 20 px buttons; a reload leaves the
    // names found at the block's last update; updating the block again moves a button to its new language
    // with one report per click.
    void recentNamesFromTheServiceList()
    {
        QWidget owner;
        LanguageChoise2 picker(&owner);
        picker.loadDefaultLangs();
        picker.setRecentlyUsedLangs({3, 1});
        auto *first = picker.findChild<QPushButton *>("pushButton_1");
        QCOMPARE(first->text(), QString());
        QCOMPARE(first->size(), QSize(20, 30));

        picker.loadLang(serviceList());
        picker.setRecentlyUsedLangs({3, 1});
        QCOMPARE(first->text(), utf8("日语"));
        picker.reloadLang(numbered(3));
        QCOMPARE(first->text(), utf8("日语"));
        picker.setRecentlyUsedLangs({2, 3});
        picker.setRecentlyUsedLangs({1, 3});
        QCOMPARE(first->text(), utf8("语言1"));
        picker.show();
        QSignalSpy chosen(&picker, &LanguageChoise2::s_langch);
        click(first);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 1);
    }

    void singleSearchLeavesTheRecentBlock()
    {
        InterfaceLanguage english(LanguageTypeEn);
        QWidget owner;
        LanguageChoise2 picker(&owner);
        picker.loadLang(serviceList());
        picker.setRecentlyUsedLangs({2});
        picker.show();
        QTest::keyClicks(picker.findChild<QLineEdit *>("lineEdit_search"), "SPAN");
        QVector<int> shown;
        for (const LanguageChoise2::Item &item : picker.items())
            if (item.button->isVisible())
                shown << item.languageId;
        QCOMPARE(shown, QVector<int>{11});
        QVERIFY(picker.findChild<QPushButton *>("pushButton_1")->isVisible());
    }

    // ---- the detected-language picker ----

    void detectForm()
    {
        QTest::ignoreMessage(QtInfoMsg, "LanguageChoise3::LanguageChoise3");
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("^LanguageChoise3::LanguageChoise3 finished, elapsedTime= \\d+  ms$"));
        QWidget owner;
        LanguageChoise3 picker(&owner);
        QCOMPARE(picker.objectName(), QString("LanguageChoise3"));
        QCOMPARE(picker.size(), QSize(480, 345));
        QCOMPARE(picker.minimumSize(), QSize(460, 345));
        QCOMPARE(picker.maxLangCount, 6);
        QCOMPARE(picker.findChild<QLineEdit *>("lineEdit_search")->size(), QSize(418, 32));
        picker.loadLang(numbered(2));
        QCOMPARE(rows(picker).first()->size(), QSize(438, 30));
        QCOMPARE(rows(picker).first()->focusPolicy(), Qt::NoFocus);
    }

    // With two own languages and the limit 10, eight extras are taken one by one, each reported as the whole
    // set; the ninth tick is taken back with the toast and ends in one more report of the same eight.
    void detectLimit()
    {
        QWidget owner;
        LanguageChoise3 picker(&owner);
        picker.maxLangCount = 10;
        picker.loadLang(numbered(12));
        picker.resetCheckBoxes();
        picker.setSelectedLangs({1, 2});
        picker.setCheckedLangs({});
        picker.show();
        QSignalSpy reported(&picker, &LanguageChoise3::s_langch);
        QStringList sets;
        QVector<int> extras;
        for (int id = 3; id <= 10; ++id) {
            click(rowOf(picker, id));
            extras << id;
            sets << Common::joinIntVector(extras, ",");
        }
        QCOMPARE(reported.count(), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(reported.at(i).at(0).toString(), sets.at(i));
        QVERIFY(!picker.toast());

        click(rowOf(picker, 11));
        QCOMPARE(reported.count(), 8); // nothing yet: the tick is taken back after this event
        QVERIFY(picker.toast() && picker.toast()->isVisible());
        QCOMPARE(picker.toast()->text(), utf8("最多可选择10个语种"));
        QTRY_VERIFY(!rowOf(picker, 11)->isChecked());
        QCOMPARE(reported.count(), 9);
        QCOMPARE(reported.at(8).at(0).toString(), QString("3,4,5,6,7,8,9,10"));
        QCOMPARE(picker.extraLangs(), extras);
        QCoreApplication::processEvents();
        QCOMPARE(reported.count(), 9);
    }

    // Unticking reports the set without the language; ticking it again puts it at the end.
    void detectUntickAndTickAgain()
    {
        QWidget owner;
        LanguageChoise3 picker(&owner);
        picker.loadLang(numbered(8));
        picker.setSelectedLangs({1});
        picker.setCheckedLangs({0, 4, 2, 6});
        QCOMPARE(picker.extraLangs(), (QVector<int>{4, 2, 6}));
        picker.show();
        QSignalSpy reported(&picker, &LanguageChoise3::s_langch);
        click(rowOf(picker, 4));
        click(rowOf(picker, 4));
        QCOMPARE(reported.count(), 2);
        QCOMPARE(reported.at(0).at(0).toString(), QString("2,6"));
        QCOMPARE(reported.at(1).at(0).toString(), QString("2,6,4"));
        // The class's own language is not the user's to change.
        click(rowOf(picker, 1));
        QCOMPARE(reported.count(), 2);
        QVERIFY(rowOf(picker, 1)->isChecked());
    }

    // Ticks made by the owner and by loading report nothing and leave both lists alone.
    void detectProgrammaticTicksAreSilent()
    {
        QWidget owner;
        LanguageChoise3 picker(&owner);
        QSignalSpy reported(&picker, &LanguageChoise3::s_langch);
        picker.setSelectedLangs({1, 2});
        picker.setCheckedLangs({5, 3});
        picker.loadLang(numbered(6));
        QCOMPARE(rowOf(picker, 1)->isChecked(), true);
        QCOMPARE(rowOf(picker, 1)->isEnabled(), false);
        QCOMPARE(rowOf(picker, 5)->isChecked(), true);
        QCOMPARE(rowOf(picker, 5)->isEnabled(), true);
        QCOMPARE(rowOf(picker, 4)->isChecked(), false);
        picker.reloadLang(numbered(7));
        QVERIFY(rowOf(picker, 3)->isChecked() && rowOf(picker, 2)->isChecked() && !rowOf(picker, 2)->isEnabled());
        picker.resetCheckBoxes();
        QVERIFY(!rowOf(picker, 1)->isChecked() && rowOf(picker, 1)->isEnabled());
        picker.setSelectedLangs({2});
        picker.setCheckedLangs({7});
        QCoreApplication::processEvents();
        QCOMPARE(reported.count(), 0);
        QCOMPARE(picker.selectedLangs(), QVector<int>{2});
        QCOMPARE(picker.extraLangs(), QVector<int>{7});
    }

    void detectRecentNames_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("english 15 whole") << int(LanguageTypeEn) << "Abcdefghijklmno" << "Abcdefghijklmno";
        QTest::newRow("english 16 cut") << int(LanguageTypeEn) << "Abcdefghijklmnop" << "Abcdefghijklmno...";
        QTest::newRow("chinese 7 whole") << int(LanguageTypeZh) << utf8("一二三四五六七") << utf8("一二三四五六七");
        QTest::newRow("chinese 8 cut") << int(LanguageTypeZh) << utf8("一二三四五六七八") << utf8("一二三四五六七...");
    }
    // The recent row's names are cut like the chips: 15 characters in English, 7 otherwise.
    void detectRecentNames()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        InterfaceLanguage lang(language);
        QWidget owner;
        LanguageChoise3 picker(&owner);
        picker.loadLang({pickertest::lang(5, name, name)});
        picker.setRecentlyUsedLangs({5});
        QCOMPARE(picker.langNameById(5), shown);
        QCOMPARE(picker.findChild<QPushButton *>("pushButton_1")->text(), shown);
        // Missing from the list: an empty 20 px button.
        picker.setRecentlyUsedLangs({9});
        QCOMPARE(picker.findChild<QPushButton *>("pushButton_1")->text(), QString());
        QCOMPARE(picker.findChild<QPushButton *>("pushButton_1")->width(), 20);
    }

    // The three looks of the recent buttons and what a click on each does.
    void detectRecentToggles()
    {
        QWidget owner;
        LanguageChoise3 picker(&owner);
        picker.maxLangCount = 4;
        picker.loadLang(serviceList());
        picker.setSelectedLangs({1, 2});
        picker.setCheckedLangs({3});
        picker.setRecentlyUsedLangs({1, 3, 4});
        picker.show();
        auto *own = picker.findChild<QPushButton *>("pushButton_1");
        auto *extra = picker.findChild<QPushButton *>("pushButton_2");
        auto *other = picker.findChild<QPushButton *>("pushButton_3");
        QVERIFY(!picker.findChild<QWidget *>("widget_2")->isHidden());
        QCOMPARE(recentLook(own), QString("greyed"));
        QCOMPARE(own->cursor().shape(), Qt::ForbiddenCursor);
        QVERIFY(own->styleSheet().contains("opacity: 0.7"));
        QCOMPARE(recentLook(extra), QString("ticked"));
        QCOMPARE(recentLook(other), QString("normal"));
        QCOMPARE(other->cursor().shape(), Qt::PointingHandCursor);

        QSignalSpy reported(&picker, &LanguageChoise3::s_langch);
        click(own); // a class language: nothing
        QCOMPARE(reported.count(), 0);
        QCOMPARE(recentLook(own), QString("greyed"));

        QTest::ignoreMessage(QtInfoMsg, QString("lang button clicked: langid 3 , name \"%1\"").arg(utf8("日语")).toUtf8().constData());
        click(extra); // unticks its box, reports the smaller set, takes the normal look
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.at(0).at(0).toString(), QString());
        QVERIFY(!rowOf(picker, 3)->isChecked());
        QCOMPARE(recentLook(extra), QString("normal"));
        click(other);
        QCOMPARE(reported.at(1).at(0).toString(), QString("4"));
        QCOMPARE(recentLook(other), QString("ticked"));
        QCoreApplication::processEvents();
        QCOMPARE(recentLook(other), QString("ticked"));

        // Past the limit (two own, 4 and 3 ticked, limit 4): the tick is refused and the button, ticked
        // for a moment, follows its box back to the normal look.
        click(rowOf(picker, 6));
        QCOMPARE(reported.at(2).at(0).toString(), QString("4,6"));
        click(extra);
        QCOMPARE(recentLook(extra), QString("ticked"));
        QVERIFY(picker.toast()->isVisible());
        QTRY_VERIFY(!rowOf(picker, 3)->isChecked());
        QTRY_COMPARE(recentLook(extra), QString("normal"));
        QCOMPARE(reported.last().at(0).toString(), QString("4,6"));
    }

    // ---- all three ----

    // However often a list is reloaded, each picker holds one row per language.
    void hundredReloads()
    {
        QWidget owner;
        LanguageChoise multi(&owner);
        LanguageChoise2 single(&owner);
        LanguageChoise3 detect(&owner);
        multi.loadLang(numbered(30));
        single.loadLang(numbered(30));
        detect.loadLang(numbered(30));
        multi.setSelectedLangs({2, 3});
        detect.setSelectedLangs({1});
        detect.setCheckedLangs({4, 5});
        for (int i = 0; i < 100; ++i) {
            const QVector<LanguageItemData> list = numbered(20 + i % 11);
            multi.reloadLang(list);
            single.reloadLang(list);
            detect.reloadLang(list);
            if (i % 10 == 0)
                QCoreApplication::processEvents();
        }
        const int count = 20 + 99 % 11;
        QCOMPARE(rowsInPage<QCheckBox>(&multi, "checkBox_"), count);
        QCOMPARE(rowsInPage<QPushButton>(&single, "pushButtonLang_"), count);
        QCOMPARE(rowsInPage<QCheckBox>(&detect, "checkBox_"), count);
        QCOMPARE(multi.items().size(), count);
        QCOMPARE(single.items().size(), count);
        QCOMPARE(detect.items().size(), count);
        // The lists' own ticks survived every reload, and a click still reports once.
        QCOMPARE(tickedIds(multi), (QVector<int>{2, 3}));
        QVERIFY(rowOf(detect, 4)->isChecked() && rowOf(detect, 5)->isChecked());
        single.show();
        QSignalSpy chosen(&single, &LanguageChoise2::s_langch);
        click(rowOf(single, 7));
        QCOMPARE(chosen.count(), 1);
    }
};

QTEST_MAIN(TstLanguagePickers)
#include "tst_languagepickers.moc"
