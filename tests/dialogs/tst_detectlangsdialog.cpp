// The detected-language dialog offscreen: its chips (text, fixed and removable, removal), the lists the
// main window gives it and a new service list, its answers, the picker it opens under the chips and the
// chips following the picker; and the font-size dialog's answers.

#include "../common/interfacelanguage.h"
#include "common.h"
#include "detectlangitem.h"
#include "detectlanglistwidget.h"
#include "detectlangsdialog.h"
#include "flowlayout.h"
#include "fontsizedialog.h"
#include "initresources.h"
#include "languagechoise3.h"
#include "pickertestkit.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

using namespace pickertest;

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

QVector<int> chipIds(const DetectLangsDialog &dialog)
{
    QVector<int> ids;
    for (DetectLangItem *chip : dialog.chipArea()->chips())
        ids << chip->languageId();
    return ids;
}

QVector<bool> chipClosable(const DetectLangsDialog &dialog)
{
    QVector<bool> closable;
    for (DetectLangItem *chip : dialog.chipArea()->chips())
        closable << chip->isClosable();
    return closable;
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(widget->width() / 2, widget->height() / 2));
}

// An owner like the main window, to centre on.
std::unique_ptr<QWidget> makeOwner()
{
    auto owner = std::make_unique<QWidget>();
    owner->setGeometry(100, 60, 1200, 750);
    owner->show();
    return owner;
}

} // namespace

class TstDetectLangsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { varnoltInitResources(); }
    void init() { g_langList = serviceList(); }
    void cleanup()
    {
        g_langList.clear();
        g_languageType = LanguageTypeZh;
    }

    void chipText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("english, 15 whole") << int(LanguageTypeEn) << "Portuguese (BR)" << "Portuguese (BR)";
        QTest::newRow("english, 16 cut to 15") << int(LanguageTypeEn) << "Portuguese (Bra)" << "Portuguese (Bra...";
        QTest::newRow("english, 8 whole") << int(LanguageTypeEn) << "Estonian" << "Estonian";
        QTest::newRow("chinese, 7 whole") << int(LanguageTypeZh) << utf8("中文（繁体中文") << utf8("中文（繁体中文");
        QTest::newRow("chinese, 8 cut to 7") << int(LanguageTypeZh) << utf8("中文（繁体中文）") << utf8("中文（繁体中文...");
        QTest::newRow("chinese interface, a latin name of 8") << int(LanguageTypeZh) << "Estonian" << "Estonia...";
    }
    // A chip shows at most 15 characters in the English interface and 7 in any other, then "..."; the full
    // name stays in the chip.
    void chipText()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        InterfaceLanguage lang(language);
        DetectLangItem chip(9, name, true);
        QCOMPARE(chip.shownText(), shown);
        QCOMPARE(chip.label()->text(), shown);
        QCOMPARE(chip.name(), name);
        QCOMPARE(chip.languageId(), 9);
        QCOMPARE(chip.label()->font().pixelSize(), 14);
    }

    // Fixed chips have no close button; a removable chip's close button (14 x 14) reports the chip.
    void chipKinds()
    {
        DetectLangItem fixed(1, "A", false);
        QVERIFY(!fixed.isClosable());
        QVERIFY(!fixed.findChild<QPushButton *>());
        DetectLangItem removable(2, "B", true);
        QCOMPARE(removable.closeButton()->size(), QSize(14, 14));
        QCOMPARE(removable.closeButton()->cursor().shape(), Qt::PointingHandCursor);
        QSignalSpy closed(&removable, &DetectLangItem::s_deleteItem);
        click(removable.closeButton());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.at(0).at(0).value<DetectLangItem *>(), &removable);
    }

    void form_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("chinese") << int(LanguageTypeZh) << QStringList{utf8("识别语种"), utf8("取消"), utf8("确认")};
        QTest::newRow("english") << int(LanguageTypeEn) << QStringList{"Detect Languages", "Cancel", "OK"};
    }
    void form()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        InterfaceLanguage lang(language);
        auto owner = makeOwner();
        DetectLangsDialog dialog(owner.get());
        QCOMPARE(dialog.objectName(), QString("DetectLangsDialog"));
        QCOMPARE(dialog.size(), QSize(540, 268));
        QCOMPARE(dialog.windowTitle(), language == LanguageTypeEn ? QString("Varnolt") : QString::fromUtf8("Quessant会议同传"));
        QVERIFY(dialog.windowFlags() & Qt::Tool);
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(dialog.testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(dialog.findChild<QLabel *>("label_2")->text(), texts.at(0));
        QVERIFY(dialog.findChild<QLabel *>("label_2")->font().bold());
        QCOMPARE(dialog.findChild<QPushButton *>("pushButton2")->text(), texts.at(1));
        QCOMPARE(dialog.findChild<QPushButton *>("pushButton1")->text(), texts.at(2));
        QCOMPARE(dialog.findChild<QWidget *>("widget3")->height(), 120);
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(dialog.findChild<QWidget *>("widget1")->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 25.0);
        QCOMPARE(dialog.geometry().center(), owner->geometry().center());
        // The chip area: hidden until the dialog shows, then laid over the chip frame.
        QVERIFY(dialog.chipArea()->isHidden());
        QCOMPARE(dialog.chipArea()->parentWidget(), &dialog);
        dialog.show();
        auto *frame = dialog.findChild<QWidget *>("widgetDetectLangs");
        QCOMPARE(dialog.chipArea()->geometry(), QRect(frame->mapTo(&dialog, QPoint(0, 0)), frame->size()));
        QVERIFY(dialog.chipArea()->isVisible());
        auto *flow = dialog.chipArea()->flowLayout();
        QCOMPARE(flow->contentsMargins(), QMargins(6, 6, 6, 6));
        QCOMPARE(flow->horizontalSpacing(), 5);
        QCOMPARE(flow->verticalSpacing(), 5);
    }

    // What the main window gives: fixed chips (every chip removed first), removable ones appended; names
    // from the service's list in the interface language, empty for an id it lacks.
    void fixedAndExtraChips()
    {
        DetectLangsDialog dialog;
        dialog.setFixedLangs({1, 2});
        dialog.setExtraLangs({3, 3, 99});
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 3, 3, 99}));
        QCOMPARE(chipClosable(dialog), (QVector<bool>{false, false, true, true, true}));
        QCOMPARE(dialog.chipArea()->chips().at(0)->name(), utf8("中文"));
        QCOMPARE(dialog.chipArea()->chips().at(4)->name(), QString());
        // Without setFixedLangs first, the old chips stay and the new ones come after them.
        dialog.setExtraLangs({4});
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 3, 3, 99, 4}));
        QCOMPARE(dialog.extraLangs(), QVector<int>{4});
        // setFixedLangs alone takes the removable chips out of view; the extra ids stay.
        dialog.setFixedLangs({2});
        QCOMPARE(chipIds(dialog), QVector<int>{2});
        QCOMPARE(dialog.extraLangs(), QVector<int>{4});
        {
            InterfaceLanguage english(LanguageTypeEn);
            dialog.setExtraLangs({7});
            QCOMPARE(dialog.chipArea()->chips().last()->name(), QString("Korean"));
        }
    }

    // A new service list drops the chips of ids it lacks and the repeats, fixed and removable alike.
    void reloadDropsUnknownAndRepeated()
    {
        DetectLangsDialog dialog;
        dialog.loadLang(serviceList());
        dialog.setFixedLangs({1, 1, 2});
        dialog.setExtraLangs({3, 99, 4, 3, 6});
        dialog.reloadLang(serviceList().mid(0, 4)); // 1, 2, 3, 4
        QCOMPARE(dialog.fixedLangs(), (QVector<int>{1, 2}));
        QCOMPARE(dialog.extraLangs(), (QVector<int>{3, 4}));
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 3, 4}));
        QCOMPARE(chipClosable(dialog), (QVector<bool>{false, false, true, true}));
        QCOMPARE(dialog.langList().size(), 4);
        QSignalSpy chosen(&dialog, &DetectLangsDialog::s_langch);
        dialog.show();
        click(dialog.findChild<QPushButton *>("pushButton1"));
        QCOMPARE(chosen.at(0).at(0).toString(), QString("3,4"));
    }

    // OK hides the dialog and reports the removable languages (empty for none); Cancel and the close button
    // only hide; a chip closed before Cancel stays closed and is not reported.
    void answers()
    {
        auto owner = makeOwner();
        DetectLangsDialog dialog(owner.get());
        QPointer<DetectLangsDialog> alive(&dialog);
        dialog.setFixedLangs({1, 2});
        dialog.setExtraLangs({});
        dialog.show();
        QSignalSpy chosen(&dialog, &DetectLangsDialog::s_langch);
        QTest::ignoreMessage(QtInfoMsg, "on_pushButton1_clicked");
        click(dialog.findChild<QPushButton *>("pushButton1"));
        QVERIFY(dialog.isHidden());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QString());

        dialog.setFixedLangs({1, 2});
        dialog.setExtraLangs({3, 4, 6});
        dialog.show();
        DetectLangItem *four = dialog.chipArea()->chips().at(3);
        QCOMPARE(four->languageId(), 4);
        click(four->closeButton());
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 3, 6}));
        QCOMPARE(dialog.extraLangs(), (QVector<int>{3, 4, 6})); // the removal reaches the dialog queued
        QTRY_COMPARE(dialog.extraLangs(), (QVector<int>{3, 6}));
        QTest::ignoreMessage(QtInfoMsg, "on_pushButton2_clicked");
        click(dialog.findChild<QPushButton *>("pushButton2"));
        QVERIFY(dialog.isHidden());
        dialog.show();
        QTest::ignoreMessage(QtInfoMsg, "on_pushButtonClose_clicked");
        click(dialog.findChild<QPushButton *>("pushButtonClose"));
        QVERIFY(dialog.isHidden());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 3, 6}));
        dialog.show();
        click(dialog.findChild<QPushButton *>("pushButton1"));
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(1).at(0).toString(), QString("3,6"));
        // Hidden, never closed: still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
    }

    // The first click on the chips makes the picker (limit 10, the dialog's list, or the built-in languages
    // without one) and every click fills it from the dialog's lists and anchors it under the chip frame.
    void pickerOpening_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::newRow("service list") << true;
        QTest::newRow("built-in languages") << false;
    }
    void pickerOpening()
    {
        QFETCH(bool, withList);
        auto owner = makeOwner();
        DetectLangsDialog dialog(owner.get());
        if (withList)
            dialog.loadLang(serviceList());
        dialog.setFixedLangs({1, 2});
        dialog.setExtraLangs({4, 3});
        dialog.setRecentlyUsedLangs({7, 1});
        QVERIFY(!dialog.picker());
        dialog.show();
        QTest::ignoreMessage(QtInfoMsg, "widgetDetectLangsClicked");
        click(dialog.chipArea());
        LanguageChoise3 *picker = dialog.picker();
        QVERIFY(picker);
        QCOMPARE(picker->parentWidget(), &dialog);
        QCOMPARE(picker->maxLangCount, 10);
        QCOMPARE(picker->items().size(), withList ? 8 : 18);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->selectedLangs(), (QVector<int>{1, 2}));
        QCOMPARE(picker->extraLangs(), (QVector<int>{4, 3}));
        QVERIFY(rowOf(*picker, 1)->isChecked() && !rowOf(*picker, 1)->isEnabled());
        QVERIFY(rowOf(*picker, 3)->isChecked() && rowOf(*picker, 3)->isEnabled());
        QVERIFY(!rowOf(*picker, 6)->isChecked());
        QVERIFY(picker->findChild<QWidget *>("widget_2")->isVisible());
        auto *frame = dialog.findChild<QWidget *>("widgetDetectLangs");
        QCOMPARE(picker->anchorRect(), QRect(frame->mapToGlobal(QPoint(1, 8)), frame->size()));

        // The next opening starts from the dialog's lists again.
        click(rowOf(*picker, 6));
        dialog.setFixedLangs({1});
        dialog.setExtraLangs({2});
        click(dialog.chipArea());
        QCOMPARE(dialog.picker(), picker);
        QCOMPARE(picker->selectedLangs(), QVector<int>{1});
        QCOMPARE(picker->extraLangs(), QVector<int>{2});
        QVERIFY(!rowOf(*picker, 6)->isChecked());
        QVERIFY(!rowOf(*picker, 3)->isChecked());
    }

    // Every change in the picker replaces the removable chips at once (after the event); OK then reports
    // them. A new service list reaches the open picker too.
    void chipsFollowThePicker()
    {
        DetectLangsDialog dialog;
        dialog.loadLang(serviceList());
        dialog.setFixedLangs({1, 2});
        dialog.setExtraLangs({3});
        dialog.show();
        click(dialog.chipArea());
        LanguageChoise3 *picker = dialog.picker();
        click(rowOf(*picker, 7));
        click(rowOf(*picker, 3));
        QTRY_COMPARE(chipIds(dialog), (QVector<int>{1, 2, 7}));
        QCOMPARE(chipClosable(dialog), (QVector<bool>{false, false, true}));
        QCOMPARE(dialog.extraLangs(), QVector<int>{7});
        QTest::ignoreMessage(QtInfoMsg, "slot_langch3result, lang: \"4,x,11\"");
        dialog.slot_langch3result("4,x,11");
        QCOMPARE(dialog.extraLangs(), (QVector<int>{4, 11}));
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 4, 11}));

        dialog.reloadLang(serviceList().mid(0, 5));
        QCOMPARE(picker->items().size(), 5);
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 4}));
        QSignalSpy chosen(&dialog, &DetectLangsDialog::s_langch);
        click(dialog.findChild<QPushButton *>("pushButton1"));
        QCOMPARE(chosen.at(0).at(0).toString(), QString("4"));
        QTRY_VERIFY(!picker->isVisible());
    }

    // However often the list is reloaded, one chip per kept id and one picker row per language.
    void hundredReloads()
    {
        DetectLangsDialog dialog;
        dialog.loadLang(numbered(30));
        dialog.setFixedLangs({1, 2});
        dialog.setExtraLangs({3, 5, 8});
        dialog.show();
        click(dialog.chipArea());
        for (int i = 0; i < 100; ++i)
            dialog.reloadLang(numbered(20 + i % 7));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(dialog.chipArea()->container()->findChildren<DetectLangItem *>().size(), 5);
        QCOMPARE(chipIds(dialog), (QVector<int>{1, 2, 3, 5, 8}));
        QCOMPARE(rowsInPage<QCheckBox>(dialog.picker(), "checkBox_"), 20 + 99 % 7);
    }

    // Ten long English names: the chip area keeps the frame's size, the lines that do not fit in it lie
    // below its bottom (the layout asks for no more room).
    void longNamesKeepTheFrame()
    {
        InterfaceLanguage english(LanguageTypeEn);
        QVector<LanguageItemData> list;
        QVector<int> ids;
        for (int i = 0; i < 10; ++i) {
            list << lang(100 + i, QString("Long language name %1").arg(i), utf8("长语种名"));
            ids << 100 + i;
        }
        g_langList = list;
        DetectLangsDialog dialog;
        dialog.loadLang(list);
        dialog.setFixedLangs(ids.mid(0, 2));
        dialog.setExtraLangs(ids.mid(2));
        dialog.show();
        QTRY_VERIFY(dialog.chipArea()->chips().last()->geometry().y() > 0);
        auto *frame = dialog.findChild<QWidget *>("widgetDetectLangs");
        QCOMPARE(dialog.chipArea()->size(), frame->size());
        for (DetectLangItem *chip : dialog.chipArea()->chips())
            QCOMPARE(chip->shownText(), chip->name().left(15) + "...");
        const int bottom = dialog.chipArea()->container()->height();
        int below = 0;
        for (DetectLangItem *chip : dialog.chipArea()->chips())
            below += chip->geometry().top() >= bottom ? 1 : 0;
        QVERIFY2(below > 0, "ten long chips fit in three lines");
    }

    // ---- the font-size dialog ----

    void fontSize_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("pick");       // 0: none, else the choice 1..3
        QTest::addColumn<QString>("button"); // OK, Cancel or the close button
        QTest::addColumn<int>("reported");   // -1: nothing
        QTest::newRow("OK unchanged") << 16 << 0 << "pushButton1" << -1;
        QTest::newRow("16 to 24") << 16 << 3 << "pushButton1" << 24;
        QTest::newRow("20 to 16") << 20 << 1 << "pushButton1" << 16;
        QTest::newRow("24 picked again") << 24 << 3 << "pushButton1" << -1;
        QTest::newRow("not offered, OK") << 18 << 0 << "pushButton1" << -1;
        QTest::newRow("not offered, then 20") << 18 << 2 << "pushButton1" << 20;
        QTest::newRow("a pick then Cancel") << 16 << 2 << "pushButton2" << -1;
        QTest::newRow("a pick then close") << 16 << 3 << "pushButtonClose" << -1;
    }
    // OK reports the chosen size only when it differs from the one given; every button closes the
    // dialog, which deletes itself.
    void fontSize()
    {
        QFETCH(int, given);
        QFETCH(int, pick);
        QFETCH(QString, button);
        QFETCH(int, reported);
        auto owner = makeOwner();
        QPointer<FontSizeDialog> dialog = new FontSizeDialog(owner.get());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(dialog->size().width() >= 450 && dialog->size().height() >= 280);
        dialog->setFontSize(given);
        QCOMPARE(dialog->fontSize(), given);
        dialog->show();
        QSignalSpy chosen(dialog.data(), &FontSizeDialog::s_success);
        if (pick)
            click(dialog->findChild<QRadioButton *>(QString("radioButton%1").arg(pick)));
        click(dialog->findChild<QPushButton *>(button));
        QCOMPARE(chosen.count(), reported < 0 ? 0 : 1);
        if (reported >= 0)
            QCOMPARE(chosen.at(0).at(0).toInt(), reported);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
    }

    // A size not offered checks nothing and leaves the labels grey; an offered one checks its choice and
    // colours its label; a pick colours only its own label, each label at the size it names.
    void fontSizeLooks()
    {
        FontSizeDialog dialog;
        QCOMPARE(dialog.findChild<QLabel *>("label_2")->text(), utf8("设置字体大小"));
        dialog.setFontSize(18);
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(!dialog.findChild<QRadioButton *>(QString("radioButton%1").arg(i))->isChecked());
            QVERIFY(dialog.findChild<QLabel *>(QString("label%1").arg(i))->styleSheet().contains("rgb(51, 51, 51)"));
        }
        dialog.setFontSize(20);
        QVERIFY(dialog.findChild<QRadioButton *>("radioButton2")->isChecked());
        QCOMPARE(dialog.findChild<QLabel *>("label2")->styleSheet(), QString("font: 57 20px;color: #7951FF;"));
        dialog.show();
        click(dialog.findChild<QRadioButton *>("radioButton3"));
        QVERIFY(!dialog.findChild<QRadioButton *>("radioButton2")->isChecked());
        QCOMPARE(dialog.findChild<QLabel *>("label1")->styleSheet(), QString("font: 57 16px;color: rgb(51, 51, 51);"));
        QCOMPARE(dialog.findChild<QLabel *>("label2")->styleSheet(), QString("font: 57 20px;color: rgb(51, 51, 51);"));
        QCOMPARE(dialog.findChild<QLabel *>("label3")->styleSheet(), QString("font: 57 24px;color: #7951FF;"));
        QCOMPARE(dialog.findChild<QLabel *>("label3")->text(), utf8("最大"));
    }
};

QTEST_MAIN(TstDetectLangsDialog)
#include "tst_detectlangsdialog.moc"
