/*
 * Widget tests for the application's popup windows: the leave-or-end chooser, the confirmation
 * dialog, the two timed toasts and the quota prompt. Most test slots build one of them, usually
 * over a 1000 x 700 owner window from makeParent, so expected positions can be worked out from the
 * owner's centre at (500, 350). They then check geometry, texts, signals, animations and how each
 * window closes. Data-driven slots pair with a _data slot whose rows QFETCH reads. The chooser's
 * constructor installs an application-wide scroll bar style sheet, so initTestCase and cleanup
 * empty it around the tests. InterfaceLanguage objects set the interface language for their scope,
 * which lets texts and sizes be checked per language.
 */
#include "../common/interfacelanguage.h"
#include "common.h"
#include "confirmdialog.h"
#include "initresources.h"
#include "quitgroupchoise.h"
#include "quotapromptdialog.h"
#include "toastinfodialog.h"
#include "toastinfodialog3.h"
#include "translation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Looks up a chooser item button by its object name, pushButtonItem0 to pushButtonItem2; findChild
// returns null when the name is absent, and chooserForm checks for that with QVERIFY.
QPushButton *item(QuitGroupChoise *chooser, int index)
{
    return chooser->findChild<QPushButton *>(QString("pushButtonItem%1").arg(index));
}

// Returns the last QPropertyAnimation among the widget's descendants, or null when there is none.
// The tests read a null result as no animation under way and poll for it with QTRY_VERIFY.
QPropertyAnimation *runningAnimation(QWidget *w)
{
    const auto list = w->findChildren<QPropertyAnimation *>();
    return list.isEmpty() ? nullptr : list.last();
}

// An owner window like the main window: a parent to centre on.
std::unique_ptr<QWidget> makeParent()
{
    // At 1000 x 700 placed at (200, 100), the owner's centre sits at local (500, 350), the point
    // every expected dialog position here is derived from. It is shown so that mapToGlobal and
    // window activation behave as they would for a real window.
    auto parent = std::make_unique<QWidget>();
    parent->setGeometry(200, 100, 1000, 700);
    parent->show();
    return parent;
}

} // namespace

// QtTest runs the private slots in declaration order, calls initTestCase once before all of them,
// and calls cleanup after each one.
class TstDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Resources are registered once before any dialog is built, and the style sheet is emptied
        // so each dialog starts from the same look.
        varnoltInitResources();
        qApp->setStyleSheet(QString());
    }
    // QuitGroupChoise's constructor writes an application-wide scroll bar style, as chooserForm
    // checks, so it is cleared after every test to keep later checks independent of it.
    void cleanup() { qApp->setStyleSheet(QString()); }

    // ---- leave-or-end chooser ----

    void chooserForm()
    {
        QWidget owner;
        // QTest::ignoreMessage both silences these two constructor log lines and requires them; a
        // missing match fails the test. The regular expression accepts any number of elapsed
        // milliseconds.
        QTest::ignoreMessage(QtInfoMsg, "QuitGroupChoise::QuitGroupChoise");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^QuitGroupChoise::QuitGroupChoise finished, elapsedTime= \\d+  ms$"));
        QuitGroupChoise chooser(&owner);
        QCOMPARE(chooser.objectName(), QString("QuitGroupChoise"));
        // This fixed 144 px width is the one the placement rows in chooserPlace centre on.
        QCOMPARE(chooser.size(), QSize(144, 146));
        QVERIFY(chooser.isWindow());
        QVERIFY(chooser.isHidden());
        QVERIFY(chooser.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(chooser.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(chooser.focusPolicy(), Qt::StrongFocus);
        // The shadow sits on the inner widget named "widget", not on the translucent top-level
        // window.
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(chooser.findChild<QWidget *>("widget")->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 8.0);
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 30));
        QVERIFY(chooser.findChild<QScrollArea *>("scrollArea")->widgetResizable());
        QVERIFY(chooser.findChild<QWidget *>("widgetB1"));
        for (int i = 0; i < 3; ++i) {
            QPushButton *button = item(&chooser, i);
            QVERIFY(button);
            QCOMPARE(button->size(), QSize(102, 32));
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
        // The application's scroll bars take the thin grey look from now on.
        QVERIFY(qApp->styleSheet().contains("QScrollBar:vertical"));
        QVERIFY(qApp->styleSheet().contains("width:4px"));
    }

    void chooserTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("chinese") << 1 << QStringList{QString::fromUtf8("结 束"), QString::fromUtf8("离 开"), QString::fromUtf8("取 消")};
        QTest::newRow("english") << 2 << QStringList{"End", "Leave", "Cancel"};
    }
    // An item click reports its index and text and hides the chooser plainly, without s_hide; the
    // texts stay in the language of construction.
    void chooserTexts()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        QWidget owner;
        // Held in a unique_ptr so the chooser outlives the InterfaceLanguage scope below, which
        // shows that its texts are fixed at construction.
        std::unique_ptr<QuitGroupChoise> chooser;
        {
            InterfaceLanguage lang(language);
            chooser = std::make_unique<QuitGroupChoise>(&owner);
        }
        // The interface language is back to Chinese here: the items keep theirs.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(item(chooser.get(), i)->text(), texts.at(i));

        chooser->setAnchorRect(QRect(600, 500, 90, 32));
        chooser->showRun();
        QVERIFY(chooser->isVisible());
        // Waits for the show animation to finish before clicking, so the click lands on a settled
        // button.
        QTRY_VERIFY(!runningAnimation(chooser.get()));
        QSignalSpy chosen(chooser.get(), &QuitGroupChoise::s_showQuitGroupChoise);
        QSignalSpy hidden(chooser.get(), &QuitGroupChoise::s_hide);
        // The click logs the item's index and its quoted text. The expected line is built from the
        // row so it matches in both languages.
        QTest::ignoreMessage(QtInfoMsg, QString("lang button clicked: 1 \"%1\"").arg(texts.at(1)).toUtf8().constData());
        QTest::mouseClick(item(chooser.get(), 1), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toInt(), 1);
        QCOMPARE(chosen.at(0).at(1).toString(), texts.at(1));
        QVERIFY(!chooser->isVisible());
        // The focus-out that follows the hide starts nothing.
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // The focus-out is sent directly. After a plain hide it must start no animation and,
        // within the 100 ms wait below, emit no s_hide.
        QApplication::sendEvent(chooser.get(), &out);
        QVERIFY(!runningAnimation(chooser.get()));
        QTest::qWait(100);
        QCOMPARE(hidden.count(), 0);
    }

    void chooserPlace_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QPoint>("place");
        // Every row fits x = left + width / 2 - 72 with integer division, and y = top - 10. For
        // the middle row that gives 600 + 45 - 72 = 573 and 500 - 10 = 490. Here it gives 20 + 45
        // - 72 = -7, which is clamped to 0.
        QTest::newRow("left edge clamps") << QRect(20, 600, 90, 32) << QPoint(0, 590);
        QTest::newRow("middle") << QRect(600, 500, 90, 32) << QPoint(573, 490);
        QTest::newRow("right edge not clamped") << QRect(1880, 400, 90, 32) << QPoint(1853, 390);
        // 91 / 2 truncates to 45, so 601 + 45 - 72 = 574.
        QTest::newRow("odd width") << QRect(601, 500, 91, 32) << QPoint(574, 490);
    }
    // At the place point straight away: start and end of its 100 ms animation are the same point.
    void chooserPlace()
    {
        QFETCH(QRect, anchor);
        QFETCH(QPoint, place);
        QWidget owner;
        QuitGroupChoise chooser(&owner);
        chooser.setAnchorRect(anchor);
        QCOMPARE(chooser.placePoint(), place);
        auto *bar = chooser.findChild<QScrollArea *>("scrollArea")->verticalScrollBar();
        // The list is scrolled away first, so the check after showRun proves that showing resets
        // it to the top.
        bar->setRange(0, 50);
        bar->setValue(40);
        chooser.showRun();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(chooser.pos(), place);
        auto *animation = runningAnimation(&chooser);
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 100);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutQuad);
        QCOMPARE(animation->startValue().toPoint(), place);
        QCOMPARE(animation->endValue().toPoint(), place);
        // Shown again while visible: back to the place point, no slide.
        chooser.setAnchorRect(anchor.translated(0, -100));
        chooser.showRun();
        QCOMPARE(chooser.pos(), place - QPoint(0, 100));
    }

    // Any loss of focus hides the chooser after 50 ms with s_hide and no choice; Escape does nothing.
    void chooserFocusLoss()
    {
        auto owner = makeParent();
        QuitGroupChoise chooser(owner.get());
        chooser.setAnchorRect(QRect(600, 500, 90, 32));
        chooser.showRun();
        chooser.setFocus(Qt::OtherFocusReason);
        // Focus must really arrive before Escape and the activation change. Otherwise the
        // activation below would not be a loss of focus.
        QTRY_VERIFY(chooser.hasFocus());
        QTest::keyClick(&chooser, Qt::Key_Escape);
        QVERIFY(chooser.isVisible());

        QSignalSpy chosen(&chooser, &QuitGroupChoise::s_showQuitGroupChoise);
        QSignalSpy hidden(&chooser, &QuitGroupChoise::s_hide);
        QElapsedTimer clock;
        clock.start();
        // Activating the owner takes focus from the chooser. The 50 ms linear animation that
        // follows holds the chooser still at its place point and serves as the delay before it
        // hides.
        QApplication::setActiveWindow(owner.get());
        auto *animation = runningAnimation(&chooser);
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 50);
        QCOMPARE(animation->easingCurve().type(), QEasingCurve::Linear);
        QCOMPARE(animation->startValue().toPoint(), chooser.placePoint());
        QCOMPARE(animation->endValue().toPoint(), chooser.placePoint());
        QVERIFY(chooser.isVisible());
        QTRY_COMPARE(hidden.count(), 1);
        // 45 rather than 50 allows for coarse timer rounding.
        QVERIFY(clock.elapsed() >= 45);
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chosen.count(), 0);
    }

    // ---- confirmation ----

    void confirmButtons_data()
    {
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<bool>("enterShown");
        QTest::addColumn<bool>("gapShown");
        QTest::addColumn<bool>("cancelShown");
        // Each row gives the enter and cancel texts, then whether the confirm button, the gap
        // button pushButton3 and the cancel button are shown. In these rows an empty text hides
        // its button, and the gap shows only when both buttons do.
        QTest::newRow("clear the subtitles") << QString::fromUtf8(" 清屏 ") << QString::fromUtf8("取消") << true << true << true;
        QTest::newRow("one button") << QString::fromUtf8("重新开始") << QString() << true << false << false;
        QTest::newRow("forced quit") << QString::fromUtf8("我知道了") << QString::fromUtf8("强制退出") << true << true << true;
        QTest::newRow("no buttons") << QString() << QString() << false << false << false;
    }
    // The presenter's order: description, confirm text, cancel text.
    void confirmButtons()
    {
        QFETCH(QString, enter);
        QFETCH(QString, cancel);
        QFETCH(bool, enterShown);
        QFETCH(bool, gapShown);
        QFETCH(bool, cancelShown);
        auto parent = makeParent();
        // A QPointer is used because the dialog deletes itself on close; it turns null then
        // instead of dangling.
        QPointer<ConfirmDialog> dialog = new ConfirmDialog(parent.get());
        dialog->setDescText(QString::fromUtf8("网络异常，请稍后再试"));
        dialog->setEnterText(enter);
        dialog->setCancelText(cancel);
        dialog->show();
        auto *b1 = dialog->findChild<QPushButton *>("pushButton1");
        auto *b2 = dialog->findChild<QPushButton *>("pushButton2");
        auto *b3 = dialog->findChild<QPushButton *>("pushButton3");
        QCOMPARE(b1->isVisible(), enterShown);
        QCOMPARE(b3->isVisible(), gapShown);
        QCOMPARE(b2->isVisible(), cancelShown);
        if (enterShown)
            QCOMPARE(b1->text(), enter);
        if (cancelShown)
            QCOMPARE(b2->text(), cancel);
        QCOMPARE(dialog->findChild<QLabel *>("label")->text(), QString::fromUtf8("网络异常，请稍后再试"));

        QSignalSpy success(dialog.data(), &ConfirmDialog::s_success);
        QSignalSpy cancelled(dialog.data(), &ConfirmDialog::s_cancel);
        // Clicks confirm if it is shown, else cancel, else the close button. With these rows that
        // means confirm in every row but the no-buttons one, which closes through pushButtonClose
        // with no signal.
        QPushButton *press = enterShown ? b1 : (cancelShown ? b2 : dialog->findChild<QPushButton *>("pushButtonClose"));
        QTest::mouseClick(press, Qt::LeftButton);
        QCOMPARE(success.count(), enterShown ? 1 : 0);
        QCOMPARE(cancelled.count(), 0);
        if (enterShown)
            QCOMPARE(success.at(0).at(0).toBool(), true);
        QTRY_VERIFY(dialog.isNull()); // closed and deleted
    }

    void confirmCancelAndClose_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("successes");
        QTest::addColumn<int>("cancels");
        // Of these paths only the cancel button emits s_cancel. All three reject the dialog
        // exactly once and end in its deletion.
        QTest::newRow("cancel button") << "pushButton2" << 0 << 1;
        QTest::newRow("close button") << "pushButtonClose" << 0 << 0;
        QTest::newRow("escape") << "escape" << 0 << 0;
    }
    void confirmCancelAndClose()
    {
        QFETCH(QString, action);
        QFETCH(int, successes);
        QFETCH(int, cancels);
        auto parent = makeParent();
        QPointer<ConfirmDialog> dialog = new ConfirmDialog(parent.get());
        dialog->setEnterText(QString::fromUtf8("我知道了"));
        dialog->setCancelText(QString::fromUtf8("强制退出"));
        QSignalSpy success(dialog.data(), &ConfirmDialog::s_success);
        QSignalSpy cancelled(dialog.data(), &ConfirmDialog::s_cancel);
        QSignalSpy rejected(dialog.data(), &QDialog::rejected);
        // open() shows the dialog window-modal over the owner.
        dialog->open();
        QVERIFY(dialog->isVisible());
        if (action == "escape")
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(action), Qt::LeftButton);
        QCOMPARE(success.count(), successes);
        QCOMPARE(cancels, cancelled.count());
        if (cancels)
            QCOMPARE(cancelled.at(0).at(0).toBool(), true);
        QCOMPARE(rejected.count(), 1);
        QTRY_VERIFY(dialog.isNull());
    }

    void confirmForm_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // title, message, cancel, confirm
        QTest::newRow("chinese") << 1 << QStringList{QString::fromUtf8("提示"), QString::fromUtf8("确认进行该操作吗?"), QString::fromUtf8("取消"), QString::fromUtf8("确认")};
        QTest::newRow("english") << 2 << QStringList{"Tip", "Are you sure to continue?", "Cancel", "OK"};
    }
    void confirmForm()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // The language is held for the whole test, so the dialog is built in the row's language.
        InterfaceLanguage lang(language);
        auto parent = makeParent();
        auto *dialog = new ConfirmDialog(parent.get());
        QCOMPARE(dialog->size(), QSize(450, 240));
        QCOMPARE(dialog->minimumSize(), QSize(450, 240));
        QCOMPARE(dialog->windowType(), Qt::Tool);
        QVERIFY(dialog->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // The dialog is centred on the owner: (500 - 225, 350 - 120) = (275, 230) in owner
        // coordinates, which is half of 450 x 240 taken from the centre.
        QCOMPARE(dialog->pos(), parent->mapToGlobal(QPoint(500 - 225, 350 - 120)));
        auto *title = dialog->findChild<QLabel *>("label_2");
        QCOMPARE(title->text(), texts.at(0));
        QCOMPARE(title->font().pixelSize(), 16);
        QCOMPARE(title->font().weight(), int(QFont::Bold));
        QCOMPARE(dialog->findChild<QLabel *>("label")->text(), texts.at(1));
        QCOMPARE(dialog->findChild<QPushButton *>("pushButton2")->text(), texts.at(2));
        QCOMPARE(dialog->findChild<QPushButton *>("pushButton1")->text(), texts.at(3));
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(dialog->findChild<QWidget *>("widget1")->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->blurRadius(), 25.0);
        QCOMPARE(dialog->findChild<QPushButton *>("pushButtonClose")->size(), QSize(22, 22));
        // Deleted by hand because it was never closed, so WA_DeleteOnClose never came into play.
        delete dialog;
    }

    // A message wider than the card widens the dialog, which stays centred; a short one leaves 450 x 240.
    void confirmFitsLongMessage()
    {
        auto parent = makeParent();
        auto *dialog = new ConfirmDialog(parent.get());
        dialog->setDescText(QString::fromUtf8("网络异常，请稍后再试"));
        QCOMPARE(dialog->size(), QSize(450, 240));
        // The sentence ends with a space, so the label's width is compared below against the
        // trimmed line.
        const QString longLine = QString("The history of the meeting in all subtitles will be cleared, ").repeated(3);
        dialog->setDescText(longLine + "\nAre you sure?");
        auto *label = dialog->findChild<QLabel *>("label");
        // Only the width grows; the height stays 240.
        QVERIFY(dialog->width() > 450);
        QCOMPARE(dialog->height(), 240);
        dialog->show();
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(longLine.trimmed()));
        // The dialog is still centred after widening: the x offset uses half of the new width.
        QCOMPARE(dialog->pos(), parent->mapToGlobal(QPoint(500 - dialog->width() / 2, 350 - 120)));
        delete dialog;
    }

    // ---- toasts and quota prompt ----

    void toastSizes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QSize>("toast");
        QTest::addColumn<QSize>("toast3");
        QTest::addColumn<int>("toastTextMin");
        QTest::addColumn<int>("toast3TextMin");
        QTest::addColumn<QSize>("quota");
        // Each row gives the toast, warning toast and quota prompt sizes, and the minimum label
        // widths of the two toasts. The warning toast's widths, 205 and 255, are the two numbers
        // passed to its constructor below.
        QTest::newRow("chinese") << 1 << QSize(166, 40) << QSize(205, 40) << 85 << 150 << QSize(380, 40);
        QTest::newRow("english") << 2 << QSize(280, 40) << QSize(255, 40) << 200 << 210 << QSize(475, 40);
    }
    void toastSizes()
    {
        QFETCH(int, language);
        QFETCH(QSize, toast);
        QFETCH(QSize, toast3);
        QFETCH(int, toastTextMin);
        QFETCH(int, toast3TextMin);
        QFETCH(QSize, quota);
        InterfaceLanguage lang(language);
        auto parent = makeParent();
        ToastInfoDialog info(parent.get());
        // Both widths are passed in. The rows show that 205 is used for Chinese and 255 for
        // English.
        ToastInfoDialog3 warning(parent.get(), 205, 255);
        QuotaPromptDialog prompt(parent.get());
        QCOMPARE(info.size(), toast);
        QCOMPARE(warning.size(), toast3);
        QCOMPARE(prompt.size(), quota);
        QCOMPARE(info.findChild<QLabel *>("label_2")->minimumWidth(), toastTextMin);
        QCOMPARE(warning.findChild<QLabel *>("label_2")->minimumWidth(), toast3TextMin);
        info.show();
        warning.show();
        prompt.show();
        QCOMPARE(info.size(), toast); // the layout keeps the size once shown
        QCOMPARE(warning.size(), toast3);
        QCOMPARE(prompt.size(), quota);
        // A braced list of QDialog pointers lets one loop check all three kinds.
        for (QDialog *d : {static_cast<QDialog *>(&info), static_cast<QDialog *>(&warning), static_cast<QDialog *>(&prompt)}) {
            QCOMPARE(d->windowType(), Qt::Tool);
            QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(d->testAttribute(Qt::WA_TranslucentBackground));
            QVERIFY(d->testAttribute(Qt::WA_DeleteOnClose));
            QVERIFY(!d->findChild<QGraphicsDropShadowEffect *>());
        }
        // The Chinese toast is 166 wide, giving 500 - 83 = 417; 350 - 20 = 330 centres its 40 px
        // height.
        QCOMPARE(info.pos(), parent->mapToGlobal(QPoint(500 - toast.width() / 2, 350 - 20)));
        // The prompt is centred only horizontally; its top is a fixed 111 px into the owner.
        QCOMPARE(prompt.pos(), parent->mapToGlobal(QPoint(500 - quota.width() / 2, 111)));
    }

    void toastTexts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("quota");
        QTest::newRow("chinese") << 1 << QString::fromUtf8("麦克风已开启") << QString::fromUtf8("账号剩余会议时长不足10分钟，请联系商务充值");
        QTest::newRow("english") << 2 << "The microphone is turned on" << "Less than 10 minutes of meeting time left. Please recharge";
    }
    void toastTexts()
    {
        QFETCH(int, language);
        QFETCH(QString, info);
        QFETCH(QString, quota);
        InterfaceLanguage lang(language);
        // Built without a parent because only the default text is checked, not placement.
        ToastInfoDialog toast(nullptr);
        QuotaPromptDialog prompt(nullptr);
        QCOMPARE(toast.text(), info);
        QCOMPARE(prompt.text(), quota);
    }

    // Two texts 600 ms apart: the toast stays up and hides a full 2400 ms after the second.
    void toastHidesAfterLastText()
    {
        auto parent = makeParent();
        ToastInfoDialog toast(parent.get());
        // The toast's only QTimer child drives hiding. It repeats rather than firing once.
        auto *timer = toast.findChild<QTimer *>();
        QVERIFY(timer);
        QVERIFY(!timer->isSingleShot());
        toast.setText(QString::fromUtf8("麦克风已关闭"));
        toast.show();
        QCOMPARE(timer->interval(), 2400);
        // After 600 ms of the 2400 ms interval, the toast is still shown.
        QTest::qWait(600);
        QVERIFY(toast.isVisible());
        toast.setText(QString::fromUtf8("麦克风已开启"));
        QElapsedTimer sinceLast;
        sinceLast.start();
        QVERIFY(timer->remainingTime() > 2000); // restarted: the first text left at most 1800
        // The 10 s limit leaves room well beyond the expected 2400 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 10000);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(sinceLast.elapsed() >= 2280, qPrintable(QString::number(sinceLast.elapsed())));
        // Hiding leaves the last text in place.
        QCOMPARE(toast.text(), QString::fromUtf8("麦克风已开启"));
        // The timer goes on; its next time-outs hide a hidden toast, which changes nothing.
        QVERIFY(timer->isActive());
    }

    void toast3Resize()
    {
        // English, where the warning toast starts 255 wide.
        InterfaceLanguage lang(LanguageTypeEn);
        auto parent = makeParent();
        ToastInfoDialog3 toast(parent.get(), 205, 255);
        auto *timer = toast.findChild<QTimer *>();
        toast.setText("Select up to 6 languages");
        // setText alone starts the 2400 ms timer, without show.
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2400);
        // After the resize to 380 x 40, the label's minimum width is at least 320. The toast
        // re-centres at (500 - 190, 350 - 20) = (310, 330).
        toast.resizeByLang(195, 380, 40);
        QCOMPARE(toast.size(), QSize(380, 40));
        QVERIFY(toast.findChild<QLabel *>("label_2")->minimumWidth() >= 320);
        QCOMPARE(toast.pos(), parent->mapToGlobal(QPoint(500 - 190, 350 - 20)));
    }

    // Re-centred on its parent each time it is shown, not while it stays up.
    void toastFollowsParentOnShow()
    {
        auto parent = makeParent();
        ToastInfoDialog3 toast(parent.get(), 205, 255);
        toast.show();
        const QPoint first = toast.pos();
        parent->move(parent->pos() + QPoint(40, 30));
        // The owner starts at (200, 100), so a move by (40, 30) puts its origin at (240, 130).
        // QTRY waits for the window system to apply the move.
        QTRY_COMPARE(parent->mapToGlobal(QPoint(0, 0)), QPoint(240, 130));
        QCOMPARE(toast.pos(), first);
        toast.hide();
        toast.show();
        // Shown again, the toast has moved by the same (40, 30) offset.
        QCOMPARE(toast.pos(), first + QPoint(40, 30));
    }

    void quotaCloseButtonHides()
    {
        auto parent = makeParent();
        QPointer<QuotaPromptDialog> prompt = new QuotaPromptDialog(parent.get());
        prompt->show();
        QTest::mouseClick(prompt->findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);
        QVERIFY(!prompt->isVisible());
        // Flushes any pending deleteLater, so the QPointer check below would catch a deletion had
        // the close button requested one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!prompt.isNull()); // hidden, kept for the next warning
        prompt->show();
        // Re-centred on the second show: 500 - 380 / 2 = 310, with the top at 111.
        QCOMPARE(prompt->pos(), parent->mapToGlobal(QPoint(500 - 190, 111)));
        // Closing did not delete it, so it is removed by hand.
        delete prompt;
    }

    // The three ways Escape is handled.
    void escape_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("staysVisible");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<bool>("rejected");
        // Each row gives the window kind, whether it is still visible after Escape, whether the
        // ignored Escape is logged and left unaccepted, and whether QDialog::rejected fires.
        QTest::newRow("kept toast") << "toast" << false << true << false;
        QTest::newRow("kept warning toast") << "toast3" << false << true << false;
        QTest::newRow("kept quota prompt") << "quota" << false << true << false;
        QTest::newRow("one-use confirmation") << "confirm" << false << false << true;
        QTest::newRow("chooser") << "chooser" << true << false << false;
    }
    void escape()
    {
        QFETCH(QString, window);
        QFETCH(bool, staysVisible);
        QFETCH(bool, logged);
        QFETCH(bool, rejected);
        auto parent = makeParent();
        QPointer<QWidget> w;
        if (window == "toast")
            w = new ToastInfoDialog(parent.get());
        else if (window == "toast3")
            w = new ToastInfoDialog3(parent.get(), 205, 255);
        else if (window == "quota")
            w = new QuotaPromptDialog(parent.get());
        else if (window == "confirm")
            w = new ConfirmDialog(parent.get());
        else
            w = new QuitGroupChoise(parent.get());
        // These spies watch signals Escape must not cause. They are checked after a wait and freed
        // with qDeleteAll.
        QList<QSignalSpy *> others;
        if (auto *c = qobject_cast<ConfirmDialog *>(w.data())) {
            others << new QSignalSpy(c, &ConfirmDialog::s_success) << new QSignalSpy(c, &ConfirmDialog::s_cancel);
        } else if (auto *q = qobject_cast<QuitGroupChoise *>(w.data())) {
            q->setAnchorRect(QRect(600, 500, 90, 32));
            others << new QSignalSpy(q, &QuitGroupChoise::s_hide) << new QSignalSpy(q, &QuitGroupChoise::s_showQuitGroupChoise);
        }
        QSignalSpy *rejects = nullptr;
        // The chooser is shown through showRun so it is placed at its anchor; the dialogs are
        // shown with show.
        if (auto *q = qobject_cast<QuitGroupChoise *>(w.data())) {
            q->showRun();
        } else {
            // The string-based signal form is used because w is typed only as QWidget.
            rejects = new QSignalSpy(w.data(), SIGNAL(rejected()));
            w->show();
        }
        if (logged)
            QTest::ignoreMessage(QtInfoMsg, "keyPressEvent, ignore Key_Escape, key: 16777216");
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // The key event is sent straight to the window, so focus does not decide where it lands.
        QApplication::sendEvent(w.data(), &escape);
        if (logged)
            QVERIFY(!escape.isAccepted());
        QCOMPARE(w->isVisible(), staysVisible);
        if (rejects) {
            QCOMPARE(rejects->count(), rejected ? 1 : 0);
            delete rejects;
        }
        // 80 ms outlasts the chooser's 50 ms focus-loss hide, so a late s_hide or choice would
        // still be counted.
        QTest::qWait(80);
        for (QSignalSpy *spy : others)
            QCOMPARE(spy->count(), 0);
        qDeleteAll(others);
        if (rejected)
            QTRY_VERIFY(w.isNull()); // one-use: deleted on close
        else
            QVERIFY(!w.isNull()); // kept windows only hide
        // Deletes the kept windows. For the confirmation, w is null by now, and deleting null does
        // nothing.
        delete w.data();
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots. The moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TstDialogs)
#include "tst_dialogs.moc"
