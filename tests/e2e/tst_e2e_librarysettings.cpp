// The class's word libraries through the real window against the double, by mouse: in a class "高级设置"
// shows the double's choice as chips; a tick in the hot-word picker past 500 words is taken back, another
// one stays, and OK sends the new choice (hot words, sensitive words, terms, optimisation) to the service,
// which the client then asks for again; showing the dialog again shows the new choice; "去设置" opens the
// account's terminology page; the class's end hides the dialog and its picker.

#include "../common/browsercatcher.h"
#include "accuratetransinfodialog.h"
#include "classwindowfixture.h"
#include "initresources.h"
#include "meetingsetting_dialog.h"
#include "meetingsettingitem.h"
#include "meetingsettingitemchoise.h"
#include "toastinfodialog3.h"

#include <QPushButton>
#include <QToolButton>
#include <QtTest>

class TstE2eLibrarySettings : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    MeetingSettingDialog *dialog() { return m_w->findChild<MeetingSettingDialog *>(); }

    static QStringList chipIds(MeetingSettingItem *field)
    {
        QStringList ids;
        for (MeetingSettingBtnItem *chip : field->chipList()->chips())
            ids << chip->itemId();
        return ids;
    }

    void openDialog()
    {
        QTest::mouseClick(child<QToolButton>("toolButtonT3B8"), Qt::LeftButton);
        QVERIFY(dialog() && dialog()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
    }

    // A click on a field's empty end opens its picker under it.
    MeetingSettingItemChoise *openPicker(MeetingSettingDialog::Kind kind)
    {
        MeetingSettingItem *field = dialog()->field(kind);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() - 40, field->height() / 2));
        MeetingSettingItemChoise *picker = dialog()->picker(kind);
        if (picker && !QTest::qWaitFor([&] { return picker->isVisible(); }))
            qWarning() << "openPicker, the picker did not show";
        QTest::qWait(150); // its slide-in
        return picker;
    }

    static void clickRow(MultiTextCheckBox *row)
    {
        QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->areas().left.center());
    }

    // Libraries marked chosen in the window's lists.
    QStringList chosenHotWords()
    {
        QStringList ids;
        for (const LibraryInfo &l : A::hotWordLibraries(*m_w))
            if (l.bSelected)
                ids << l.libraryId;
        return ids;
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        initCapture();
    }
    void cleanupTestCase() { endCapture(); }
    void init() { setUpCase(); }
    void cleanup() { tearDownCase(); }

    void chooseLibrariesInAClass()
    {
        typeAndSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(A::userInfo(*m_w).isLogin, 20000);
        const QString groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        // A fresh installation's first class explains refined translation first.
        QTRY_VERIFY_WITH_TIMEOUT(m_w->findChild<AccurateTransInfoDialog *>()
                                     && m_w->findChild<AccurateTransInfoDialog *>()->isVisible(),
                                 10000);
        QTest::mouseClick(m_w->findChild<AccurateTransInfoDialog *>()->findChild<QPushButton *>("pushButton1"),
                          Qt::LeftButton);
        // The class's libraries have arrived: the double's choice for a new class.
        QTRY_COMPARE_WITH_TIMEOUT(chosenHotWords(), QStringList{"L1"}, 20000);

        openDialog();
        QCOMPARE(chipIds(dialog()->field(MeetingSettingDialog::HotWords)), QStringList{"L1"});
        QCOMPARE(chipIds(dialog()->field(MeetingSettingDialog::Sensitive)), QStringList{"L2"});
        QCOMPARE(chipIds(dialog()->field(MeetingSettingDialog::Term)), QStringList{"L3"});
        QCOMPARE(chipIds(dialog()->field(MeetingSettingDialog::Optimize)), QStringList{"-1"});
        screenshot(dialog(), "class_librarysettings_zh");

        // Hot words: 320 + 240 words is too many, 320 + 60 is not.
        MeetingSettingItemChoise *hot = openPicker(MeetingSettingDialog::HotWords);
        QVERIFY(hot && hot->isVisible());
        QCOMPARE(hot->rows().size(), 3);
        clickRow(hot->row("L4"));
        QVERIFY(hot->toast() && hot->toast()->isVisible());
        QCOMPARE(hot->toast()->text(), QString::fromUtf8("热词支持选择500条。"));
        QTRY_VERIFY(!hot->row("L4")->isChecked());
        clickRow(hot->row("L5"));
        QVERIFY(hot->row("L5")->isChecked());
        QCOMPARE(chipIds(dialog()->field(MeetingSettingDialog::HotWords)), (QStringList{"L1", "L5"}));
        screenshot(hot, "class_librarypicker_zh");

        const int optionsBefore = int(m_api->journal("/v1/group/libraryOptions").size());
        QTest::mouseClick(dialog()->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QVERIFY(!dialog()->isVisible());
        QTRY_VERIFY(!hot->isVisible());

        // The service gets the ids in the order hot words, sensitive words, terms, optimisation, and the
        // client asks for the options again.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_api->journal("/v1/group/updateLibraryConfig").size()), 1, 20000);
        const cd::MeetingRequest update = m_api->journal("/v1/group/updateLibraryConfig").front();
        QCOMPARE(update.params("library_ids[]"), (QStringList{"L1", "L5", "L2", "L3"}));
        QCOMPARE(update.param("group_id"), groupId);
        // The heartbeat's replies ask for the options too, on their own time: the one that matters is the
        // one after the update.
        QTRY_VERIFY_WITH_TIMEOUT(int(m_api->journal("/v1/group/libraryOptions").size()) > optionsBefore
                                     && m_api->journal("/v1/group/libraryOptions").back().seq > update.seq,
                                 20000);
        QVERIFY(m_api->journal("/v1/group/libraryOptions").back().seq > update.seq);
        QTRY_COMPARE_WITH_TIMEOUT(chosenHotWords(), (QStringList{"L1", "L5"}), 20000);

        // Shown again (the same dialog): the new choice.
        MeetingSettingDialog *first = dialog();
        openDialog();
        QCOMPARE(dialog(), first);
        QCOMPARE(m_w->findChildren<MeetingSettingDialog *>().size(), 1);
        QCOMPARE(chipIds(dialog()->field(MeetingSettingDialog::HotWords)), (QStringList{"L1", "L5"}));
        QCOMPARE(hot->checkedItemIds(), (QStringList{"L1", "L5"}));
        // "去设置": the account's console on its terminology page.
        {
            BrowserCatcher browser;
            QTest::mouseClick(dialog()->findChild<QPushButton *>("pushButtonSetting"), Qt::LeftButton);
            QCOMPARE(browser.urls.size(), 1);
            QCOMPARE(browser.urls.first().toString(),
                     m_double->httpBase() + "/console/index.html?client=varnolt&path=effect/terminology");
            QVERIFY(dialog()->isVisible());
        }
        MeetingSettingItemChoise *terms = openPicker(MeetingSettingDialog::Term);
        QVERIFY(terms && terms->isVisible());

        // The service ends the class; the client finds out at its next heartbeat and hides both.
        QVERIFY(m_api->endClass(groupId));
        QVERIFY(QMetaObject::invokeMethod(A::heartbeatTimer(*m_w), "timeout"));
        QTRY_VERIFY_WITH_TIMEOUT(m_w->classState().groupID.isEmpty(), 20000);
        QTRY_VERIFY(!dialog()->isVisible());
        QTRY_VERIFY(!terms->isVisible());
    }
};

QTEST_MAIN(TstE2eLibrarySettings)
#include "tst_e2e_librarysettings.moc"
