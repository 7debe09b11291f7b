// The personalised address of the meeting page: parameters in a fixed order, the back-end address
// percent-encoded with lower-case hex, nothing else touched.
#include "meetingpageaddress.h"

#include <QtTest>

class TestMeetingPageAddress : public QObject
{
    Q_OBJECT

private slots:
    void build_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("backendUrl");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QVector<int>>("recent");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<QString>("expected");

        const QString base = "http://127.0.0.1:18080/web/index.html";
        QTest::newRow("Chinese, two recent languages, microphone granted")
            << base << "http://console.example/app" << true << QVector<int>{12, 3} << true
            << base + QString::fromUtf8("?userId=u1001&access_token=tok123&backendUrl=http%3a%2f%2fconsole.example%2fapp"
                                        "&srcLang=1&srcLangText=中文&recentlyUsedLangs=12,3&microphoneGranted=1"
                                        "&timeStamp=1797000000");
        QTest::newRow("English, no recent language, no microphone")
            << base << "" << false << QVector<int>{} << false
            << base + "?userId=u1001&access_token=tok123&backendUrl=&srcLang=2&srcLangText=English"
                      "&recentlyUsedLangs=&microphoneGranted=0&timeStamp=1797000000";
        QTest::newRow("colon, slashes, question mark and equals sign; unreserved kept")
            << base << "https://a-b.c_d~e:8443/x?y=1" << true << QVector<int>{5} << true
            << base + QString::fromUtf8("?userId=u1001&access_token=tok123"
                                        "&backendUrl=https%3a%2f%2fa-b.c_d~e%3a8443%2fx%3fy%3d1"
                                        "&srcLang=1&srcLangText=中文&recentlyUsedLangs=5&microphoneGranted=1"
                                        "&timeStamp=1797000000");
        QTest::newRow("UTF-8 bytes, space, ampersand, plus and percent")
            << base << QString::fromUtf8("é &+%") << true << QVector<int>{} << false
            << base + QString::fromUtf8("?userId=u1001&access_token=tok123&backendUrl=%c3%a9%20%26%2b%25"
                                        "&srcLang=1&srcLangText=中文&recentlyUsedLangs=&microphoneGranted=0"
                                        "&timeStamp=1797000000");
        QTest::newRow("a base that has a query of its own still gets ?userId=")
            << "http://h/web/reservation.html?x=1" << "h" << true << QVector<int>{} << false
            << QString::fromUtf8("http://h/web/reservation.html?x=1?userId=u1001&access_token=tok123&backendUrl=h"
                                 "&srcLang=1&srcLangText=中文&recentlyUsedLangs=&microphoneGranted=0"
                                 "&timeStamp=1797000000");
    }
    void build()
    {
        QFETCH(QString, base);
        QFETCH(QString, backendUrl);
        QFETCH(bool, chinese);
        QFETCH(QVector<int>, recent);
        QFETCH(bool, microphone);
        QFETCH(QString, expected);
        MeetingPageAddress a;
        a.base = base;
        a.userId = "u1001";
        a.accessToken = "tok123";
        a.backendUrl = backendUrl;
        a.chineseInterface = chinese;
        a.recentlyUsedLangs = recent;
        a.microphoneGranted = microphone;
        a.timeStamp = 1797000000;
        QCOMPARE(a.build(), expected);
    }

    // The access token never reaches a log line in clear; the rest of the address stays readable.
    void forLogMasksTheToken()
    {
        MeetingPageAddress a;
        a.base = "http://h/web/index.html";
        a.userId = "u1001";
        a.accessToken = "0123456789abcdefSECRETTOKENVALUE";
        a.backendUrl = "http://b/";
        const QString shown = MeetingPageAddress::forLog(a.build());
        QVERIFY2(!shown.contains("SECRETTOKEN"), qPrintable(shown));
        QVERIFY(shown.contains("userId=u1001&access_token=0123***ALUE(32)&backendUrl=http%3a%2f%2fb%2f"));
    }
};

QTEST_GUILESS_MAIN(TestMeetingPageAddress)
#include "tst_meetingpageaddress.moc"
