// The pickers and dialogs under the virtual display, where windows take the keyboard focus as on a
// desktop, driven by events on the exact child: a press on a box ticks it while the focus stays in the
// search field; a press on a chip's text opens the picker and its close button only removes the chip;
// Escape hides the kept windows at once without a word to their owner and rejects the font-size dialog.

#include "../common/environmentskip.h"
#include "../common/logcatcher.h"
#include "common.h"
#include "detectlangitem.h"
#include "detectlanglistwidget.h"
#include "detectlangsdialog.h"
#include "fontsizedialog.h"
#include "initresources.h"
#include "languagechoise.h"
#include "languagechoise2.h"
#include "languagechoise3.h"
#include "pickertestkit.h"
#include "toastinfodialog3.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace pickertest;

namespace {

const char kEscapeLine[] = "keyPressEvent, ignore Key_Escape, key: 16777216";

// An owner window on screen, active, as the main window is when a button of it opens a pop-up.
std::unique_ptr<QWidget> activeOwner()
{
    auto owner = std::make_unique<QWidget>();
    owner->setGeometry(100, 60, 1000, 700);
    auto *field = new QLineEdit(owner.get());
    field->setObjectName("ownerField");
    owner->show();
    QApplication::setActiveWindow(owner.get());
    return owner;
}

// Opens a pop-up as its owner does: anchor, slide-in, focus to the pop-up; waits until it holds the focus.
bool openPopup(LanguagePopup *popup)
{
    popup->setAnchorRect(QRect(400, 200, 175, 40));
    popup->showRun();
    popup->setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitForWindowActive(popup))
        return false;
    return QTest::qWaitFor([&] { return !sliding(popup); });
}

QLineEdit *searchField(QWidget *popup)
{
    return popup->findChild<QLineEdit *>("lineEdit_search");
}

} // namespace

class TstPickerEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        SKIP_UNLESS(testenv::Need::Display, QGuiApplication::platformName() == "xcb",
                    "needs the virtual display of scripts/test");
    }
    void init() { g_langList = serviceList(); }
    void cleanup() { g_langList.clear(); }

    void boxPressKeepsTheFocus_data()
    {
        QTest::addColumn<bool>("detect"); // the detected-language picker, else the multi-language one
        QTest::newRow("multi-language picker") << false;
        QTest::newRow("detected-language picker") << true;
    }
    // A press on a box flips it; the box never takes the focus, which stays in the search field (typing goes
    // on searching), so the pop-up stays open; a second press flips it back.
    void boxPressKeepsTheFocus()
    {
        QFETCH(bool, detect);
        auto owner = activeOwner();
        std::unique_ptr<LanguagePopup> popup;
        QCheckBox *box = nullptr;
        if (detect) {
            auto *picker = new LanguageChoise3(owner.get());
            picker->loadLang(serviceList());
            picker->setSelectedLangs({1});
            popup.reset(picker);
        } else {
            auto *picker = new LanguageChoise(owner.get());
            picker->loadLang(serviceList());
            picker->setSelectedLangs({1});
            popup.reset(picker);
        }
        popup->hide();
        QVERIFY(openPopup(popup.get()));
        QTRY_COMPARE(QApplication::focusWidget(), searchField(popup.get()));
        box = detect ? rowOf(*static_cast<LanguageChoise3 *>(popup.get()), 3)
                     : rowOf(*static_cast<LanguageChoise *>(popup.get()), 3);
        LogCatcher log;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
        QVERIFY(box->isChecked());
        QCOMPARE(log.matching("eventFilter checkBox MouseButtonPress, obj:").size(), 1);
        QCOMPARE(QApplication::focusWidget(), searchField(popup.get()));
        QTest::qWait(120); // longer than a slide-out: none started
        QVERIFY(popup->isVisible());
        QVERIFY(!sliding(popup.get()));
        QTest::keyClicks(QApplication::focusWidget(), "kor");
        QCOMPARE(searchField(popup.get())->text(), QString("kor"));
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
        QVERIFY(!box->isChecked());
        QCOMPARE(QApplication::focusWidget(), searchField(popup.get()));

        // A tick past the limit: the warning shows, and neither it nor the tick taken back moves the focus.
        if (detect)
            static_cast<LanguageChoise3 *>(popup.get())->maxLangCount = 1;
        else
            static_cast<LanguageChoise *>(popup.get())->maxLangCount = 1;
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, 15));
        QVERIFY(popup->toast() && popup->toast()->isVisible());
        QTRY_VERIFY(!box->isChecked());
        QTest::qWait(120);
        QCOMPARE(QApplication::focusWidget(), searchField(popup.get()));
        QVERIFY(popup->isVisible());

        // The focus going to another widget of the program slides the pop-up out.
        QSignalSpy hidden(popup.get(), &LanguagePopup::s_hide);
        QApplication::setActiveWindow(owner.get());
        owner->findChild<QLineEdit *>("ownerField")->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(hidden.count(), 1);
        QVERIFY(!popup->isVisible());
        QVERIFY(!popup->toast()->isVisible()); // the warning goes with it
    }

    // A press on a chip's text opens the picker under the chips; a press on a removable chip's close button
    // removes that chip and opens nothing.
    void chipPresses()
    {
        auto owner = activeOwner();
        QPointer<DetectLangsDialog> dialog = new DetectLangsDialog(owner.get());
        dialog->loadLang(serviceList());
        dialog->setFixedLangs({1, 2});
        dialog->setExtraLangs({3, 4});
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        QTRY_VERIFY(dialog->chipArea()->chips().at(3)->isVisible());

        DetectLangItem *four = dialog->chipArea()->chips().at(3);
        QTest::mouseClick(four->closeButton(), Qt::LeftButton);
        QVERIFY(!dialog->picker());
        QCOMPARE(dialog->chipArea()->chips().size(), 3);
        QTRY_COMPARE(dialog->extraLangs(), QVector<int>{3});

        DetectLangItem *three = dialog->chipArea()->chips().at(2);
        LogCatcher log;
        QTest::mouseClick(three->label(), Qt::LeftButton);
        QVERIFY(dialog->picker());
        QVERIFY(dialog->picker()->isVisible());
        QCOMPARE(log.matching("widgetDetectLangsClicked").size(), 1);
        QCOMPARE(dialog->chipArea()->chips().size(), 3);
        QTRY_COMPARE(QApplication::focusWidget(), searchField(dialog->picker()));
        QCOMPARE(dialog->picker()->extraLangs(), QVector<int>{3});

        // A press on the dialog's own background is no press on the chips: the picker slides out.
        QTest::mouseClick(dialog->findChild<QWidget *>("label_2"), Qt::LeftButton);
        QTRY_VERIFY(!dialog->picker()->isVisible());
        QCOMPARE(log.matching("eventFilter, ignore MouseButtonPress, obj: \"DetectLangsDialog\"").size(), 1);
        QVERIFY(dialog->isVisible());
        delete dialog.data();
    }

    void escapeHidesKeptWindows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("multi-language picker") << "LanguageChoise";
        QTest::newRow("target-language picker") << "LanguageChoise2";
        QTest::newRow("detected-language picker") << "LanguageChoise3";
        QTest::newRow("detected-language dialog") << "DetectLangsDialog";
    }
    // Escape hides a kept window at once (no slide), tells nobody, and logs the key; the dialog is hidden,
    // not rejected, so it is still there, and its open picker slides out with it.
    void escapeHidesKeptWindows()
    {
        QFETCH(QString, window);
        auto owner = activeOwner();
        QPointer<QWidget> shown;
        std::unique_ptr<QSignalSpy> hides;
        std::unique_ptr<QSignalSpy> answers;
        QPointer<DetectLangsDialog> dialog;
        if (window == "DetectLangsDialog") {
            dialog = new DetectLangsDialog(owner.get());
            dialog->loadLang(serviceList());
            dialog->setFixedLangs({1, 2});
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
            QApplication::setActiveWindow(dialog);
            QTRY_VERIFY(dialog->isActiveWindow());
            shown = dialog.data();
            answers = std::make_unique<QSignalSpy>(dialog.data(), &DetectLangsDialog::s_langch);
        } else {
            LanguagePopup *popup = nullptr;
            if (window == "LanguageChoise") {
                auto *p = new LanguageChoise(owner.get());
                answers = std::make_unique<QSignalSpy>(p, &LanguageChoise::s_langch);
                popup = p;
            } else if (window == "LanguageChoise2") {
                auto *p = new LanguageChoise2(owner.get());
                answers = std::make_unique<QSignalSpy>(p, &LanguageChoise2::s_langch);
                popup = p;
            } else {
                auto *p = new LanguageChoise3(owner.get());
                answers = std::make_unique<QSignalSpy>(p, &LanguageChoise3::s_langch);
                popup = p;
            }
            popup->hide();
            QVERIFY(openPopup(popup));
            hides = std::make_unique<QSignalSpy>(popup, &LanguagePopup::s_hide);
            shown = popup;
        }
        // Keys go to the focus widget, or to the active window when it has none (the dialog's buttons take
        // no focus).
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QVERIFY(focus && (focus == shown || shown->isAncestorOf(focus)));
        LogCatcher log;
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(shown);
        QVERIFY(!shown->isVisible());
        QVERIFY(!sliding(shown));
        QCOMPARE(log.matching(kEscapeLine).size(), 1);
        QTest::qWait(120);
        if (hides)
            QCOMPARE(hides->count(), 0);
        QCOMPARE(answers->count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(shown);

        if (dialog) {
            // With its picker open: Escape in the dialog slides the picker out too.
            dialog->show();
            QTest::mouseClick(dialog->chipArea(), Qt::LeftButton);
            QTRY_VERIFY(dialog->picker()->isVisible());
            QApplication::setActiveWindow(dialog);
            QTRY_VERIFY(dialog->isActiveWindow());
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
            QTRY_VERIFY(!dialog->picker()->isVisible());
            QCOMPARE(answers->count(), 0);
            delete dialog.data();
        } else {
            delete shown.data();
        }
    }

    // The font-size dialog, made for one use, keeps the standard behaviour: Escape rejects it (and so
    // deletes it) without a size.
    void escapeRejectsTheFontSizeDialog()
    {
        auto owner = activeOwner();
        QPointer<FontSizeDialog> dialog = new FontSizeDialog(owner.get());
        dialog->setFontSize(16);
        QSignalSpy chosen(dialog.data(), &FontSizeDialog::s_success);
        QSignalSpy rejected(dialog.data(), &QDialog::rejected);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        QApplication::setActiveWindow(dialog);
        QTRY_VERIFY(dialog->isActiveWindow());
        QTest::mouseClick(dialog->findChild<QWidget *>("radioButton3"), Qt::LeftButton);
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(chosen.count(), 0);
        QTRY_VERIFY(!dialog);
    }
};

QTEST_MAIN(TstPickerEvents)
#include "tst_pickerevents.moc"
