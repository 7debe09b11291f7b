// Which addresses leave for the system browser, and what happens to the others.
#include "../common/browsercatcher.h"
#include "../common/logcatcher.h"
#include "linkrules.h"

#include <QtTest>

class TestLinkRules : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs an address with what isOpenableLink must answer; in these rows only http and
    // https with a host pass, whatever the scheme's case.
    void links_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("http") << QUrl("http://example.com/help") << true;
        QTest::newRow("https with a query") << QUrl("https://example.com/a?b=c") << true;
        QTest::newRow("scheme in capitals") << QUrl("HTTPS://example.com/") << true;
        QTest::newRow("file") << QUrl("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QUrl("javascript:alert(1)") << false;
        QTest::newRow("mailto") << QUrl("mailto:a@example.com") << false;
        QTest::newRow("ftp") << QUrl("ftp://example.com/x") << false;
        QTest::newRow("custom handler") << QUrl("ms-settings:privacy") << false;
        // A web scheme alone is not enough: with no host the link is refused.
        QTest::newRow("http without a host") << QUrl("http:/path") << false;
        QTest::newRow("relative") << QUrl("/web/index.html") << false;
        // An empty QUrl is refused like any other non-web address.
        QTest::newRow("empty") << QUrl() << false;
    }
    void links()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, openable);
        QCOMPARE(LinkRules::isOpenableLink(url), openable);
    }

    // A web address reaches the browser as given; anything else is refused with a warning that names the
    // caller and shows the address with its token masked, and the browser sees nothing.
    void open_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https with a token") << "https://console.example/app?access_token=SECRETTOKEN0123456789&path=x" << true;
        QTest::newRow("http, spaces tolerated") << "http://console.example/a b?access_token=SECRETTOKEN0123456789" << true;
        QTest::newRow("file with a token") << "file:///tmp/x?access_token=SECRETTOKEN0123456789&path=x" << false;
        QTest::newRow("no scheme") << "console.example/app?access_token=SECRETTOKEN0123456789" << false;
        QTest::newRow("custom scheme") << "varnoltx://run?access_token=SECRETTOKEN0123456789" << false;
        QTest::newRow("empty") << "" << false;
    }
    void open()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        BrowserCatcher browser({"http", "https", "file", "varnoltx"});
        LogCatcher log;
        // The second argument is the caller's name, which the refusal warning must begin with.
        QCOMPARE(LinkRules::openInBrowser(address, "tester"), opened);
        if (opened) {
            QCOMPARE(browser.urls.size(), 1);
            // Compared with the tolerant parse of the same text, so the row with a space matches
            // however QUrl encodes it.
            QCOMPARE(browser.urls.first(), QUrl(address, QUrl::TolerantMode));
            QVERIFY(log.matching("link refused").isEmpty());
        } else {
            QVERIFY(browser.urls.isEmpty());
            const QStringList warnings = log.linesOf(QtWarningMsg);
            // A refusal logs exactly one warning, never more.
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.first().startsWith("tester, link refused, not an http(s) address with a host:"));
        }
        // Whatever is logged, opened or refused, must not contain the raw token.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains("SECRETTOKEN0123456789"), qPrintable(line));
    }
};

// QTEST_MAIN runs each private slot as a test, feeding each one the rows of its _data slot.
QTEST_MAIN(TestLinkRules)
#include "tst_linkrules.moc"
