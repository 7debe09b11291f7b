// Sharing a class, the account card and the refined-translation explanation through the real window
// against the double, by mouse: in a class "会议码" shows the class's code and a QR code that a phone reads
// as this class's audience link (which the double serves); the dimming layer follows the enlarged code;
// the next class's enlarged code shows the next link and the class's end takes it away; the explanation
// comes with the first class of a fresh installation only; the user button shows the account, and "退出登录"
// signs out at once outside a class and through the leave-or-end chooser in one; "明细" opens the account's
// usage page in the browser.

#include "../common/browsercatcher.h"
#include "../common/environmentskip.h"
#include "../dialogs/qrdecode.h"
#include "accuratetransinfodialog.h"
#include "classwindowfixture.h"
#include "initresources.h"
#include "meetingcodedialog.h"
#include "meetingcodeqrcodedialog.h"
#include "userinfodialog.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

class TstE2eShare : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    void signIn()
    {
        typeAndSignIn();
        QTRY_VERIFY_WITH_TIMEOUT(A::userInfo(*m_w).isLogin, 20000);
    }

    MeetingCodeDialog *share() { return m_w->findChild<MeetingCodeDialog *>(); }
    UserInfoDialog *card() { return m_w->findChild<UserInfoDialog *>(); }
    AccurateTransInfoDialog *explanation() { return m_w->findChild<AccurateTransInfoDialog *>(); }
    QWidget *dimming() { return A::transparentOverlay(*m_w); }

    QString audienceLink(const QString &groupId)
    {
        return pageBase() + "/web/student.html?userId=u1001&groupId=" + groupId + "&srcLang=1&tarLang=2&access_token="
               + A::userInfo(*m_w).accessToken;
    }
    static QImage shown(QLabel *label) { return label->pixmap(Qt::ReturnByValue).toImage(); }

    void pressThumbnail()
    {
        QTest::mousePress(share()->findChild<QLabel *>("label_QRCode"), Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
    }

    // The service ends the class; the heartbeat's next tick finds out and the class ends here.
    void serviceEnds(const QString &groupId)
    {
        httplib::Client control("127.0.0.1", m_double->httpPort());
        auto ended = control.Post("/_control/meeting/endClass",
                                  QJsonDocument(QJsonObject{{"groupId", groupId}}).toJson().toStdString(),
                                  "application/json");
        QVERIFY(ended && ended->status == 200);
        QVERIFY(QMetaObject::invokeMethod(A::heartbeatTimer(*m_w), "timeout"));
        QTRY_VERIFY_WITH_TIMEOUT(m_w->classState().groupID.isEmpty(), 20000);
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

    void shareAcrossTwoClasses()
    {
        SKIP_UNLESS(testenv::Need::QrReader, !qrtest::zbarimg().isEmpty(), "zbarimg (zbar-tools) is not installed");
        signIn();
        const QString first = startFromPage();
        QVERIFY(!first.isEmpty());

        // A fresh installation's first class explains refined translation.
        QTRY_VERIFY_WITH_TIMEOUT(explanation() && explanation()->isVisible(), 10000);
        screenshot(explanation(), "class_accuratetrans_zh");
        QTest::mouseClick(explanation()->findChild<QPushButton *>("pushButton1"), Qt::LeftButton);
        QVERIFY(!explanation()->isVisible());

        // "会议码": the class's code, and a QR code that reads as the class's audience link.
        m_log->clear();
        QTest::mouseClick(child<QToolButton>("toolButtonT3B5"), Qt::LeftButton);
        QVERIFY(share() && share()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(share()));
        QCOMPARE(share()->findChild<QLineEdit *>("lineEdit_MeetingCode")->text(), first);
        QCOMPARE(qrtest::decode(shown(share()->findChild<QLabel *>("label_QRCode")), 20), audienceLink(first));
        screenshot(share(), "class_share_zh");
        // The link leads to the audience page of this class.
        httplib::Client http("127.0.0.1", m_double->httpPort());
        auto page = http.Get(audienceLink(first).mid(pageBase().size()).toStdString().c_str());
        QVERIFY(page && page->status == 200);
        QVERIFY(QString::fromStdString(page->body).contains("groupId=" + first + "&amp;"));

        // The enlarged code dims the window while it is up.
        pressThumbnail();
        MeetingCodeQRCodeDialog *popup = share()->qrCodeDialog();
        QVERIFY(popup && popup->isVisible());
        QTRY_VERIFY(dimming() && dimming()->isVisible());
        QCOMPARE(qrtest::decode(shown(popup->findChild<QLabel *>("label_QRCode")), 30), audienceLink(first));
        QTest::mouseClick(popup->findChild<QPushButton *>("pushButtonClose"), Qt::LeftButton);
        QTRY_VERIFY(!dimming()->isVisible());
        pressThumbnail();
        QTRY_VERIFY(dimming()->isVisible());

        // The class ends: the enlarged code of the ended class goes, and the dimming with it.
        serviceEnds(first);
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(!dimming()->isVisible());

        // The next class: no explanation again; its enlarged code reads as its own link.
        const QString second = startFromPage();
        QVERIFY(!second.isEmpty() && second != first);
        QVERIFY(!explanation()->isVisible());
        QTest::mouseClick(child<QToolButton>("toolButtonT3B5"), Qt::LeftButton);
        QCOMPARE(share()->findChild<QLineEdit *>("lineEdit_MeetingCode")->text(), second);
        pressThumbnail();
        QCOMPARE(share()->qrCodeDialog(), popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(qrtest::decode(shown(popup->findChild<QLabel *>("label_QRCode")), 30), audienceLink(second));
        screenshot(popup, "class_qrcode_zh");
        serviceEnds(second);
        QTRY_VERIFY(!popup->isVisible());
        QVERIFY(!explanation()->isVisible());

        // Nothing of the sharing wrote the token to the log.
        const QString token = A::userInfo(*m_w).accessToken;
        QVERIFY(token.size() >= 8);
        for (const QString &line : m_log->lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    // The user button shows the account; "退出登录" without a class signs out at once; in a class it opens
    // the leave-or-end chooser at the button, the card stays meanwhile, and leaving completes the log-out.
    void accountCardAndLogout()
    {
        signIn();
        waitForPage();
        QTest::mouseClick(child<QPushButton>("pushButtonUserInfo"), Qt::LeftButton);
        QVERIFY(card() && card()->isVisible());
        QCOMPARE(card()->findChild<QLabel *>("label_2")->text(), QString("Demo Teacher"));
        QCOMPARE(card()->findChild<QLabel *>("label")->text(), QString::fromUtf8("100小时"));
        QCOMPARE(card()->findChild<QLabel *>("label_6")->text(), QString("2030-12-31"));
        QVERIFY(card()->usageUrlBase().startsWith(m_double->httpBase() + "/console/index.html?"));
        screenshot(m_w.get(), "class_usercard_zh");

        // "明细" opens the account's usage page in the browser and the card goes.
        {
            BrowserCatcher browser;
            QTest::mouseClick(card()->findChild<QPushButton *>("pushButtonUsageDetail"), Qt::LeftButton);
            QCOMPARE(browser.urls.size(), 1);
            QCOMPARE(browser.urls.first().toString(),
                     m_double->httpBase() + "/console/index.html?client=varnolt&path=operation/usage");
            QVERIFY(!card()->isVisible());
        }

        QTest::mouseClick(child<QPushButton>("pushButtonUserInfo"), Qt::LeftButton);
        QVERIFY(card()->isVisible());
        QTest::mouseClick(card()->findChild<QPushButton *>("pushButtonLogout"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab1"), 20000);
        QVERIFY(!A::userInfo(*m_w).isLogin);
        QVERIFY(!card()->isVisible());

        signIn();
        const QString groupId = startFromPage();
        QVERIFY(!groupId.isEmpty());
        if (explanation())
            explanation()->hide();
        QTest::mouseClick(child<QPushButton>("pushButtonUserInfoArrow"), Qt::LeftButton);
        QVERIFY(card()->isVisible());
        QCOMPARE(card()->groupId(), groupId);
        QPushButton *logout = card()->findChild<QPushButton *>("pushButtonLogout");
        QTest::mouseClick(logout, Qt::LeftButton);
        QWidget *chooser = A::quitGroupChoise(*m_w);
        QTRY_VERIFY(chooser && chooser->isVisible());
        // At the card's log-out button: centred on it, 36 - 10 pixels below its top.
        const QPoint button = logout->mapToGlobal(QPoint(0, 0));
        QCOMPARE(chooser->pos().y(), button.y() + 36 - 10);
        QCoreApplication::processEvents();
        QVERIFY(card()->isVisible());
        QCOMPARE(currentTab(), QString("tab3"));
        choose(1);
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab1"), 20000);
        QVERIFY(!A::userInfo(*m_w).isLogin);
        QVERIFY(m_w->classState().groupID.isEmpty());
        QVERIFY(!card()->isVisible());
    }
};

QTEST_MAIN(TstE2eShare)
#include "tst_e2e_share.moc"
