// The subtitle windows' style settings in a class, end to end: the real window against the double, a class
// left open on the service resumed at sign-in. The host picks the compact overlay, opens its settings with
// the overlay's own button (the dialog centred on the main window), types a new opacity, picks a larger size
// for a language from its list and confirms: the overlay paints its background at that opacity and the
// language at that size. The subtitle-mode dialog's two style buttons then switch which window's settings
// show. All by mouse and keyboard.

#include "../common/imagecompare.h"
#include "classwindowfixture.h"
#include "deskshow2.h"
#include "deskshow2full.h"
#include "deskshow2item.h"
#include "deskshow2settingdialog.h"
#include "desksettingdialog.h"
#include "dynamictextedit3.h"
#include "initresources.h"
#include "subtitlesettingsteps.h"
#include "translangitem.h"
#include "translanglist.h"
#include "deskshow2langsetting.h"

#include <httplib.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

class TstE2eOverlaySettings : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    DeskSettingDialog *openModes()
    {
        QTest::mouseClick(child<QWidget>("toolButtonT3B4"), Qt::LeftButton);
        DeskSettingDialog *modes = m_w->findChild<DeskSettingDialog *>();
        if (modes && QTest::qWaitForWindowExposed(modes))
            return modes;
        return nullptr;
    }

    // The dialog's own buttons (the language picker inside it has buttons of the same names).
    static QPushButton *dialogButton(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QWidget *>("widget3")->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // The alpha of the overlay's background where nothing is drawn over it (its lower right corner).
    static int backgroundAlpha(DeskShow2 *overlay)
    {
        const QImage picture = overlay->grab().toImage();
        return qAlpha(picture.pixel(picture.width() - 4, picture.height() - 4));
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

    void compactOverlaySettings()
    {
        httplib::Client control("127.0.0.1", m_double->httpPort());
        auto opened = control.Post("/_control/meeting/class",
                                   R"({"username":"demo","groupId":"g-style","srcLang":"1","tarLang":"2",
                                       "industryId":"7","detectLangs":"1,2","audioType":"mic",
                                       "micName":"VirtualMic","startTime":"2026-01-02 03:04:05","lastOffset":0})",
                                   "application/json");
        QVERIFY(opened && opened->status == 200);
        typeAndSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(m_w->classState().groupID, QString("g-style"), 20000);
        QCOMPARE(currentTab(), QString("tab3"));
        DeskShow2 *overlay = A::deskShow2(*m_w);
        QTRY_VERIFY_WITH_TIMEOUT(overlay && overlay->getSetting().langSetting.langs.size() == 2, 20000);

        // The compact overlay, picked in the subtitle-mode dialog.
        DeskSettingDialog *modes = openModes();
        QVERIFY(modes);
        auto *compactTile = modes->findChild<QWidget *>("widget_5");
        QTest::mouseClick(compactTile, Qt::LeftButton, Qt::NoModifier, QPoint(compactTile->width() / 2, 12));
        QTest::mouseClick(modes->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(overlay));
        const int alphaBefore = backgroundAlpha(overlay);
        QCOMPARE(alphaBefore, 255);
        const int firstLang = overlay->getSetting().langSetting.langs.first().langId;
        DeskShow2Item *pane = nullptr;
        for (DeskShow2Item *p : overlay->paneSet().panes())
            if (p->getLangId() == firstLang)
                pane = p;
        QVERIFY(pane);
        QCOMPARE(pane->findChild<DynamicTextEdit3 *>()->fontSize(), 20);
        int paneHeightBefore = 0;
        pane->getItemMinHeight(paneHeightBefore);

        // Its settings, through its own button on the tool bar.
        QWindow *handle = overlay->windowHandle();
        QTest::mouseMove(handle, QPoint(overlay->width() / 2, (DeskShow2::kToolBarBandTop + DeskShow2::kToolBarBandBottom) / 2));
        auto *settings = overlay->findChild<QPushButton *>("pushButtonSetting");
        QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), 5000);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, settings->mapTo(overlay, settings->rect().center()));
        DeskShow2SettingDialog *dialog = overlay->settingDialog();
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QPoint centre = m_w->geometry().center();
        QCOMPARE(dialog->pos(), QPoint(centre.x() - dialog->width() / 2, centre.y() - dialog->height() / 2));
        QCOMPARE(dialog->width(), DeskShow2SettingDialog::kWidth);
        // The demo account has refined translation: the compact window's dialog with its quick-translation row.
        QCOMPARE(dialog->height(), 854);

        // A new opacity typed over the old one.
        auto *opacity = dialog->findChild<QWidget *>("widget_12")->findChild<QLineEdit *>("lineEdit");
        QTest::mouseClick(opacity, Qt::LeftButton);
        QTest::keyClick(opacity, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(opacity, "40");
        QCOMPARE(opacity->text(), QString("40"));

        // The first language's size, picked from its list.
        TransLangItem *row = dialog->langPage()->list()->rowWidget(0);
        auto *sizes = row->findChild<QComboBox *>("comboBox_2");
        QTest::mouseClick(sizes, Qt::LeftButton);
        QAbstractItemView *list = sizes->view();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 5000);
        const QModelIndex forty = list->model()->index(sizes->findText("40"), 0);
        list->scrollTo(forty);
        // The list takes no release right after it opened (a double click's time): the user clicks again.
        for (int i = 0; i < 100 && sizes->currentText() != "40"; ++i) {
            if (list->isVisible())
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(forty).center());
            QTest::qWait(20);
        }
        QCOMPARE(sizes->currentText(), QString("40"));
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 5000);
        screenshot(dialog, "overlaysettings_class_dialog_zh");

        QTest::mouseClick(dialogButton(dialog, "pushButton1"), Qt::LeftButton);
        QVERIFY(dialog->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(overlay->getSetting().bgSetting.transparency, 40, 5000);
        QCOMPARE(overlay->getSetting().langSetting.langs.first().fontSize, 40);
        // Painted: the background at 40 % (alpha 102), the language at 40 pixels in a taller pane.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(backgroundAlpha(overlay) - SubtitleSettingSteps::backgroundAlpha(40))
                                     <= imagecompare::kTolerance,
                                 5000);
        QCOMPARE(pane->findChild<DynamicTextEdit3 *>()->fontSize(), DeskShow2Item::allowedTextSize(40));
        int paneHeight = 0;
        pane->getItemMinHeight(paneHeight);
        QVERIFY2(paneHeight > paneHeightBefore, qPrintable(QString("%1 -> %2").arg(paneHeightBefore).arg(paneHeight)));
        screenshot(overlay, "overlaysettings_class_overlay_zh");

        // The subtitle-mode dialog's style buttons: one settings dialog at a time.
        DeskShow2SettingDialog *fullDialog = A::deskShow2Full(*m_w)->settingDialog();
        modes = openModes();
        QVERIFY(modes);
        QTest::mouseClick(modes->findChild<QPushButton *>("pushButtonSetting2"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(fullDialog->isVisible(), 5000);
        QVERIFY(!dialog->isVisible());
        QVERIFY(modes->isVisible());
        QVERIFY(fullDialog->getSetting().isFullDeskshow);
        QTest::mouseClick(modes->findChild<QPushButton *>("pushButtonSetting1"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        QVERIFY(!fullDialog->isVisible());
        // It shows the settings in force.
        QCOMPARE(dialog->getSetting().bgSetting.transparency, 40);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isHidden());
    }
};

QTEST_MAIN(TstE2eOverlaySettings)
#include "tst_e2e_overlaysettings.moc"
