// Who may capture media (which links may leave for the system browser: tests/uikit/tst_linkrules).
#include "webrules.h"

#include <QtTest>

Q_DECLARE_METATYPE(QWebEnginePage::Feature)
Q_DECLARE_METATYPE(QWebEnginePage::PermissionPolicy)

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

    void noMeetingPagesGrantsNothing()
    {
        QCOMPARE(WebRules::permissionFor(QUrl("http://127.0.0.1:18080/"), QWebEnginePage::MediaAudioCapture, {}),
                 QWebEnginePage::PermissionDeniedByUser);
    }
};

QTEST_GUILESS_MAIN(TestWebRules)
#include "tst_webrules.moc"
