// Who may capture media, which documents the script bridge answers and which links carry the access token
// (which links may leave for the system browser at all: tests/uikit/tst_linkrules).
#include "webrules.h"

#include <QtTest>

Q_DECLARE_METATYPE(QWebEnginePage::Feature)
Q_DECLARE_METATYPE(QWebEnginePage::PermissionPolicy)
Q_DECLARE_METATYPE(QList<QUrl>)

class TestWebRules : public QObject
{
    Q_OBJECT

    const QList<QUrl> m_pages{QUrl("http://127.0.0.1:18080/web/index.html"),
                              QUrl("https://meet.example.com/web/reservation.html?a=1")};

private slots:
    void permission_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QWebEnginePage::Feature>("feature");
        QTest::addColumn<QWebEnginePage::PermissionPolicy>("policy");
        const auto granted = QWebEnginePage::PermissionGrantedByUser;
        const auto denied = QWebEnginePage::PermissionDeniedByUser;
        const QUrl page("http://127.0.0.1:18080/");
        QTest::newRow("page origin, microphone") << page << QWebEnginePage::MediaAudioCapture << granted;
        QTest::newRow("page origin, microphone and camera") << page << QWebEnginePage::MediaAudioVideoCapture << granted;
        QTest::newRow("page origin, screen") << page << QWebEnginePage::DesktopAudioVideoCapture << granted;
        QTest::newRow("page origin, camera alone") << page << QWebEnginePage::MediaVideoCapture << denied;
        QTest::newRow("page origin, location") << page << QWebEnginePage::Geolocation << denied;
        QTest::newRow("page origin, notifications") << page << QWebEnginePage::Notifications << denied;
        QTest::newRow("reservation origin, default port")
            << QUrl("https://MEET.example.com") << QWebEnginePage::MediaAudioCapture << granted;
        QTest::newRow("reservation origin, explicit default port")
            << QUrl("https://meet.example.com:443/") << QWebEnginePage::MediaAudioCapture << granted;
        QTest::newRow("same host through another name")
            << QUrl("http://localhost:18080/") << QWebEnginePage::MediaAudioCapture << denied;
        QTest::newRow("same host, other port")
            << QUrl("http://127.0.0.1:18081/") << QWebEnginePage::MediaAudioCapture << denied;
        QTest::newRow("same host, other scheme")
            << QUrl("https://127.0.0.1:18080/") << QWebEnginePage::MediaAudioCapture << denied;
        QTest::newRow("a sub-domain is another origin")
            << QUrl("https://evil.meet.example.com/") << QWebEnginePage::DesktopAudioVideoCapture << denied;
        QTest::newRow("no origin") << QUrl() << QWebEnginePage::MediaAudioCapture << denied;
    }
    void permission()
    {
        QFETCH(QUrl, origin);
        QFETCH(QWebEnginePage::Feature, feature);
        QFETCH(QWebEnginePage::PermissionPolicy, policy);
        QCOMPARE(WebRules::permissionFor(origin, feature, m_pages), policy);
    }

    // What a refusal names: the origin and nothing of the path or query, which may carry a token.
    void originOf_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("origin");
        QTest::newRow("http with a port") << QUrl("http://localhost:41234/web/index.html?access_token=t#x")
                                          << "http://localhost:41234";
        QTest::newRow("http, default port") << QUrl("HTTP://Meet.Example.com/a") << "http://meet.example.com:80";
        QTest::newRow("https, default port") << QUrl("https://meet.example.com/") << "https://meet.example.com:443";
        QTest::newRow("user info is not named") << QUrl("https://u:secret@meet.example.com:8443/")
                                                << "https://meet.example.com:8443";
        QTest::newRow("no host") << QUrl("data:text/html,<p>x") << "data:";
        QTest::newRow("about:blank") << QUrl("about:blank") << "about:";
        QTest::newRow("empty") << QUrl() << "(none)";
    }
    void originOf()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, origin);
        QCOMPARE(WebRules::originOf(url), origin);
    }

    // The bridge answers only a document of a meeting page's origin (app/weburl or app/reservationurl).
    void bridgeAnswers_data()
    {
        QTest::addColumn<QUrl>("document");
        QTest::addColumn<QList<QUrl>>("pages");
        QTest::addColumn<bool>("answered");
        QTest::newRow("same origin") << QUrl("http://127.0.0.1:18080/web/index.html?userId=u1&access_token=t")
                                     << m_pages << true;
        QTest::newRow("same origin, another path") << QUrl("http://127.0.0.1:18080/web/other.html") << m_pages
                                                   << true;
        QTest::newRow("reservation url origin") << QUrl("https://meet.example.com/web/reservation.html?userId=u1")
                                                << m_pages << true;
        QTest::newRow("default port written out") << QUrl("https://meet.example.com:443/web/x.html") << m_pages
                                                  << true;
        QTest::newRow("default port left out by the page")
            << QUrl("http://meet.example.org/web/index.html")
            << QList<QUrl>{QUrl("http://meet.example.org:80/web/index.html")} << true;
        QTest::newRow("host and scheme in capitals") << QUrl("HTTP://MEET.example.COM:443/")
                                                     << QList<QUrl>{QUrl("http://meet.example.com:443/")} << true;
        QTest::newRow("other host") << QUrl("http://evil.example.net:18080/web/index.html") << m_pages << false;
        QTest::newRow("localhost for 127.0.0.1") << QUrl("http://localhost:18080/web/index.html?access_token=t")
                                                 << m_pages << false;
        QTest::newRow("other port") << QUrl("http://127.0.0.1:18081/web/index.html") << m_pages << false;
        QTest::newRow("other scheme") << QUrl("https://127.0.0.1:18080/web/index.html") << m_pages << false;
        QTest::newRow("default port against an explicit other")
            << QUrl("https://meet.example.com/") << QList<QUrl>{QUrl("https://meet.example.com:8443/")} << false;
        QTest::newRow("http's default port against https's") << QUrl("http://meet.example.com:443/") << m_pages
                                                              << false;
        QTest::newRow("a sub-domain") << QUrl("https://evil.meet.example.com/") << m_pages << false;
        QTest::newRow("a local file") << QUrl("file:///tmp/page.html") << m_pages << false;
        QTest::newRow("a data address") << QUrl("data:text/html,<script>x</script>") << m_pages << false;
        QTest::newRow("nothing shown yet") << QUrl() << m_pages << false;
        QTest::newRow("no meeting page configured") << QUrl("http://127.0.0.1:18080/web/index.html")
                                                    << QList<QUrl>{QUrl(), QUrl("")} << false;
    }
    void bridgeAnswers()
    {
        QFETCH(QUrl, document);
        QFETCH(QList<QUrl>, pages);
        QFETCH(bool, answered);
        QCOMPARE(WebRules::bridgeAnswers(document, pages), answered);
    }

    // The token goes only to the service's own origins; every other link leaves as it came.
    void linkAddress_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("opened");
        const QString t = "tok9";
        QTest::newRow("api host") << "http://127.0.0.1:18080/console/usage" << t
                                  << "http://127.0.0.1:18080/console/usage?access_token=tok9";
        QTest::newRow("meeting page origin, with a query") << "https://meet.example.com/help?x=1" << t
                                                            << "https://meet.example.com/help?x=1&access_token=tok9";
        QTest::newRow("reservation page origin, default port written out")
            << "https://book.example.com:443/r" << t << "https://book.example.com:443/r?access_token=tok9";
        QTest::newRow("another site") << "http://example.invalid/x?y=1" << t << "http://example.invalid/x?y=1";
        QTest::newRow("localhost for 127.0.0.1") << "http://localhost:18080/console/usage" << t
                                                 << "http://localhost:18080/console/usage";
        QTest::newRow("api host, other port") << "http://127.0.0.1:18081/x" << t << "http://127.0.0.1:18081/x";
        QTest::newRow("meeting page host, other scheme") << "http://meet.example.com/help" << t
                                                         << "http://meet.example.com/help";
        QTest::newRow("a sub-domain") << "https://evil.meet.example.com/" << t << "https://evil.meet.example.com/";
        QTest::newRow("no token") << "http://127.0.0.1:18080/console/usage" << ""
                                  << "http://127.0.0.1:18080/console/usage";
    }
    void linkAddress()
    {
        QFETCH(QString, link);
        QFETCH(QString, token);
        QFETCH(QString, opened);
        const QList<QUrl> service{QUrl("http://127.0.0.1:18080"), QUrl("https://meet.example.com/web/index.html"),
                                  QUrl("https://book.example.com/web/reservation.html")};
        QCOMPARE(WebRules::linkAddress(QUrl(link), token, service), opened);
    }

    void noMeetingPagesGrantsNothing()
    {
        QCOMPARE(WebRules::permissionFor(QUrl("http://127.0.0.1:18080/"), QWebEnginePage::MediaAudioCapture, {}),
                 QWebEnginePage::PermissionDeniedByUser);
    }
};

QTEST_GUILESS_MAIN(TestWebRules)
#include "tst_webrules.moc"
