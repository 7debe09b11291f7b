// The share button's two links and the invitation: the audience link as it stands, the spokesman query
// percent-encoded as one string (lower-case hex, "=" and "&" too), and the invitation text.

#include "common.h"
#include "logmask.h"
#include "meetinglinks.h"

#include <QRegularExpression>
#include <QUrl>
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

    // What the log may show of the links: the spokesman's password as "***" in the spokesman link as built
    // (encoded once), decoded, and encoded once more (inside another address); the token masked. Neither
    // the password nor the token is left in any form.
    void maskedForTheLog_data()
    {
        QTest::addColumn<QString>("pwd");
        QTest::newRow("four digits") << "4821";
        QTest::newRow("1") << "Q";
        QTest::newRow("8") << "Qz7~Wx5K";
        QTest::newRow("16+") << "Qz7~Wx5K-Jt4_Np3R";
        QTest::newRow("to encode") << QString::fromUtf8("Qz/7=Wé+%");
    }
    void maskedForTheLog()
    {
        QFETCH(QString, pwd);
        MeetingLinks::Params p = params();
        p.spokesmanPwd = pwd;
        p.accessToken = "tok-0123456789abcdefXYZ";
        const MeetingLinks links = MeetingLinks::build(p);
        const QString once = links.spokesmanUrl;
        const QString plain = QUrl::fromPercentEncoding(once.toUtf8());
        const QString twice = QString::fromUtf8(QUrl::toPercentEncoding(once, ":/?"));
        QVERIFY(plain.contains("&spokesmanPwd=" + pwd + "&"));
        QVERIFY(twice.contains("%2526spokesmanPwd%253d"));
        const QString pwdOnce = QString::fromStdString(Common::urlEncode(pwd.toStdString()));
        const QString pwdTwice = QString::fromUtf8(QUrl::toPercentEncoding(pwdOnce));
        const struct
        {
            QString text, shown;
        } forms[] = {{once, "%26spokesmanPwd%3d***%26srcLang%3d1"},
                     {plain, "&spokesmanPwd=***&srcLang=1"},
                     {twice, "%2526spokesmanPwd%253d***%2526srcLang%253d1"}};
        for (const auto &form : forms) {
            const QString masked = LogMask::mask(form.text);
            QVERIFY2(masked.contains(form.shown), qPrintable(masked));
            for (const QString &secret : {pwd, pwdOnce, pwdTwice})
                QVERIFY2(!masked.contains("Pwd%3d" + secret) && !masked.contains("Pwd%253d" + secret)
                             && !masked.contains("Pwd=" + secret),
                         qPrintable(masked));
            if (pwd.size() >= 4)
                QVERIFY2(!masked.contains(pwd.left(4)) && !masked.contains(pwd.right(4)), qPrintable(masked));
            QVERIFY2(!masked.contains("0123456789abcdef"), qPrintable(masked));
        }
        // The audience link carries no password; its token is masked too.
        QVERIFY(!LogMask::mask(links.audienceUrl).contains("0123456789abcdef"));
    }
};

QTEST_GUILESS_MAIN(TstMeetingLinks)
#include "tst_meetinglinks.moc"
