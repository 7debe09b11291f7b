// The version check's rules without a window: the reply into the record, the account button's look, the
// automatic prompt's decision and the not-remind-again list.

#include "replyrecords.h"
#include "serviced.h"
#include "upgraderules.h"
#include "userinfo.h"

#include <QtTest>

using UpgradeRules::Prompt;
// Registers Prompt with Qt's meta-type system so that QTest::addColumn<Prompt> and QFETCH can
// carry it as a data column.
Q_DECLARE_METATYPE(Prompt)

namespace {
// The account button's sheet when the record holds a version. It differs from kPlainStyle only in
// its image resource and in having no background or box-shadow. userButtonStyle's text is compared
// exactly, so a change of a single space breaks the test.
const char *const kNewVersionStyle =
    "QPushButton { color: rgb(255, 255, 255); image: url(:/resources/images/t16userinfo2.png); }QPushButton:hover "
    "{ color: rgb(243, 243, 243); image: url(:/resources/images/t16userinfo2.png); }QPushButton:pressed { color: "
    "rgb(255, 255, 255); border:0px solid white; image: url(:/resources/images/t16userinfo2.png); "
    "}QPushButton:focus { outline: none; }";
const char *const kPlainStyle =
    "QPushButton { color: rgb(255, 255, 255); image: url(:/resources/images/t16userinfo.png); background: #FFFFFF; "
    "box-shadow: 0px 2px 8px 0px rgba(0,0,0,0.08); }QPushButton:hover { color: rgb(243, 243, 243); image: "
    "url(:/resources/images/t16userinfo.png); }QPushButton:pressed { color: rgb(255, 255, 255); border:0px solid "
    "white; image: url(:/resources/images/t16userinfo.png); }QPushButton:focus { outline: none; }";
} // namespace

class TstUpgradeRules : public QObject
{
    Q_OBJECT

private slots:
    // The automatic prompt: forced always, a newer version unless silenced (exactly that version), else a
    // notice; the defaults before any reply prompt nothing.
    void prompt_data()
    {
        // The three flags are copied into the UserInfo; silenced is the not-remind-again list that
        // promptFor receives.
        QTest::addColumn<bool>("isForce");
        QTest::addColumn<bool>("isLatest");
        QTest::addColumn<bool>("isNotice");
        QTest::addColumn<QStringList>("silenced");
        QTest::addColumn<Prompt>("expected");
        const QStringList none;
        // This row's values equal the next row's, but prompt() recognises it by its tag and leaves
        // the UserInfo untouched. So it checks the record's own defaults, not these columns.
        QTest::newRow("before any reply") << false << true << false << none << Prompt::None;
        QTest::newRow("latest, no notice") << false << true << false << none << Prompt::None;
        QTest::newRow("latest with a notice") << false << true << true << none << Prompt::Notice;
        QTest::newRow("newer version") << false << false << false << none << Prompt::Upgrade;
        QTest::newRow("newer version and a notice") << false << false << true << none << Prompt::Upgrade;
        QTest::newRow("newer version silenced") << false << false << false << QStringList{"2.0.0"} << Prompt::None;
        QTest::newRow("silenced, the notice instead") << false << false << true << QStringList{"2.0.0"}
                                                      << Prompt::Notice;
        // The match is by exact text: neither "2.0" nor "v2.0.0" silences the record's "2.0.0".
        QTest::newRow("another version silenced") << false << false << false << QStringList{"2.0", "v2.0.0"}
                                                  << Prompt::Upgrade;
        // isForce overrides both a silenced version and isLatest.
        QTest::newRow("forced even when silenced") << true << false << false << QStringList{"2.0.0"}
                                                   << Prompt::Upgrade;
        QTest::newRow("forced though latest") << true << true << true << none << Prompt::Upgrade;
    }
    void prompt()
    {
        QFETCH(bool, isForce);
        QFETCH(bool, isLatest);
        QFETCH(bool, isNotice);
        QFETCH(QStringList, silenced);
        QFETCH(Prompt, expected);
        UserInfo user;
        // The case is chosen by the row's name, so renaming that row silently turns it into an
        // ordinary row.
        if (QByteArray(QTest::currentDataTag()) != "before any reply") {
            user.isForce = isForce;
            user.isLatest = isLatest;
            user.isNotice = isNotice;
            // Every other row uses version "2.0.0", the text the silenced lists are matched
            // against.
            user.version = "2.0.0";
        }
        QCOMPARE(UpgradeRules::promptFor(user, silenced.toVector()), expected);
    }

    // before is the list, ticked is the dialog's checkbox, after is the expected list, and changed
    // is the expected return value.
    void notRemindAgain_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("changed");
        // A newly added version goes to the end of the list.
        QTest::newRow("ticked, absent: added") << QStringList{"1.0"} << true << QStringList{"1.0", "2.0.0"} << true;
        QTest::newRow("ticked, present: as it was") << QStringList{"2.0.0"} << true << QStringList{"2.0.0"} << false;
        QTest::newRow("unticked, present: removed") << QStringList{"1.0", "2.0.0"} << false << QStringList{"1.0"}
                                                    << true;
        QTest::newRow("unticked, absent: as it was") << QStringList{"1.0"} << false << QStringList{"1.0"} << false;
        QTest::newRow("ticked, empty list") << QStringList() << true << QStringList{"2.0.0"} << true;
    }
    void notRemindAgain()
    {
        QFETCH(QStringList, before);
        QFETCH(bool, ticked);
        QFETCH(QStringList, after);
        QFETCH(bool, changed);
        QVector<QString> flags = before.toVector();
        // applyNotRemindAgain edits flags in place and returns whether it changed them; the
        // version is always "2.0.0".
        QCOMPARE(UpgradeRules::applyNotRemindAgain(flags, "2.0.0", ticked), changed);
        QCOMPARE(flags, after.toVector());
    }

    void userButtonStyle_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("style");
        QTest::newRow("a version") << "2.0.0" << kNewVersionStyle;
        // Any non-empty version gives the new-version look; only the empty string gives the plain
        // one.
        QTest::newRow("the running version") << "1.0.0" << kNewVersionStyle;
        QTest::newRow("none") << "" << kPlainStyle;
    }
    void userButtonStyle()
    {
        QFETCH(QString, version);
        QFETCH(QString, style);
        QCOMPARE(UpgradeRules::userButtonStyle(version), style);
    }

    void replyIntoRecord()
    {
        APPVersionReply reply;
        // The body is UTF-8 with non-ASCII change-log and notice texts. packageSize arrives as the
        // JSON string "42", yet the record is expected to hold the integer 42.
        const QByteArray body = QString::fromUtf8(
            "{\"code\":200,\"data\":{\"upgradeVersion\":{\"isForce\":true,\"isLatest\":false,\"version\":\"2.0.0\","
            "\"packageUrl\":\"http://h/v.deb\",\"changeLog\":\"新\",\"changeLogEn\":\"New\",\"packageSize\":\"42\","
            "\"pubdate\":\"d\"},\"noticeVersion\":{\"version\":\"n1\",\"noticeTime\":\"t\",\"noticeTextZh\":\"通知\","
            "\"noticeTextEn\":\"Notice\"}}}").toUtf8();
        // The unmarshal reports failure through its return value, and QVERIFY stops the test
        // there.
        QVERIFY(ServiceD::APPVersionReplyUnmarshal(body, reply));
        UserInfo user;
        // The id is set before the reply is applied and checked afterwards, showing that
        // applyVersionReply leaves fields outside the version reply alone.
        user.id = "u1";
        UpgradeRules::applyVersionReply(reply, user);
        QCOMPARE(user.id, QString("u1"));
        QVERIFY(user.isForce);
        QVERIFY(!user.isLatest);
        QCOMPARE(user.version, QString("2.0.0"));
        QCOMPARE(user.packageUrl, QString("http://h/v.deb"));
        QCOMPARE(user.changeLog, QString::fromUtf8("新"));
        QCOMPARE(user.changeLogEn, QString("New"));
        QCOMPARE(user.packageSize, 42);
        QCOMPARE(user.pubdate, QString("d"));
        // The body has no isNotice field, yet the flag is expected true once a noticeVersion
        // object is present.
        QVERIFY(user.isNotice);
        QCOMPARE(user.noticeTime, QString("t"));
        QCOMPARE(user.noticeTextZh, QString::fromUtf8("通知"));
        QCOMPARE(user.noticeTextEn, QString("Notice"));
    }
};

// Runs under a QCoreApplication with no widgets, since these rules need no window.
QTEST_GUILESS_MAIN(TstUpgradeRules)
#include "tst_upgraderules.moc"
