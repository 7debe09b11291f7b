// The library settings dialog: its form, what OK reports with and without pickers, the fields after the
// lists are handed over, Cancel and reopening, one picker at a time, removing chips, names with commas,
// where a picker opens, presses on the background, Escape, and the terminology link, which only a web
// address may open.

#include "../common/browsercatcher.h"
#include "../common/logcatcher.h"
#include "common.h"
#include "initresources.h"
#include "librarytestkit.h"
#include "meetingsetting_dialog.h"
#include "meetingsettingitem.h"
#include "meetingsettingitemchoise.h"
#include "ownerwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using librarytest::chosen;
using librarytest::library;
using Kind = MeetingSettingDialog::Kind;

Q_DECLARE_METATYPE(QVector<LibraryInfo>)

namespace {

QStringList chipIds(MeetingSettingItem *field)
{
    QStringList ids;
    for (MeetingSettingBtnItem *chip : field->chipList()->chips())
        ids << chip->itemId();
    return ids;
}

QStringList chipNames(MeetingSettingItem *field)
{
    QStringList names;
    for (MeetingSettingBtnItem *chip : field->chipList()->chips())
        names << chip->text();
    return names;
}

QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(name);
}

// Hot words, sensitive words, terms, optimisation: a few chosen in each but the last.
struct Lists
{
    QVector<LibraryInfo> hot{chosen("H1", "Physics terms", 320, "2", "1"), library("H2", "Lecture phrases", 240, "1"),
                             chosen("H3", "Campus names", 60)};
    QVector<LibraryInfo> sensitive{library("S1", "Filtered words", 3, "1", "2"), chosen("S2", "Spring list", 8, "1")};
    QVector<LibraryInfo> terms{chosen("T1", "Course glossary", 40, "2", "1"), library("T2", "Lab glossary", 25, "2", "1"),
                               chosen("T3", "Chemistry, Biology", 18, "3", "1")};
    QVector<LibraryInfo> optimize{library("O1", "Lecture cleanup", 15)};
};

} // namespace

class TstMeetingSettingDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_owner;

    std::unique_ptr<MeetingSettingDialog> makeDialog(const Lists &lists = Lists())
    {
        auto dialog = std::make_unique<MeetingSettingDialog>(m_owner.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setLibraryItems(lists.hot, lists.sensitive, lists.terms, lists.optimize);
        dialog->show();
        QTest::qWait(0);
        return dialog;
    }

    // The picker of a kind opened by a press on its field, shown once its slide has ended.
    MeetingSettingItemChoise *openPicker(MeetingSettingDialog &dialog, Kind kind)
    {
        QTest::mousePress(dialog.field(kind), Qt::LeftButton, Qt::NoModifier, QPoint(300, 17));
        MeetingSettingItemChoise *picker = dialog.picker(kind);
        if (picker && !QTest::qWaitFor([&] { return picker->isVisible(); }))
            qWarning() << "openPicker, the picker did not show";
        return picker;
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        librarytest::fillLangList();
        m_owner = makeOwnerWindow();
    }
    void cleanupTestCase() { m_owner.reset(); }
    void cleanup() { QTest::qWait(60); }

    void form()
    {
        auto dialog = makeDialog();
        QCOMPARE(dialog->size(), QSize(586, 440));
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(dialog->windowType(), Qt::Tool);
        QVERIFY(dialog->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(dialog->findChild<QLabel *>("label_2")->text(), QString::fromUtf8("高级设置"));
        QCOMPARE(button(dialog.get(), "pushButtonSetting")->text(), QString::fromUtf8("去设置"));
        QCOMPARE(dialog->findChild<QLabel *>("label_3")->text(), QString::fromUtf8("术语库"));
        QCOMPARE(dialog->findChild<QLabel *>("label_5")->text(), QString::fromUtf8("语音热词"));
        QCOMPARE(dialog->findChild<QLabel *>("label_7")->text(), QString::fromUtf8("原文优化"));
        QCOMPARE(dialog->findChild<QLabel *>("label_9")->text(), QString::fromUtf8("敏感词"));
        // Each field lies over its place.
        for (int kind = 0; kind < MeetingSettingDialog::KindCount; ++kind) {
            QWidget *place = dialog->place(Kind(kind));
            QCOMPARE(place->size(), QSize(512, 34));
            QCOMPARE(dialog->field(Kind(kind))->geometry(), QRect(place->mapTo(dialog.get(), QPoint()), place->size()));
            QVERIFY(dialog->field(Kind(kind))->isVisible());
            QVERIFY(!dialog->picker(Kind(kind)));
        }
        // Centred on its owner.
        QCOMPARE(dialog->geometry().center(), m_owner->geometry().center());
    }

    // The chosen libraries of each kind, in list order, as chips of the kind's field.
    void fieldsShowTheChosen()
    {
        auto dialog = makeDialog();
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::HotWords)), (QStringList{"H1", "H3"}));
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::Sensitive)), QStringList{"S2"});
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::Term)), (QStringList{"T1", "T3"}));
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::Optimize)), QStringList{"-1"});
        // A name with a comma is one name.
        QCOMPARE(chipNames(dialog->field(MeetingSettingDialog::Term)),
                 (QStringList{"Course glossary", "Chemistry, Biology"}));
    }

    void okWithoutPickers_data()
    {
        QTest::addColumn<QVector<LibraryInfo>>("hot");
        QTest::addColumn<QVector<LibraryInfo>>("sensitive");
        QTest::addColumn<QVector<LibraryInfo>>("terms");
        QTest::addColumn<QVector<LibraryInfo>>("optimize");
        QTest::addColumn<QStringList>("reported");
        const Lists l;
        QTest::newRow("each kind") << l.hot << l.sensitive << l.terms << l.optimize
                                   << QStringList{"H1,H3", "S2", "T1,T3", ""};
        QTest::newRow("nothing at all") << QVector<LibraryInfo>{} << QVector<LibraryInfo>{} << QVector<LibraryInfo>{}
                                        << QVector<LibraryInfo>{} << QStringList{"", "", "", ""};
        QTest::newRow("a chosen library without id is not reported")
            << QVector<LibraryInfo>{chosen("", "no id"), chosen("H9", "h9")} << QVector<LibraryInfo>{}
            << QVector<LibraryInfo>{} << QVector<LibraryInfo>{chosen("O1", "o1")} << QStringList{"H9", "", "", "O1"};
        QTest::newRow("list order, not id order")
            << QVector<LibraryInfo>{chosen("9", "nine"), chosen("10", "ten"), chosen("1", "one")} << QVector<LibraryInfo>{}
            << QVector<LibraryInfo>{} << QVector<LibraryInfo>{} << QStringList{"9,10,1", "", "", ""};
    }
    // OK with no picker opened reports the chosen libraries of each kind, hot words, sensitive words, terms,
    // optimisation, then hides.
    void okWithoutPickers()
    {
        QFETCH(QVector<LibraryInfo>, hot);
        QFETCH(QVector<LibraryInfo>, sensitive);
        QFETCH(QVector<LibraryInfo>, terms);
        QFETCH(QVector<LibraryInfo>, optimize);
        QFETCH(QStringList, reported);
        Lists lists;
        lists.hot = hot;
        lists.sensitive = sensitive;
        lists.terms = terms;
        lists.optimize = optimize;
        auto dialog = makeDialog(lists);
        LogCatcher log;
        QSignalSpy changed(dialog.get(), &MeetingSettingDialog::s_libraryConfigChanged);
        QTest::mouseClick(button(dialog.get(), "pushButton1"), Qt::LeftButton);
        QCOMPARE(changed.count(), 1);
        QStringList args;
        for (const QVariant &v : changed.at(0))
            args << v.toString();
        QCOMPARE(args, reported);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(log.matching("on_pushButton1_clicked, item4_Ids[").size(), 1);
    }

    void okLogLine()
    {
        auto dialog = makeDialog();
        LogCatcher log;
        dialog->on_pushButton1_clicked();
        QCOMPARE(log.matching("on_pushButton1_clicked").value(0),
                 QString("on_pushButton1_clicked, item4_Ids[Course glossary,Chemistry, Biology]: T1,T3, "
                         "item6_Ids[Physics terms,Campus names]: H1,H3, item8_Ids[]: , item10_Ids[Spring list]: S2"));
    }

    // Ticks in the pickers: OK reads them back; Cancel reports nothing, and showing the dialog again with the
    // lists restores chips and ticks.
    void cancelThenReopen()
    {
        const Lists lists;
        auto dialog = makeDialog(lists);
        MeetingSettingItemChoise *hot = openPicker(*dialog, MeetingSettingDialog::HotWords);
        QVERIFY(hot && hot->isVisible());
        QCOMPARE(hot->checkedItemIds(), (QStringList{"H1", "H3"}));
        hot->row("H3")->setChecked(false);
        QTest::mouseClick(dialog->field(MeetingSettingDialog::Term)->chipList()->chips().at(0)->closeButton(),
                          Qt::LeftButton);
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::HotWords)), QStringList{"H1"});
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::Term)), QStringList{"T3"});

        QSignalSpy changed(dialog.get(), &MeetingSettingDialog::s_libraryConfigChanged);
        QTest::mouseClick(button(dialog.get(), "pushButton2"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QTRY_VERIFY(!hot->isVisible());
        QCOMPARE(changed.count(), 0);

        dialog->setLibraryItems(lists.hot, lists.sensitive, lists.terms, lists.optimize);
        dialog->show();
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::HotWords)), (QStringList{"H1", "H3"}));
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::Term)), (QStringList{"T1", "T3"}));
        QCOMPARE(hot->checkedItemIds(), (QStringList{"H1", "H3"}));
        dialog->on_pushButton1_clicked();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString("H1,H3"));
        QCOMPARE(changed.at(0).at(2).toString(), QString("T1,T3"));
    }

    // The close button hides like Cancel.
    void closeButton()
    {
        auto dialog = makeDialog();
        QSignalSpy changed(dialog.get(), &MeetingSettingDialog::s_libraryConfigChanged);
        QTest::mouseClick(button(dialog.get(), "pushButtonClose"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(changed.count(), 0);
    }

    // A tick in a picker reaches the field; OK reads the pickers that exist and the lists of the others.
    void tickToChips()
    {
        auto dialog = makeDialog();
        MeetingSettingItemChoise *terms = openPicker(*dialog, MeetingSettingDialog::Term);
        QVERIFY(terms);
        QVERIFY(!terms->showWordCount());
        terms->row("T1")->setChecked(false);
        terms->row("T2")->setChecked(true);
        QCOMPARE(chipIds(dialog->field(MeetingSettingDialog::Term)), (QStringList{"T2", "T3"}));
        QCOMPARE(chipNames(dialog->field(MeetingSettingDialog::Term)), (QStringList{"Lab glossary", "Chemistry, Biology"}));
        QSignalSpy changed(dialog.get(), &MeetingSettingDialog::s_libraryConfigChanged);
        dialog->on_pushButton1_clicked();
        QCOMPARE(changed.at(0).at(0).toString(), QString("H1,H3"));
        QCOMPARE(changed.at(0).at(2).toString(), QString("T2,T3"));
    }

    // Removing a chip of a kind whose picker was never opened: OK no longer reports it.
    void chipRemovalWithoutPicker()
    {
        auto dialog = makeDialog();
        MeetingSettingItem *hot = dialog->field(MeetingSettingDialog::HotWords);
        QTest::mouseClick(hot->chipList()->chips().at(0)->closeButton(), Qt::LeftButton);
        QCOMPARE(chipIds(hot), QStringList{"H3"});
        QVERIFY(!dialog->picker(MeetingSettingDialog::HotWords));
        QSignalSpy changed(dialog.get(), &MeetingSettingDialog::s_libraryConfigChanged);
        dialog->on_pushButton1_clicked();
        QCOMPARE(changed.at(0).at(0).toString(), QString("H3"));
        QVERIFY(!dialog->libraries(MeetingSettingDialog::HotWords).at(0).bSelected);
        // The picker opened afterwards starts from the same set.
        dialog->show();
        MeetingSettingItemChoise *picker = openPicker(*dialog, MeetingSettingDialog::HotWords);
        QCOMPARE(picker->checkedItemIds(), QStringList{"H3"});
    }

    // With the picker open, a removed chip unticks its row, and the field follows the picker.
    void chipRemovalWithPicker()
    {
        auto dialog = makeDialog();
        MeetingSettingItemChoise *picker = openPicker(*dialog, MeetingSettingDialog::HotWords);
        MeetingSettingItem *hot = dialog->field(MeetingSettingDialog::HotWords);
        QSignalSpy deleted(dialog.get(), &MeetingSettingDialog::s_item6Deleted);
        QTest::mouseClick(hot->chipList()->chips().at(1)->closeButton(), Qt::LeftButton);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).toString(), QString("H3"));
        QVERIFY(!picker->row("H3")->isChecked());
        QCOMPARE(chipIds(hot), QStringList{"H1"});
    }

    // One picker at a time: a press on a second field slides the first picker out and the second in.
    void secondFieldSlidesTheFirstOut()
    {
        auto dialog = makeDialog();
        MeetingSettingItemChoise *terms = openPicker(*dialog, MeetingSettingDialog::Term);
        QVERIFY(terms->isVisible());
        MeetingSettingItemChoise *hot = openPicker(*dialog, MeetingSettingDialog::HotWords);
        QVERIFY(hot->isVisible());
        QTRY_VERIFY(!terms->isVisible());
        QVERIFY(hot->showWordCount());
        // Pressing the same field again keeps it up, with the anchor refreshed.
        openPicker(*dialog, MeetingSettingDialog::HotWords);
        QTest::qWait(80);
        QVERIFY(hot->isVisible());
    }

    void anchor_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 0; kind < MeetingSettingDialog::KindCount; ++kind)
            QTest::newRow(qPrintable(QString("item %1").arg(MeetingSettingDialog::kItemNumbers[kind]))) << kind;
    }
    // The picker's anchor is the field's place moved 46 right and 8 down, half as wide: the picker's card
    // starts under the field's left edge.
    void anchor()
    {
        QFETCH(int, kind);
        auto dialog = makeDialog();
        MeetingSettingItemChoise *picker = openPicker(*dialog, Kind(kind));
        const QPoint g = dialog->place(Kind(kind))->mapToGlobal(QPoint());
        QCOMPARE(picker->anchorRect(), QRect(g.x() + 46, g.y() + 8, 256, 34));
        QTRY_COMPARE(picker->pos(), QPoint(g.x() + 46 + 128 - 182, g.y() + 8 + 34 - 10));
        QCOMPARE(picker->showWordCount(), kind == MeetingSettingDialog::HotWords);
    }

    // A press on the dialog's background slides the pickers out and is logged.
    void backgroundPress()
    {
        auto dialog = makeDialog();
        MeetingSettingItemChoise *hot = openPicker(*dialog, MeetingSettingDialog::HotWords);
        LogCatcher log;
        QTest::mousePress(dialog->findChild<QLabel *>("label_2"), Qt::LeftButton);
        QTRY_VERIFY(!hot->isVisible());
        QCOMPARE(log.matching("eventFilter, ignore MouseButtonPress, obj:").size(), 1);
        QVERIFY(dialog->isVisible());
    }

    // The lists handed over again reload the pickers that exist: all rows shown whatever the search says.
    void reloadKeepsSearch()
    {
        const Lists lists;
        auto dialog = makeDialog(lists);
        MeetingSettingItemChoise *hot = openPicker(*dialog, MeetingSettingDialog::HotWords);
        hot->findChild<QLineEdit *>("lineEdit_search")->setText("physics");
        dialog->setLibraryItems(lists.hot, lists.sensitive, lists.terms, lists.optimize);
        QCOMPARE(hot->findChild<QLineEdit *>("lineEdit_search")->text(), QString("physics"));
        QCOMPARE(hot->rows().size(), 3);
        for (MultiTextCheckBox *row : hot->rows())
            QTRY_VERIFY(row->isVisible());
    }

    void escape()
    {
        auto dialog = makeDialog();
        LogCatcher log;
        QSignalSpy changed(dialog.get(), &MeetingSettingDialog::s_libraryConfigChanged);
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), 0);
        QCOMPARE(log.count("keyPressEvent, ignore Key_Escape, key:"), 1);
        QCOMPARE(changed.count(), 0);
    }

    void settingsLink_data()
    {
        QTest::addColumn<QString>("backendUrl");
        QTest::addColumn<QString>("opened");
        QTest::newRow("the account's pages") << "http://127.0.0.1:18080/console/index.html?client=varnolt"
                                             << "http://127.0.0.1:18080/console/index.html?client=varnolt&path=effect/terminology";
        QTest::newRow("https, scheme in capitals") << "HTTPS://console.example/?t=1"
                                                   << "https://console.example/?t=1&path=effect/terminology";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("a local file") << "file:///etc/passwd?x=1" << "";
        QTest::newRow("a script") << "javascript:alert(1)//?" << "";
        QTest::newRow("no host") << "http:///console?x=1" << "";
        QTest::newRow("mail") << "mailto:someone@example.com?x=1" << "";
    }
    // "去设置" opens the terminology page of the account's address, only when that is a web address.
    void settingsLink()
    {
        QFETCH(QString, backendUrl);
        QFETCH(QString, opened);
        BrowserCatcher browser({"http", "https", "file", "ftp", "mailto", "javascript"});
        LogCatcher log;
        auto dialog = makeDialog();
        UserInfo user;
        user.backendUrl = backendUrl;
        dialog->setUserInfo(user);
        QTest::mouseClick(button(dialog.get(), "pushButtonSetting"), Qt::LeftButton);
        QCOMPARE(browser.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(browser.urls.at(0), QUrl(opened));
        QCOMPARE(log.lines().count("on_pushButtonSetting_clicked"), 1);
        QCOMPARE(log.matching("open terminology detail website, url:").size(), 1);
        QCOMPARE(log.matching("link refused").size(), !opened.isEmpty() || backendUrl.isEmpty() ? 0 : 1);
        QVERIFY(dialog->isVisible());
    }
};

QTEST_MAIN(TstMeetingSettingDialog)
#include "tst_meetingsettingdialog.moc"
