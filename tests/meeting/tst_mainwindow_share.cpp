// Sharing the class, the account card and the refined-translation explanation in the main window, through
// the recording sink on a fake clock: the share dialog made once with this class's links and a log free
// of the token, the dimming layer following the enlarged QR code, the class end hiding it; the card made
// once under the user button, refreshed by the account poll and the class, its new version and log-out
// reaching the window; the explanation at the first class only, and from its button.

#include "../common/logcatcher.h"
#include "accuratetransinfodialog.h"
#include "apicodes.h"
#include "initresources.h"
#include "logmask.h"
#include "meetingcodedialog.h"
#include "meetingcodeqrcodedialog.h"
#include "replyfixtures.h"
#include "userinfodialog.h"
#include "usersettingsstore.h"
#include "classwindowfixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using A = MainWindowTestAccess;
using namespace replies;

namespace {
const QString kToken = "tok-0123456789abcdef";
const QString kBase = "https://meet.example/web/student.html";

bool centredOn(const QWidget *window, const QWidget *over)
{
    return (window->geometry().center() - over->geometry().center()).manhattanLength() <= 2;
}
} // namespace

class TstMainWindowShare : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    void signIn()
    {
        // The audience page's address, as the installation names it.
        QFile ini(m_env->path("config.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QByteArray text = ini.readAll();
        ini.close();
        text.replace("[app]\n", "[app]\nstuwebcodeurl=" + kBase.toUtf8() + "\n");
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
        ini.close();

        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        child<QLineEdit>("lineEditT1User")->setText("ann");
        child<QLineEdit>("lineEditT1Passwd")->setText("pw");
        QTest::mouseClick(child<QPushButton>("pushButtonT1Enter"), Qt::LeftButton);
        QVERIFY(m_sink.feedLast(API_UserInfo_Login, ok(account(1))));
        QVERIFY(m_sink.feedLast(API_Language_GetLangList, langList({1, 2, 3})));
        QVERIFY(m_sink.feedLast(API_Group_FindActiveGroup, ok()));
        time().advance(0);
    }

    void startClass(const QString &groupId)
    {
        QVERIFY(createClassFromPage(groupId, "1", "2", "18", "", "mic", ""));
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_webClassStartContinue"));
        time().advance(0);
    }

    MeetingCodeDialog *share() { return w().findChild<MeetingCodeDialog *>(); }
    UserInfoDialog *card() { return w().findChild<UserInfoDialog *>(); }
    AccurateTransInfoDialog *explanation() { return w().findChild<AccurateTransInfoDialog *>(); }

    void pressThumbnail()
    {
        QTest::mousePress(share()->findChild<QLabel *>("label_QRCode"), Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
    }

private slots:
    void initTestCase() { varnoltInitResources(); }
    void init() { setUpWindow(); }
    void cleanup() { tearDownWindow(); }

    // "会议码" in a class: one dialog, centred, with the class's code and links; the log shows neither the
    // token nor the spokesman's password, at the lowest level.
    void shareButton()
    {
        signIn();
        startClass("g1");
        const QString pwd = w().classState().spokesmanPwd;
        QLoggingCategory::setFilterRules("*.debug=true");
        LogCatcher log;
        QTest::mouseClick(child<QToolButton>("toolButtonT3B5"), Qt::LeftButton);
        MeetingCodeDialog *dialog = share();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(centredOn(dialog, &w()));
        QCOMPARE(dialog->findChild<QLineEdit *>("lineEdit_MeetingCode")->text(), QString("g1"));
        QCOMPARE(dialog->audienceUrl(), kBase + "?userId=u7&groupId=g1&srcLang=1&tarLang=2&access_token=" + kToken);
        QCOMPARE(dialog->spokesmanUrl(), kBase + "?userId%3du7%26groupId%3dg1%26spokesmanPwd%3d" + pwd
                                             + "%26srcLang%3d1%26tarLang%3d2%26industryId%3d18%26access_token%3d" + kToken);
        QCOMPARE(dialog->inviteText(),
                 QString::fromUtf8("ann 邀请你成为会议发言人 ") + dialog->spokesmanUrl() + QString::fromUtf8("\n密码：") + pwd);
        QCOMPARE(dialog->findChild<QLineEdit *>("lineEdit_SpokesmanPwd")->text(), pwd);
        QCOMPARE(log.count("on_toolButtonT3B5_clicked"), 2);
        // The links as the log shows them: the token masked, the spokesman's password "***".
        const QString token = LogMask::maskSecret(kToken);
        QCOMPARE(log.matching("on_toolButtonT3B5_clicked, "),
                 QStringList{"on_toolButtonT3B5_clicked, groupId:g1, audienceUrl:" + kBase
                             + "?userId=u7&groupId=g1&srcLang=1&tarLang=2&access_token=" + token + ", spokesmanUrl:"
                             + kBase + "?userId%3du7%26groupId%3dg1%26spokesmanPwd%3d***%26srcLang%3d1%26tarLang%3d2"
                             + "%26industryId%3d18%26access_token%3d" + token});

        // The dimming layer over the pages follows the enlarged code.
        pressThumbnail();
        QWidget *layer = A::transparentOverlay(w());
        QVERIFY(layer && layer->isVisible());
        QCOMPARE(layer->size(), child<QTabWidget>("tabWidget")->size());
        dialog->copyInviteAction()->trigger();
        QTest::mouseClick(dialog->qrCodeDialog()->findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);
        QVERIFY(!layer->isVisible());

        // Again: the same dialog.
        QTest::mouseClick(child<QToolButton>("toolButtonT3B5"), Qt::LeftButton);
        QCOMPARE(w().findChildren<MeetingCodeDialog *>().size(), 1);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(log.lines().size() >= 4);
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(kToken) && !line.contains("0123456789abcdef"), qPrintable(line));
            // Nor the spokesman's password, in the link or the invitation.
            QVERIFY2(!line.contains("Pwd%3d" + pwd) && !line.contains("Pwd=" + pwd)
                         && !line.contains(QString::fromUtf8("密码：") + pwd),
                     qPrintable(line));
        }
    }

    // The class's end hides the enlarged code of the ended class (and its dimming); the next class's code
    // shows the next class's link; the card hears that no class is held.
    void classEnd()
    {
        signIn();
        QTest::mouseClick(child<QPushButton>("pushButtonUserInfo"), Qt::LeftButton);
        startClass("g1");
        QCOMPARE(card()->groupId(), QString("g1"));
        QTest::mouseClick(child<QToolButton>("toolButtonT3B5"), Qt::LeftButton);
        pressThumbnail();
        MeetingCodeQRCodeDialog *popup = share()->qrCodeDialog();
        QVERIFY(popup->isVisible());
        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_forcedQuit", Q_ARG(bool, true)));
        time().advance(0);
        QVERIFY(!popup->isVisible());
        QVERIFY(!A::transparentOverlay(w())->isVisible());
        QVERIFY(!share()->isVisible()); // hidden with the other pop-ups
        QCOMPARE(card()->groupId(), QString());

        startClass("g2");
        QTest::mouseClick(child<QToolButton>("toolButtonT3B5"), Qt::LeftButton);
        pressThumbnail();
        QCOMPARE(share()->qrCodeDialog(), popup);
        QVERIFY(popup->url().contains("groupId=g2&"));
    }

    // The user button (and its arrow) opens one card under it with the account; the account poll and the
    // class refresh it; the new-version badge and the log-out reach the window.
    void accountCard()
    {
        signIn();
        QPushButton *user = child<QPushButton>("pushButtonUserInfo");
        QTest::mouseClick(user, Qt::LeftButton);
        UserInfoDialog *dialog = card();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->parentWidget(), &w());
        const QPoint topLeft = user->mapTo(&w(), QPoint(0, 0));
        QCOMPARE(dialog->anchorRect(), QRect(topLeft + QPoint(10, 24), user->size()));
        QCOMPARE(dialog->findChild<QLabel *>("label_2")->text(), QString("Ann"));
        QCOMPARE(dialog->findChild<QLabel *>("label")->text(), QString::fromUtf8("1小时"));

        LogCatcher log;
        dialog->hide();
        QTest::mouseClick(child<QPushButton>("pushButtonUserInfoArrow"), Qt::LeftButton);
        QCOMPARE(log.count("on_pushButtonUserInfoArrow clicked"), 1);
        QCOMPARE(w().findChildren<UserInfoDialog *>().size(), 1);
        QVERIFY(dialog->isVisible());

        // The account poll: overdrawn, shown red at once.
        QVERIFY(m_sink.feedLast(API_UserInfo_GetUserInfo, userInfo(-120)) || (time().advance(10000),
                m_sink.feedLast(API_UserInfo_GetUserInfo, userInfo(-120))));
        QCOMPARE(dialog->findChild<QLabel *>("label")->text(), QString::fromUtf8("-2分钟"));
        QVERIFY(dialog->findChild<QLabel *>("label")->styleSheet().contains("#F8232E"));

        // A newer version: its badge reaches the upgrade dialog's presenter, queued.
        A::userInfo(w()).version = "9.9.9";
        QTest::mouseClick(user, Qt::LeftButton);
        QPushButton *badge = dialog->findChild<QPushButton *>("pushButtonVersion");
        QVERIFY(badge->isVisible() && badge->isEnabled());
        QTest::mouseClick(badge, Qt::LeftButton);
        QCOMPARE(log.count("slot_showNewVersion"), 0);
        time().advance(0);
        QCOMPARE(log.count("slot_showNewVersion"), 1);
        QCOMPARE(log.matching("showAppUpgradeDialog, isUpgradeMode: true").size(), 1);

        // Log-out without a class: back to the log-in page, the card hidden.
        QTest::mouseClick(user, Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButtonLogout"), Qt::LeftButton);
        time().advance(0);
        time().advance(300);
        QTRY_COMPARE(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab1"));
        QVERIFY(!dialog->isVisible());
    }

    // The first class since the installation explains refined translation and remembers it did; the next
    // class does not; the header button shows the same dialog.
    void explanationOnce()
    {
        QVERIFY(UserSettingsStore::loadFirstShowAccurateTrans());
        signIn();
        QVERIFY(A::firstShowAccurateTrans(w()));
        startClass("g1");
        AccurateTransInfoDialog *dialog = explanation();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(centredOn(dialog, &w()));
        QVERIFY(!A::firstShowAccurateTrans(w()));
        QVERIFY(!UserSettingsStore::loadFirstShowAccurateTrans());
        QTest::mouseClick(dialog->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());

        QVERIFY(QMetaObject::invokeMethod(&w(), "slot_forcedQuit", Q_ARG(bool, true)));
        time().advance(0);
        startClass("g2");
        QVERIFY(!dialog->isVisible());

        QPushButton *button = child<QPushButton>("pushButtonAccurateTrans");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(w().findChildren<AccurateTransInfoDialog *>().size(), 1);
    }
};

QTEST_MAIN(TstMainWindowShare)
#include "tst_mainwindow_share.moc"
