// The upgrade road through the real window against the double: a newer version on offer is shown over the
// dimming layer once the page has loaded after signing in; "下载更新" fetches the package from the
// double, "立即安装" hands it to the system (a recording hand-over here) and the window closes a second
// later. A forced version has no close button and ignores Escape; a notice opens from the title bar.

#include "appdownloaddialog.h"
#include "appupgradedialog.h"
#include "classwindowfixture.h"
#include "clouddouble.h"
#include "initresources.h"
#include "meetingapi.h"
#include "meetingtestkit.h"
#include "packagehandover.h"
#include "packageservice.h"
#include "userinfodialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

class TstE2eUpgrade : public QObject, public ClassWindowFixture
{
    Q_OBJECT

    QStringList m_handedOver;

    AppUpgradeDialog *upgradeDialog() { return qobject_cast<AppUpgradeDialog *>(A::appUpgradeDialog(*m_w)); }
    AppUpgradeDialog *noticeDialog() { return qobject_cast<AppUpgradeDialog *>(A::appNoticeDialog(*m_w)); }
    AppDownloadDialog *downloadDialog() { return qobject_cast<AppDownloadDialog *>(A::appDownloadDialog(*m_w)); }
    QWidget *dimming() { return A::transparentOverlay(*m_w); }

    // Signed in through the form; the page loads and, once, considers the offer.
    void signInAndWaitForThePage()
    {
        typeAndSignIn();
        QTRY_COMPARE_WITH_TIMEOUT(currentTab(), QString("tab2"), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(A::upgradeChecked(*m_w), 60000);
    }
    static QPushButton *button(QWidget *w, const char *name)
    {
        return w->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // The window with the dialog drawn where it stands over it (the dialog is a window of its own).
    void shoot(QWidget *dialog, const QString &name)
    {
        QPixmap shot = m_w->grab();
        QPainter painter(&shot);
        painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - m_w->mapToGlobal(QPoint(0, 0)), dialog->grab());
        painter.end();
        QDir().mkpath(VARNOLT_SCREENSHOT_DIR);
        QVERIFY(shot.save(QString(VARNOLT_SCREENSHOT_DIR) + "/" + name + ".png"));
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        initCapture();
        platform::setPackageHandOver([this](const QString &path) {
            m_handedOver << path;
            return true;
        });
    }
    void cleanupTestCase()
    {
        platform::setPackageHandOver(nullptr);
        endCapture();
    }
    void init()
    {
        m_handedOver.clear();
        setUpCase();
    }
    void cleanup() { tearDownCase(); }

    void newerVersionDownloadedAndHandedOver()
    {
        m_api->setVersionFields(QJsonObject{{"version", "2.0.0"},
                                            {"packageUrl", "/download/varnolt_2.0.0_amd64.deb"},
                                            {"changeLog", QString::fromUtf8("新的版本")}});
        signInAndWaitForThePage();
        QTRY_VERIFY_WITH_TIMEOUT(upgradeDialog() && upgradeDialog()->isVisible(), 10000);
        QVERIFY(dimming() && dimming()->isVisible());
        const UserInfo user = A::userInfo(*m_w);
        QCOMPARE(user.version, QString("2.0.0"));
        QVERIFY(!user.isLatest);
        QVERIFY(user.packageUrl.startsWith(m_double->httpBase() + "/download/"));
        QCOMPARE(upgradeDialog()->findChild<QTextEdit *>("textEdit")->toPlainText(), QString::fromUtf8("新的版本"));
        // The version request named this system.
        const auto asked = m_api->journal("/v1/app/version");
        QCOMPARE(int(asked.size()), 1);
        QCOMPARE(asked.front().param("platform"), QString("linux"));
        shoot(upgradeDialog(), "e2e_upgrade_offer");

        QTest::mouseClick(button(upgradeDialog(), "pushButton3"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(downloadDialog() && downloadDialog()->isVisible(), 10000);
        QVERIFY(dimming()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(downloadDialog()->statusText(), QString::fromUtf8("下载完成"), 30000);
        shoot(downloadDialog(), "e2e_upgrade_downloaded");
        auto *install = button(downloadDialog(), "pushButton1");
        QVERIFY(install->isEnabled());
        QElapsedTimer sinceInstall;
        sinceInstall.start();
        QTest::mouseClick(install, Qt::LeftButton);
        QCOMPARE(m_handedOver.size(), 1);
        QVERIFY(m_handedOver.first().endsWith("/download/2.0.0.deb"));
        QFile handed(m_handedOver.first());
        QVERIFY(handed.open(QIODevice::ReadOnly));
        QVERIFY(handed.readAll() == m_double->module<cd::PackageService>()->content());
        QVERIFY(downloadDialog()->isHidden());
        // The window gets out of the installer's way a second later.
        QTRY_VERIFY_WITH_TIMEOUT(!m_w->isVisible(), 10000);
        QVERIFY2(sinceInstall.elapsed() >= 1000, qPrintable(QString::number(sinceInstall.elapsed())));
        QVERIFY(logIndex("slot_appDownloadSuccess") >= 0);
    }

    // Declined at the page's load, the offer is still at hand: the account card's badge opens it again.
    void newVersionFromTheAccountCard()
    {
        m_api->setVersionFields(QJsonObject{{"version", "2.0.0"}, {"packageUrl", "/download/varnolt_2.0.0_amd64.deb"}});
        signInAndWaitForThePage();
        QTRY_VERIFY_WITH_TIMEOUT(upgradeDialog() && upgradeDialog()->isVisible(), 10000);
        QTest::mouseClick(button(upgradeDialog(), "pushButtonClose"), Qt::LeftButton);
        QTRY_VERIFY(!dimming()->isVisible());
        QVERIFY(upgradeDialog()->isHidden());

        QTest::mouseClick(child<QPushButton>("pushButtonUserInfo"), Qt::LeftButton);
        auto *card = m_w->findChild<UserInfoDialog *>();
        QTRY_VERIFY(card && card->isVisible());
        QPushButton *badge = button(card, "pushButtonVersion");
        QVERIFY(badge->isVisible() && badge->isEnabled());
        QTest::mouseClick(badge, Qt::LeftButton);
        QTRY_VERIFY(upgradeDialog()->isVisible());
        QVERIFY(dimming()->isVisible());
        QVERIFY(logIndex("slot_showNewVersion") >= 0);
        shoot(upgradeDialog(), "e2e_upgrade_from_account_card");
    }

        void forcedVersionStays()
    {
        m_api->setVersionFields(QJsonObject{{"version", "2.0.0"}, {"isForce", true},
                                            {"packageUrl", "/download/varnolt_2.0.0_amd64.deb"}});
        signInAndWaitForThePage();
        QTRY_VERIFY_WITH_TIMEOUT(upgradeDialog() && upgradeDialog()->isVisible(), 10000);
        AppUpgradeDialog *dialog = upgradeDialog();
        QVERIFY(button(dialog, "pushButtonClose")->isHidden());
        QVERIFY(dialog->findChild<QCheckBox *>("checkBox")->isHidden());
        shoot(dialog, "e2e_upgrade_forced");
        dialog->activateWindow();
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(dialog->isVisible());
        QVERIFY(dimming()->isVisible());
        QCOMPARE(logIndex("slot_appUpgradeCancel"), -1);
        QCOMPARE(logIndex("slot_appUpgradeOnlyCancel"), -1);

        // The download dialog of a forced upgrade cannot be dismissed either.
        QTest::mouseClick(button(dialog, "pushButton3"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(downloadDialog() && downloadDialog()->isVisible(), 10000);
        QVERIFY(button(downloadDialog(), "pushButtonClose")->isHidden());
        QTest::keyClick(downloadDialog(), Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(downloadDialog()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(downloadDialog()->statusText(), QString::fromUtf8("下载完成"), 30000);
    }

    void noticeFromTheTitleBar()
    {
        m_api->setVersionFields(QJsonObject{
            {"notice", QJsonObject{{"version", "n1"}, {"noticeTime", "2026-12-01"},
                                   {"noticeTextZh", QString::fromUtf8("周六维护")}, {"noticeTextEn", "Maintenance"}}}});
        signInAndWaitForThePage();
        // The running version is the latest: the page load shows the notice instead.
        QTRY_VERIFY_WITH_TIMEOUT(noticeDialog() && noticeDialog()->isVisible(), 10000);
        QVERIFY(!upgradeDialog());
        shoot(noticeDialog(), "e2e_upgrade_notice");
        QTest::keyClick(noticeDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!dimming()->isVisible());
        QVERIFY(noticeDialog()->isHidden());

        auto *noticeButton = child<QPushButton>("pushButtonUpgradeNotice");
        QVERIFY(noticeButton->isVisible());
        QTest::mouseClick(noticeButton, Qt::LeftButton);
        QVERIFY(noticeDialog()->isVisible());
        QVERIFY(dimming()->isVisible());
        QCOMPARE(noticeDialog()->findChild<QTextEdit *>("textEdit")->toPlainText(), QString::fromUtf8("周六维护"));
        QTest::mouseClick(button(noticeDialog(), "pushButton3"), Qt::LeftButton);
        QTRY_VERIFY(!dimming()->isVisible());
        QVERIFY(!upgradeDialog());
    }
};

QTEST_MAIN(TstE2eUpgrade)
#include "tst_e2e_upgrade.moc"
