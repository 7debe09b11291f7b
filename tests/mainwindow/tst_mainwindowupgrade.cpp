// The version check and the upgrade flow in the main window: the version reply and the account button,
// the notice button, the two dialogs over the dimming layer, each answer with the not-remind-again list,
// the download road against the double's package service with a recording hand-over, the window closing
// a second (of the fake clock) after the hand-over; and the log configuration's agent check.

#include "../common/recordingelevation.h"
#include "../meeting/faketimesource.h"
#include "../meeting/meetingtestkit.h"
#include "appdownloaddialog.h"
#include "appupgradedialog.h"
#include "clouddouble.h"
#include "elevation.h"
#include "logagentcheck.h"
#include "mainwindowtestaccess.h"
#include "packagehandover.h"
#include "packageservice.h"
#include "userinfodialog.h"
#include "usersettingsstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using A = MainWindowTestAccess;

namespace {

// Drives a fresh main window per test function, reaching its private parts through
// MainWindowTestAccess (aliased A) and calling its reply slots by name, then checks widgets, log
// lines caught by LogCatcher and the stored not-remind-again list. initTestCase starts one cloud
// double for the whole run and routes every package hand-over into m_handedOver. init builds, in
// order, a meeting environment, a fake clock scope and the shown window, and cleanup drops them in
// reverse, so the window goes before the clock and environment it was built over. Tests that need
// the page call onPage first, then offer to fill the account record. The two constants are the
// account button's style prefixes that the version reply chooses between.
const char *const kNewVersionImage = "image: url(:/resources/images/t16userinfo2.png)";
// The style expected when the record holds no version, as in the "no version" and "refused" rows;
// it also sets a white background.
const char *const kPlainImage = "image: url(:/resources/images/t16userinfo.png); background: #FFFFFF;";

} // namespace

class TstMainWindowUpgrade : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Lives from initTestCase to the end of the run; its httpBase is where offer points the
    // package URL.
    std::unique_ptr<cd::CloudDouble> m_double;
    // Not owned: a module of m_double, whose settings init resets so that downloadClosed's stall
    // cannot reach the next test.
    cd::PackageService *m_package = nullptr;
    std::unique_ptr<LogCatcher> m_log;
    std::unique_ptr<meetingtest::Environment> m_env;
    // Its time.advance fires the window's timers, such as the close a second after the hand-over
    // in downloadRoad.
    std::unique_ptr<FakeTimeScope> m_time;
    std::unique_ptr<MainWindow> m_w;
    // Paths given to the hand-over hook, cleared in init so each test counts only its own.
    QStringList m_handedOver;

    // Looks anywhere under the window by object name and gives null when nothing matches.
    template <typename T>
    T *child(const char *name) { return m_w->findChild<T *>(QString::fromLatin1(name)); }
    // qobject_cast yields null while the window has not built the dialog, which the tests read as
    // "no prompt was shown".
    AppUpgradeDialog *upgradeDialog() { return qobject_cast<AppUpgradeDialog *>(A::appUpgradeDialog(*m_w)); }
    AppUpgradeDialog *noticeDialog() { return qobject_cast<AppUpgradeDialog *>(A::appNoticeDialog(*m_w)); }
    AppDownloadDialog *downloadDialog() { return qobject_cast<AppDownloadDialog *>(A::appDownloadDialog(*m_w)); }
    // May be null before any dialog has been shown, hence the `!dimming() ||` in
    // notOnTheLogInPage.
    QWidget *dimming() { return A::transparentOverlay(*m_w); }

    // The upgrade dialog refuses to show on tab1, so any test that expects it to appear must move
    // to tab2 first; the compare confirms the switch took place.
    void onPage()
    {
        m_w->tabChange(child<QWidget>("tab2"), false);
        QCOMPARE(child<QTabWidget>("tabWidget")->currentWidget()->objectName(), QString("tab2"));
    }
    // The signed-in account's record with an offer of version 2.0.0 from the double.
    UserInfo &offer(bool force = false)
    {
        UserInfo &u = A::userInfo(*m_w);
        u.isLogin = true;
        u.username = "demo";
        u.isForce = force;
        u.isLatest = false;
        u.version = "2.0.0";
        // The double serves this path, so downloadRoad fetches real bytes from the local service.
        u.packageUrl = m_double->httpBase() + "/download/varnolt_2.0.0_amd64.deb";
        // Taken from the module's own package so the expected size agrees with what is served; the
        // value is narrowed to int.
        u.packageSize = static_cast<int>(m_package->size());
        // The text the dialog's textEdit shows, checked in upgradeDialogOverTheDimming.
        u.changeLog = QString::fromUtf8("新版本");
        return u;
    }
    void versionReply(const QByteArray &body)
    {
        // No connection type is given and the window lives in this thread, so the slot runs before
        // invokeMethod returns and the checks that follow see its result.
        QVERIFY(QMetaObject::invokeMethod(m_w.get(), "slot_APPVersion_finish", Q_ARG(QByteArray, body)));
    }
    static void click(QWidget *w, const char *button)
    {
        // The check for visibility makes a click on a hidden button fail instead of passing
        // silently.
        QPushButton *b = w->findChild<QPushButton *>(QString::fromLatin1(button));
        QVERIFY(b && b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prepareMainWindowEnvironment(m_tmp));
        m_log = std::make_unique<LogCatcher>();
        m_double = std::make_unique<cd::CloudDouble>();
        m_double->addDefaultModules();
        QVERIFY(m_double->start());
        m_package = m_double->module<cd::PackageService>();
        // Records the path and reports success, so the flow continues as it would after the system
        // accepted the package.
        platform::setPackageHandOver([this](const QString &path) {
            m_handedOver << path;
            return true;
        });
    }
    void cleanupTestCase()
    {
        // The hook captures this and must not outlive the fixture.
        platform::setPackageHandOver(nullptr);
        m_double->stop();
        m_log.reset();
    }
    void init()
    {
        m_env = std::make_unique<meetingtest::Environment>();
        m_time = std::make_unique<FakeTimeScope>();
        m_w = std::make_unique<MainWindow>();
        m_w->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
        m_log->clear();
        m_handedOver.clear();
        // Default settings serve the package normally.
        m_package->setSettings(cd::PackageService::Settings());
    }
    void cleanup()
    {
        // The window first, since it may still hold timers on the fake clock and objects of the
        // environment.
        m_w.reset();
        m_time.reset();
        m_env.reset();
    }

    // The reply restyles the account button by the record's version, whatever became of the reply.
    void versionReplyStyles_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("logged");
        QTest::newRow("newer version") << "" << QByteArray(R"({"code":200,"data":{"upgradeVersion":{"version":"2.0.0","isLatest":false}}})")
                                       << "2.0.0" << kNewVersionImage << "slot_APPVersion_finish, isForce:";
        // A named version restyles the button as new even when isLatest is true: the style follows
        // the record's version, not the flag.
        QTest::newRow("latest, a version named") << "" << QByteArray(R"({"code":200,"data":{"upgradeVersion":{"version":"1.0.0","isLatest":true}}})")
                                                 << "1.0.0" << kNewVersionImage << "slot_APPVersion_finish, isForce:";
        QTest::newRow("no version") << "1.9" << QByteArray(R"({"code":200,"data":{"upgradeVersion":{"isLatest":true}}})")
                                    << "" << kPlainImage << "slot_APPVersion_finish, isForce:";
        // The unparsable body leaves the record as it was, so "1.9" survives and still earns the
        // new-version image.
        QTest::newRow("not parsable, old version kept") << "1.9" << QByteArray("not json") << "1.9" << kNewVersionImage
                                                        << "APPVersionReplyUnmarshal error, data: ";
        // A refused reply empties nothing that was already empty, and the plain style follows.
        QTest::newRow("refused, no version kept") << "" << QByteArray(R"({"code":500,"msg":"busy"})") << ""
                                                  << kPlainImage << "slot_APPVersion_finish result=false, msg=";
    }
    void versionReplyStyles()
    {
        QFETCH(QString, before);
        QFETCH(QByteArray, body);
        QFETCH(QString, after);
        QFETCH(QString, image);
        QFETCH(QString, logged);
        A::userInfo(*m_w).version = before;
        versionReply(body);
        QCOMPARE(A::userInfo(*m_w).version, after);
        const QString style = child<QPushButton>("pushButtonUserInfo")->styleSheet();
        // Only the prefix is compared, because the rest of the style sheet is not fixed here.
        QVERIFY2(style.startsWith("QPushButton { color: rgb(255, 255, 255); " + image), qPrintable(style));
        QVERIFY2(!m_log->matching(logged).isEmpty(), qPrintable(m_log->lines().join("\n")));
        // The reply alone prompts nothing.
        QVERIFY(!upgradeDialog() && !noticeDialog());
    }

    // A notice in the reply shows the title bar's button on the page; the button opens notice mode.
    void noticeButton()
    {
        onPage();
        QVERIFY(child<QPushButton>("pushButtonUpgradeNotice")->isHidden());
        // The notice carries both languages; the dialog is expected to show the Chinese text.
        versionReply(QString::fromUtf8(R"({"code":200,"data":{"upgradeVersion":{"version":"1.0.0","isLatest":true},)"
                                       R"("noticeVersion":{"version":"n1","noticeTextZh":"周六维护","noticeTextEn":"Saturday"}}})")
                         .toUtf8());
        QVERIFY(A::userInfo(*m_w).isNotice);
        auto *button = child<QPushButton>("pushButtonUpgradeNotice");
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(noticeDialog() && noticeDialog()->isVisible());
        QVERIFY(!upgradeDialog());
        QVERIFY(dimming()->isVisible());
        QCOMPARE(noticeDialog()->findChild<QTextEdit *>("textEdit")->toPlainText(), QString::fromUtf8("周六维护"));
        click(noticeDialog(), "pushButton3");
        // The layer hides later than the click, so this polls.
        QTRY_VERIFY(!dimming()->isVisible());
        QVERIFY(noticeDialog()->isHidden());
        QCOMPARE(m_log->matching("slot_appUpgradeOnlyCancel").size(), 1);
    }

    void notOnTheLogInPage()
    {
        offer();
        // With the window still on tab1, the call only logs; the log text shows that true selects
        // upgrade mode.
        m_w->showAppUpgradeDialog(true);
        QVERIFY(!upgradeDialog());
        QVERIFY(!dimming() || !dimming()->isVisible());
        QCOMPARE(m_log->matching("showAppUpgradeDialog, current tab is tab1, do not show dialog, isUpgradeMode: true").size(), 1);
    }

    void upgradeDialogOverTheDimming()
    {
        onPage();
        offer();
        // Listing the offered version beforehand makes the dialog open with its box ticked.
        A::notRemindAgainFlags(*m_w) = {"2.0.0"};
        m_w->showAppUpgradeDialog(true);
        AppUpgradeDialog *dialog = upgradeDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->parent(), m_w.get());
        QVERIFY(dialog->isUpgradeMode());
        QVERIFY(dialog->notRemindAgain());
        QVERIFY(dimming()->isVisible());
        QCOMPARE(dimming()->size(), child<QTabWidget>("tabWidget")->size());
        // Centred on the window (integer halves).
        QVERIFY((dialog->frameGeometry().center() - m_w->frameGeometry().center()).manhattanLength() <= 2);
        QCOMPARE(dialog->findChild<QTextEdit *>("textEdit")->toPlainText(), QString::fromUtf8("新版本"));
        // Asked again while up: nothing changes.
        A::notRemindAgainFlags(*m_w).clear();
        m_w->showAppUpgradeDialog(true);
        QCOMPARE(upgradeDialog(), dialog);
        QVERIFY(dialog->notRemindAgain());
        QCOMPARE(m_log->matching("showAppUpgradeDialog, already visible").size(), 1);
    }

    // Each answer of the upgrade dialog, and what becomes of the list and the dimming layer.
    void answers_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("listedAfter");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("dimmingAfter");
        // Worked cases: listed and ticked, then "not now", leaves 2.0.0 listed with nothing saved;
        // listed but unticked removes it and saves; unlisted but ticked adds it and saves.
        QTest::newRow("not now, box as it was") << true << true << "pushButtonClose" << true << false << false;
        QTest::newRow("not now, box unticked") << true << false << "pushButtonClose" << false << true << false;
        QTest::newRow("not now, never again") << false << true << "pushButtonClose" << true << true << false;
        QTest::newRow("not now, plain") << false << false << "pushButtonClose" << false << false << false;
        // After a download answer the layer stays up, since the download dialog takes the upgrade
        // dialog's place over it.
        QTest::newRow("download, never again") << false << true << "pushButton3" << true << true << true;
        QTest::newRow("download, box unticked") << true << false << "pushButton3" << false << true << true;
    }
    void answers()
    {
        QFETCH(bool, listed);
        QFETCH(bool, tick);
        QFETCH(QString, button);
        QFETCH(bool, listedAfter);
        QFETCH(bool, saved);
        QFETCH(bool, dimmingAfter);
        onPage();
        offer();
        // "1.5" is always present, so the list never starts empty and holds a version other than
        // the offered one.
        A::notRemindAgainFlags(*m_w) = listed ? QVector<QString>{"1.5", "2.0.0"} : QVector<QString>{"1.5"};
        m_w->showAppUpgradeDialog(true);
        upgradeDialog()->findChild<QCheckBox *>("checkBox")->setChecked(tick);
        // Cleared so that the saveNotRemindAgainFlag count reflects only this answer.
        m_log->clear();
        click(upgradeDialog(), qPrintable(button));
        QVERIFY(upgradeDialog()->isHidden());
        // The answer arrives queued.
        QTRY_VERIFY(!m_log->matching(button == "pushButton3" ? "slot_appUpgradeDownload, version:"
                                                              : "slot_appUpgradeCancel, version:")
                         .isEmpty());
        QCOMPARE(A::notRemindAgainFlags(*m_w).contains("2.0.0"), listedAfter);
        QCOMPARE(m_log->matching("saveNotRemindAgainFlag").size(), saved ? 1 : 0);
        if (saved)
            QCOMPARE(UserSettingsStore::loadNotRemindAgainFlags("demo").contains("2.0.0"), listedAfter);
        QCOMPARE(dimming()->isVisible(), dimmingAfter);
        if (button == "pushButton3") {
            QVERIFY(downloadDialog() && downloadDialog()->isVisible());
            QCOMPARE(downloadDialog()->parent(), m_w.get());
            QVERIFY(downloadDialog()->isDownloading());
            // Stops the transfer so it does not run on past this test function.
            downloadDialog()->stop();
        }
    }

    // The account card's new-version badge opens the upgrade dialog (the answer arrives queued), also
    // after the automatic prompt was declined.
    void badgeOfTheAccountCard()
    {
        onPage();
        offer();
        m_w->showAppUpgradeDialog(true);
        click(upgradeDialog(), "pushButtonClose");
        QTRY_VERIFY(!dimming()->isVisible());
        QTest::mouseClick(child<QPushButton>("pushButtonUserInfo"), Qt::LeftButton);
        auto *card = m_w->findChild<UserInfoDialog *>();
        QVERIFY(card && card->isVisible());
        click(card, "pushButtonVersion");
        // Hidden straight after the click and visible only once queued events run, hence the poll
        // that follows.
        QVERIFY(upgradeDialog()->isHidden());
        QTRY_VERIFY(upgradeDialog()->isVisible());
        QVERIFY(dimming()->isVisible());
        QCOMPARE(m_log->matching("slot_showNewVersion").size(), 1);
        QCOMPARE(upgradeDialog()->findChild<QLabel *>("labelInfo")->text(), QString::fromUtf8("发现新版本，是否更新？"));
    }

    // Download, install: the package goes to the system and the window closes a second later.
    void downloadRoad()
    {
        onPage();
        offer();
        m_w->showAppUpgradeDialog(true);
        click(upgradeDialog(), "pushButton3");
        QTRY_VERIFY(downloadDialog() && downloadDialog()->isVisible());
        // A real HTTP transfer from the double, allowed up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(!downloadDialog()->isDownloading(), 20000);
        QCOMPARE(downloadDialog()->statusText(), QString::fromUtf8("下载完成"));
        QVERIFY(dimming()->isVisible());
        click(downloadDialog(), "pushButton1");
        QCOMPARE(m_handedOver.size(), 1);
        // Saved under the download folder as the version number with the .deb extension.
        QVERIFY(m_handedOver.first().endsWith("/Varnolt/download/2.0.0.deb"));
        QTRY_COMPARE(m_log->matching("slot_appDownloadSuccess").size(), 1);
        // 999 ms keeps the window open; the next single millisecond reaches 1000 ms and closes it.
        m_time->time.advance(999);
        QVERIFY(m_w->isVisible());
        m_time->time.advance(1);
        QVERIFY(!m_w->isVisible());
    }

    void downloadClosed()
    {
        onPage();
        offer();
        cd::PackageService::Settings s;
        // The service stops sending after 1000 bytes and holds for 5000 ms, so the dialog is still
        // downloading when its close button is clicked.
        s.mode = cd::PackageService::Mode::Stall;
        s.afterBytes = 1000;
        s.holdMs = 5000;
        m_package->setSettings(s);
        m_w->showAppUpgradeDialog(true);
        click(upgradeDialog(), "pushButton3");
        QTRY_VERIFY(downloadDialog() && downloadDialog()->isDownloading());
        click(downloadDialog(), "pushButtonClose");
        QTRY_COMPARE(m_log->matching("slot_appDownloadCancel").size(), 1);
        QVERIFY(!dimming()->isVisible());
        QVERIFY(downloadDialog()->isHidden());
        QVERIFY(m_w->isVisible());
    }

    // The log configuration's reply runs the agent check: here the service is stopped, so the reload
    // script would run, with the reply's region (with its network mode), user id and identity.
    void logAgentCheckFromTheReply()
    {
        QTemporaryDir agent;
        QTemporaryDir app;
        QFile region(agent.filePath("user_defined_region"));
        QVERIFY(region.open(QIODevice::WriteOnly));
        // The file's region, with its network mode suffix, is what reaches the script, not the
        // reply's bare "cn-local".
        region.write("cn-local-internet\n");
        region.close();
        QFile ids(agent.filePath("user_defined_id"));
        QVERIFY(ids.open(QIODevice::WriteOnly));
        ids.write("varnolt-demo\n");
        ids.close();
        // Only an empty reload script has to exist here, since the elevation is a recorder.
        QVERIFY(QDir(app.path()).mkpath("loongcollector_installer"));
        QFile script(app.filePath("loongcollector_installer/iLoongcollector_Reload.bat"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.close();
        LogAgentCheck::Probe probe;
        // The probe stands in for the service query; its answer is what makes the check judge the
        // service stopped.
        probe.program = "sh";
        probe.arguments = QStringList{"-c", "echo dead"};
        // A loaded machine may take its time to start the shell; the check goes on as soon as it answers.
        probe.timeoutMs = 30000;
        // Swaps in a check that reads the temporary folders instead of the real agent and
        // application paths.
        A::logAgentCheck(*m_w) = std::make_unique<LogAgentCheck>(agent.path(), app.path(), probe);
        RecordingElevation elevation;
        // Set only around the call: the slot runs directly, so the elevated run has already been
        // recorded by the time it is removed.
        platform::Elevation::setInstance(&elevation);
        QVERIFY(QMetaObject::invokeMethod(
            m_w.get(), "slot_log_getConfig_finish",
            Q_ARG(QByteArray, R"({"code":200,"data":{"userId":"u1001","region":"cn-local","identify":"varnolt-demo"}})")));
        platform::Elevation::setInstance(nullptr);
        QCOMPARE(elevation.calls.size(), 1);
        // Region from the file, then the user id and the identity from the reply, in that order.
        QCOMPARE(elevation.calls.first().arguments, (QStringList{"cn-local-internet", "u1001", "varnolt-demo"}));
        QVERIFY(!m_log->matching("slot_log_getConfig_finish result=true").isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Created before the fixture and kept until qExec returns, so every window built in init has
    // an application.
    QApplication app(argc, argv);
    TstMainWindowUpgrade test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowupgrade.moc"
