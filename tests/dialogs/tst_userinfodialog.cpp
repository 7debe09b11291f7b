// The account card: the remaining time in both interfaces (red when overdrawn), the date, the new-version
// badge in and out of a class, where it stands, hiding on focus loss (not during a log-out), Escape, the
// log-out rectangle and the usage page, which only a web address may open.

#include "../common/browsercatcher.h"
#include "../common/interfacelanguage.h"
#include "../common/logcatcher.h"
#include "common.h"
#include "initresources.h"
#include "userinfodialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Tests the account card, UserInfoDialog, as a child of one plain main window shown for the whole
// run. Each test builds a fresh card with makeCard, fills it with setUserInfo or setGroupId and,
// where focus or clicks matter, shows it with open. Checks read child labels and buttons by object
// name and count the s_hide, s_showNewVersion and s_logout signals with QSignalSpy. LogCatcher and
// BrowserCatcher record the log lines and the addresses handed to the desktop. kToken is planted
// in backend addresses so that usagePage can prove no log line repeats it.
const QString kToken = "USAGETOKEN-0123456789";

// The name and expiry are fixed, so only the remaining seconds, the version and the backend
// address change from row to row. An empty version is the "latest" case in badge_data, whose rows
// expect no badge.
UserInfo account(int remaining, const QString &version = QString(), const QString &backendUrl = QString())
{
    UserInfo info;
    info.name = "Demo Teacher";
    info.remainingTimeInSeconds = remaining;
    info.expirationDateInSeconds = 1924991999; // 2030-12-31 23:59:59 UTC
    info.version = version;
    info.backendUrl = backendUrl;
    return info;
}

QLabel *label(QWidget *w, const char *name) { return w->findChild<QLabel *>(name); }
QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(name); }

// True while the widget owns any QPropertyAnimation child, whether or not it runs. open waits for
// it to turn false, and focusLoss reads false as "no hide scheduled".
bool animating(QWidget *w) { return !w->findChildren<QPropertyAnimation *>().isEmpty(); }

} // namespace

class TstUserInfoDialog : public QObject
{
    Q_OBJECT

    // A main window stand-in with a field to take the focus, and the card as its child.
    std::unique_ptr<QWidget> m_main;
    // A field of the main window, outside the card's area, that the "outside" rows of focusLoss
    // hand the focus to.
    QLineEdit *m_elsewhere = nullptr;

    // Hidden before use, so that showRun in open or placement starts from a hidden card.
    // placement's first expected position is computed from this anchor.
    std::unique_ptr<UserInfoDialog> makeCard()
    {
        auto card = std::make_unique<UserInfoDialog>(m_main.get());
        card->hide();
        card->setAnchorRect(QRect(900, 24, 48, 50));
        return card;
    }
    // Shown and holding the focus, as the main window leaves it.
    void open(UserInfoDialog &card)
    {
        card.showRun();
        card.setFocus(Qt::OtherFocusReason);
        // A QTRY failure here only returns from open: the test is marked failed, but the calling
        // test runs on.
        QTRY_VERIFY(card.hasFocus());
        QTRY_VERIFY(!animating(&card));
    }

private slots:
    void initTestCase()
    {
        varnoltInitResources();
        // Runs only with TZ=UTC, so the expiry date in label_6 reads the same on every machine.
        QCOMPARE(qgetenv("TZ"), QByteArray("UTC"));
        m_main = std::make_unique<QWidget>();
        m_main->setGeometry(100, 60, 1200, 750);
        m_elsewhere = new QLineEdit(m_main.get());
        m_elsewhere->setGeometry(20, 400, 200, 30);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        // Active, so that setFocus calls on the main window's widgets take effect in focusLoss.
        m_main->activateWindow();
        QTRY_VERIFY(m_main->isActiveWindow());
    }
    void cleanupTestCase() { m_main.reset(); }

    void form()
    {
        auto card = makeCard();
        // A child widget, not a window of its own. Its two buttons take no focus, so a click on
        // them leaves the focus where open put it.
        QVERIFY(!card->isWindow());
        QCOMPARE(card->parentWidget(), m_main.get());
        QCOMPARE(card->objectName(), QString("UserInfoDialog"));
        QCOMPARE(card->size(), QSize(290, 235));
        QVERIFY(card->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(button(card.get(), "pushButtonLogout")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button(card.get(), "pushButtonVersion")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(label(card.get(), "label_10")->text(), QString("1.0.0")); // app/version of the test config
    }

    void remainingTime_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        // Language 1 gives Chinese text, 2 gives English. Worked: 3725 s is 1 h 2 min 5 s, shown
        // as "1h2m" with the seconds dropped; 3600 shows the hour alone; 59 s shows zero minutes.
        // Any negative balance gets a minus and the red #F8232E: -120 shows only minutes, and -30
        // is red although it rounds to zero.
        QTest::newRow("1h2m5s, Chinese") << 1 << 3725 << QString::fromUtf8("1小时2分钟") << false;
        QTest::newRow("1h2m5s, English") << 2 << 3725 << "1h2m" << false;
        QTest::newRow("one hour") << 1 << 3600 << QString::fromUtf8("1小时") << false;
        QTest::newRow("nothing left") << 1 << 0 << QString::fromUtf8("0小时0分钟") << false;
        QTest::newRow("59 seconds") << 1 << 59 << QString::fromUtf8("0小时0分钟") << false;
        QTest::newRow("two minutes overdrawn") << 1 << -120 << QString::fromUtf8("-2分钟") << true;
        QTest::newRow("30 seconds overdrawn") << 1 << -30 << QString::fromUtf8("-0小时0分钟") << true;
        QTest::newRow("overdrawn, English") << 2 << -3725 << "-1h2m" << true;
    }
    void remainingTime()
    {
        QFETCH(int, language);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QFETCH(bool, red);
        InterfaceLanguage lang(language);
        auto card = makeCard();
        card->setUserInfo(account(seconds));
        QCOMPARE(label(card.get(), "label")->text(), text);
        QCOMPARE(label(card.get(), "label")->styleSheet().contains("#F8232E"), red);
        QCOMPARE(label(card.get(), "label_2")->text(), QString("Demo Teacher"));
        // The date of the expiry in local time (UTC here).
        QCOMPARE(label(card.get(), "label_6")->text(), QString("2030-12-31"));
        // A positive balance set on the same card must drop the red, so setUserInfo has to clear
        // the old style, not only add to it.
        card->setUserInfo(account(7200));
        QVERIFY(!label(card.get(), "label")->styleSheet().contains("#F8232E"));
    }

    void badge_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("versionWidth");
        // A newer version shows the badge and narrows label_10 from 130 to 90 pixels. A group id
        // disables the badge and switches to the "_dis" image whether or not the badge shows.
        QTest::newRow("latest, no class") << "" << "" << false << true << 130;
        QTest::newRow("newer, no class") << "2.0.0" << "" << true << true << 90;
        QTest::newRow("newer, in a class") << "2.0.0" << "g1" << true << false << 90;
        QTest::newRow("latest, in a class") << "" << "g1" << false << false << 130;
    }
    // The badge shows a newer version; in a class it is greyed ("_dis") and does nothing.
    void badge()
    {
        QFETCH(QString, version);
        QFETCH(QString, groupId);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        QFETCH(int, versionWidth);
        auto card = makeCard();
        card->setUserInfo(account(3600, version));
        card->setGroupId(groupId);
        open(*card);
        QPushButton *badge = button(card.get(), "pushButtonVersion");
        QCOMPARE(badge->isVisible(), shown);
        QCOMPARE(badge->isEnabled(), enabled);
        QCOMPARE(badge->styleSheet().contains("t18version_new_dis_2x.png"), !enabled);
        QCOMPARE(label(card.get(), "label_10")->width(), versionWidth);
        // Rows without a badge stop here; there is nothing visible to click.
        if (!shown)
            return;
        QSignalSpy newVersion(card.get(), &UserInfoDialog::s_showNewVersion);
        QSignalSpy hidden(card.get(), &UserInfoDialog::s_hide);
        QTest::mouseClick(badge, Qt::LeftButton);
        // An enabled badge emits s_showNewVersion once and hides the card, yet s_hide stays at
        // zero. A disabled badge does nothing and the card stays.
        QCOMPARE(newVersion.count(), enabled ? 1 : 0);
        QCOMPARE(card->isVisible(), !enabled);
        QCOMPARE(hidden.count(), 0);
    }

    // Centred under the anchor, 17 pixels above its bottom; x never below 0; it does not slide.
    void placement()
    {
        auto card = makeCard();
        card->setAnchorRect(QRect(900, 24, 48, 50));
        card->showRun();
        // Worked: 900 + 48/2 - 290/2 = 779 and 24 + 50 - 17 = 57. The animation's start equals its
        // end, so the card appears without sliding.
        QCOMPARE(card->pos(), QPoint(900 + 24 - 145, 24 + 50 - 17));
        auto *animation = card->findChild<QPropertyAnimation *>();
        QVERIFY(animation);
        QCOMPARE(animation->startValue().toPoint(), animation->endValue().toPoint());
        card->hide();
        card->setAnchorRect(QRect(10, 24, 48, 50));
        card->showRun();
        // With the anchor at x 10: 10 + 24 - 145 = -111, clamped to 0. y stays at 57.
        QCOMPARE(card->pos(), QPoint(0, 57));
    }

    void focusLoss_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("logoutPending");
        QTest::addColumn<bool>("hides");
        // Focus going outside the card, to a field or to the main window itself, hides it unless a
        // log-out is pending. Focus going to a child of the card keeps it.
        QTest::newRow("a field outside") << "outside" << false << true;
        QTest::newRow("a field outside, log-out under way") << "outside" << true << false;
        QTest::newRow("a field inside") << "inside" << false << false;
        QTest::newRow("the main window itself") << "main" << false << true;
        QTest::newRow("the main window, log-out under way") << "main" << true << false;
    }
    // Losing the focus to a widget outside hides the card 50 ms later with s_hide, unless a log-out is
    // being handled; the focus moving inside keeps it.
    void focusLoss()
    {
        QFETCH(QString, target);
        QFETCH(bool, logoutPending);
        QFETCH(bool, hides);
        auto card = makeCard();
        bool pending = logoutPending;
        // The lambda reads pending by reference, so the card gets the row's value whenever it
        // calls the callback.
        card->setLogoutPending([&pending] { return pending; });
        auto *inside = new QLineEdit(card.get());
        inside->setGeometry(10, 200, 50, 20);
        inside->show();
        open(*card);
        QSignalSpy hidden(card.get(), &UserInfoDialog::s_hide);
        QWidget *to = target == "outside" ? static_cast<QWidget *>(m_elsewhere)
                                          : (target == "inside" ? static_cast<QWidget *>(inside) : m_main.get());
        // The main window normally takes no focus. This row lets it take focus for this one move,
        // and the policy is set back to NoFocus at the end.
        if (target == "main")
            m_main->setFocusPolicy(Qt::StrongFocus);
        to->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(to->hasFocus());
        if (hides) {
            QTRY_VERIFY(!card->isVisible());
            QCOMPARE(hidden.count(), 1);
        } else {
            // No hide is even scheduled.
            QVERIFY(!animating(card.get()));
            // A single pass of events: any hide posted by the focus move would have to show up as
            // a hidden card or a signal here.
            QCoreApplication::processEvents();
            QVERIFY(card->isVisible());
            QCOMPARE(hidden.count(), 0);
        }
        m_main->setFocusPolicy(Qt::NoFocus);
    }

    // Escape hides at once, without s_hide.
    void escape()
    {
        auto card = makeCard();
        open(*card);
        QSignalSpy hidden(card.get(), &UserInfoDialog::s_hide);
        LogCatcher log;
        // Sent straight to the card. It must be hidden at once (no QTRY) without emitting s_hide,
        // and log the ignored key exactly once.
        QTest::keyClick(card.get(), Qt::Key_Escape);
        QVERIFY(!card->isVisible());
        QCOMPARE(hidden.count(), 0);
        QCOMPARE(log.matching("keyPressEvent, ignore Key_Escape, key:").size(), 1);
    }

    // The log-out button reports its own global rectangle; the card stays for the window to decide.
    void logout()
    {
        auto card = makeCard();
        open(*card);
        QSignalSpy logout(card.get(), &UserInfoDialog::s_logout);
        QPushButton *out = button(card.get(), "pushButtonLogout");
        QTest::mouseClick(out, Qt::LeftButton);
        QCOMPARE(logout.count(), 1);
        const QPoint global = out->mapToGlobal(QPoint(0, 0));
        // The signal carries four ints, the button's global x and y then its width and height,
        // compared as QVariants.
        QCOMPARE(logout.first(), (QList<QVariant>{global.x(), global.y(), out->width(), out->height()}));
        QVERIFY(card->isVisible());
    }

    void usagePage_data()
    {
        QTest::addColumn<QString>("backendUrl");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https with a query")
            << "https://console.example/app/index.html?client=varnolt&access_token=" + kToken
            << "https://console.example/app/index.html?client=varnolt&access_token=" + kToken + "&path=operation/usage";
        QTest::newRow("http with a port") << "http://127.0.0.1:18080/console/index.html?client=varnolt"
                                          << "http://127.0.0.1:18080/console/index.html?client=varnolt&path=operation/usage";
        QTest::newRow("a local file") << "file:///etc/passwd?access_token=" + kToken << "";
        QTest::newRow("a program's scheme") << "varnoltx://run?access_token=" + kToken << "";
        QTest::newRow("no address") << "" << "";
    }
    // The details link opens the account's usage page (its address + "&path=operation/usage") in the
    // browser and hides the card; an address that is not http(s) with a host never reaches the desktop,
    // and no log line shows the token.
    void usagePage()
    {
        QFETCH(QString, backendUrl);
        QFETCH(QString, opened);
        // Catches all four schemes of the rows, so any row's address that reached the desktop
        // would appear in browser.urls.
        BrowserCatcher browser({"http", "https", "file", "varnoltx"});
        LogCatcher log;
        auto card = makeCard();
        card->setUserInfo(account(3600, QString(), backendUrl));
        QCOMPARE(card->usageUrlBase(), backendUrl);
        open(*card);
        QTest::mouseClick(button(card.get(), "pushButtonUsageDetail"), Qt::LeftButton);
        // The click logs this line once on every row, including an empty address. The loop at the
        // end checks that the line never carries the token.
        QCOMPARE(log.matching(QString::fromUtf8("on_pushButtonUsageDetail_clicked，open usage detail website, url:")).size(), 1);
        if (opened.isEmpty()) {
            QVERIFY(browser.urls.isEmpty());
            QVERIFY(card->isVisible());
            // A refusal keeps the card shown. "link refused" is logged only when there was an
            // address to refuse; an empty one logs nothing.
            QCOMPARE(log.matching("link refused").size(), backendUrl.isEmpty() ? 0 : 1);
        } else {
            QCOMPARE(browser.urls.size(), 1);
            QCOMPARE(browser.urls.first().toString(), opened);
            QVERIFY(!card->isVisible());
        }
        // Every captured line, the address line included, must leave the token out, whichever row
        // ran.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(kToken), qPrintable(line));
    }
};

QTEST_MAIN(TstUserInfoDialog)
#include "tst_userinfodialog.moc"
