// The share button's two links and the invitation: the audience link as it stands, the spokesman query
// percent-encoded as one string (lower-case hex, "=" and "&" too), and the invitation text.

#include "meetinglinks.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

MeetingLinks::Params params()
{
    MeetingLinks::Params p;
    p.base = "http://127.0.0.1:18080/web/student.html";
    p.userId = "u1001";
    p.groupId = "g1001";
    p.srcLangId = 1;
    p.tarLangId = 2;
    p.spokesmanPwd = "4821";
    p.industryId = "18";
    p.accessToken = "tok-AB.c_d~e";
    p.userName = "demo";
    return p;
}

} // namespace

class TstMeetingLinks : public QObject
{
    Q_OBJECT

private slots:
    void links_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("spokesmanQuery");
        const QString b = "http://127.0.0.1:18080/web/student.html";
        QTest::newRow("a class") << ""
            << b + "?userId=u1001&groupId=g1001&srcLang=1&tarLang=2&access_token=tok-AB.c_d~e"
            << "userId%3du1001%26groupId%3dg1001%26spokesmanPwd%3d4821%26srcLang%3d1%26tarLang%3d2%26industryId%3d18"
               "%26access_token%3dtok-AB.c_d~e";
        QTest::newRow("no token") << "token"
            << b + "?userId=u1001&groupId=g1001&srcLang=1&tarLang=2&access_token="
            << "userId%3du1001%26groupId%3dg1001%26spokesmanPwd%3d4821%26srcLang%3d1%26tarLang%3d2%26industryId%3d18"
               "%26access_token%3d";
        QTest::newRow("no group, languages 0") << "group"
            << b + "?userId=u1001&groupId=&srcLang=0&tarLang=0&access_token=tok-AB.c_d~e"
            << "userId%3du1001%26groupId%3d%26spokesmanPwd%3d4821%26srcLang%3d0%26tarLang%3d0%26industryId%3d18"
               "%26access_token%3dtok-AB.c_d~e";
        // Bytes at or above 0x80 (UTF-8) and reserved characters: "%" and two lower-case hex digits each; the
        // audience link takes them as they are.
        QTest::newRow("bytes to encode") << "bytes"
            << b + QString::fromUtf8("?userId=u1001&groupId=g 1/é&srcLang=1&tarLang=2&access_token=a+b=c")
            << "userId%3du1001%26groupId%3dg%201%2f%c3%a9%26spokesmanPwd%3d4821%26srcLang%3d1%26tarLang%3d2"
               "%26industryId%3d18%26access_token%3da%2bb%3dc";
    }
    void links()
    {
        QFETCH(QString, change);
        QFETCH(QString, audience);
        QFETCH(QString, spokesmanQuery);
        MeetingLinks::Params p = params();
        if (change == "token") {
            p.accessToken.clear();
        } else if (change == "group") {
            p.groupId.clear();
            p.srcLangId = 0;
            p.tarLangId = 0;
        } else if (change == "bytes") {
            p.groupId = QString::fromUtf8("g 1/é");
            p.accessToken = "a+b=c";
        }
        const MeetingLinks links = MeetingLinks::build(p);
        QCOMPARE(links.audienceUrl, audience);
        QCOMPARE(links.spokesmanUrl, p.base + "?" + spokesmanQuery);
        // After the "?" of the spokesman link no "=" or "&" is left.
        const QString query = links.spokesmanUrl.mid(links.spokesmanUrl.indexOf('?') + 1);
        QVERIFY(!query.contains('=') && !query.contains('&') && !query.contains('?'));
        // Every escape in lower-case hex.
        QVERIFY(!QRegularExpression("%(?![0-9a-f]{2})").match(query).hasMatch());
    }

    // "<log-in name> 邀请你成为会议发言人 <spokesman link>\n密码：<password>" (untranslated here).
    void invitation()
    {
        const MeetingLinks links = MeetingLinks::build(params());
        QCOMPARE(links.inviteText,
                 QString::fromUtf8("demo 邀请你成为会议发言人 ") + links.spokesmanUrl + QString::fromUtf8("\n密码：4821"));
    }
};

QTEST_GUILESS_MAIN(TstMeetingLinks)
#include "tst_meetinglinks.moc"
