// The end request's parameters for both kinds, how the end and leave replies are read, and the rule of
// one end or leave at a time with the log-out intent carried along.

#include "classendguard.h"
#include "classendrules.h"
#include "logoutflag.h"
#include "serviced.h"

#include <QtTest>

Q_DECLARE_METATYPE(ClassEndChoices)

namespace {

// The request as the service receives it, the signature suffix left out: key=value pairs in wire order.
QStringList wireFields(const GroupEndGroupRequest &req)
{
    QByteArray form;
    ServiceD::GroupEndGroupRequestMarshal(req, form);
    QStringList out;
    for (const QByteArray &piece : form.split('&')) {
        const QByteArray key = piece.left(piece.indexOf('='));
        if (key == "timeStamp" || key == "nonce" || key == "sign" || piece.isEmpty())
            continue;
        out << QString::fromUtf8(QByteArray::fromPercentEncoding(piece));
    }
    return out;
}

ClassEndIds ids(QVector<int> langs = {1, 2, 5})
{
    ClassEndIds i;
    i.accessToken = "tok";
    i.userId = "u1001";
    i.groupId = "g1001";
    i.langIds = langs;
    return i;
}

ClassEndChoices choices(int word, int type, int record, const QString &email, int speaker)
{
    ClassEndChoices c;
    c.confirmWord = word;
    c.fileType = type;
    c.meetingRecord = record;
    c.email = email;
    c.exportSpeaker = speaker;
    return c;
}

} // namespace

class TstClassEnd : public QObject
{
    Q_OBJECT

private slots:
    void endParameters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<ClassEndChoices>("choices");
        QTest::addColumn<QStringList>("fields");
        const QString t = "access_token=tok";
        const QString g = "group_id=g1001";
        const QString u = "user_id=u1001";
        QTest::newRow("type 1, as the automatic ends call it")
            << 1 << choices(0, 0, 0, QString(), 0)
            << QStringList{t, "confirm_word=0", "file_type=1", g, u, "confirm_audio=0", "export_speaker=0"};
        // Type 1 keeps its fixed minutes fields whatever the choices say, and drops the e-mail and languages.
        QTest::newRow("type 1 ignores the document choices")
            << 1 << choices(1, 2, 1, "a@b.cn", 1)
            << QStringList{t, "confirm_word=0", "file_type=1", g, u, "confirm_audio=1", "export_speaker=1"};
        QTest::newRow("type 2, comparison file")
            << 2 << choices(1, 1, 1, "a@b.cn", 0)
            << QStringList{t,   "email=a@b.cn",      "confirm_word=1",  "file_type=1",
                           g,   "tar_lang=1,2,5",    u,                 "confirm_audio=1", "export_speaker=0"};
        QTest::newRow("type 2, one file per language, speakers, minutes unticked")
            << 2 << choices(0, 2, 0, "x.y@mail.example.com", 1)
            << QStringList{t, "email=x.y@mail.example.com", "confirm_word=0", "file_type=2",
                           g, "tar_lang=1,2,5",             u,                "confirm_audio=0", "export_speaker=1"};
        // The save dialog's cancel: nothing chosen; no file type is sent for 0.
        QTest::newRow("type 2, cancelled dialog")
            << 2 << choices(0, 0, 0, QString(), 0)
            << QStringList{t, "confirm_word=0", g, "tar_lang=1,2,5", u, "confirm_audio=0", "export_speaker=0"};
        QTest::newRow("type 2, unknown file type")
            << 2 << choices(1, 3, 0, "a@b.cn", 0)
            << QStringList{t, "email=a@b.cn", "confirm_word=1", g, "tar_lang=1,2,5", u, "confirm_audio=0",
                           "export_speaker=0"};
    }
    void endParameters()
    {
        QFETCH(int, type);
        QFETCH(ClassEndChoices, choices);
        QFETCH(QStringList, fields);
        const auto req = ClassEndRules::endGroupRequest(type, choices, ids());
        QVERIFY(req);
        QCOMPARE(wireFields(*req), fields);
    }

    void endParametersOtherTypesSendNothing()
    {
        for (int type : {0, 3, -1})
            QVERIFY(!ClassEndRules::endGroupRequest(type, choices(1, 1, 1, "a@b.cn", 1), ids()));
        // No language in use: no tar_lang at all rather than an empty one.
        const auto req = ClassEndRules::endGroupRequest(2, choices(1, 1, 0, "a@b.cn", 0), ids({}));
        QVERIFY(req);
        QVERIFY(!wireFields(*req).join('&').contains("tar_lang"));
    }

    void replyOutcome_data()
    {
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("outcome");
        const int done = int(ClassEndRules::ReplyOutcome::Done);
        const int over = int(ClassEndRules::ReplyOutcome::AlreadyOver);
        const int failed = int(ClassEndRules::ReplyOutcome::Failed);
        QTest::newRow("ok") << true << true << 200 << done;
        QTest::newRow("already ended") << true << false << 71000002 << over;
        QTest::newRow("meeting over") << true << false << 71000003 << over;
        QTest::newRow("other code") << true << false << 71000001 << failed;
        QTest::newRow("server error") << true << false << 500 << failed;
        QTest::newRow("unreadable") << false << false << 0 << failed;
        QTest::newRow("unreadable with a code") << false << false << 71000003 << failed;
    }
    void replyOutcome()
    {
        QFETCH(bool, parsed);
        QFETCH(bool, ok);
        QFETCH(int, code);
        QFETCH(int, outcome);
        ReplyEnvelope reply;
        reply.ok = ok;
        reply.code = code;
        QCOMPARE(int(ClassEndRules::outcome(parsed, reply)), outcome);
    }

    // Each step is one call; its result is "1" or "0" (accepted, or for finish: an automatic end waited).
    //   choose / choose+ (with a log-out), end (the host's request), leave / leave+, auto,
    //   fail, finish, reset
    void oneAtATime_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("results");
        QTest::addColumn<int>("stage"); // afterwards
        const int idle = int(ClassEndGuard::Stage::Idle);
        const int requesting = int(ClassEndGuard::Stage::Requesting);
        const int failure = int(ClassEndGuard::Stage::FailureShown);
        const int choosing = int(ClassEndGuard::Stage::Choosing);
        QTest::newRow("the host's end through its dialogs") << QStringList{"choose", "end"} << "11" << requesting;
        QTest::newRow("an end request needs its dialogs") << QStringList{"end"} << "1" << requesting;
        QTest::newRow("a second leave is refused") << QStringList{"leave", "leave"} << "10" << requesting;
        QTest::newRow("no dialogs while a leave is out") << QStringList{"leave", "choose"} << "10" << requesting;
        QTest::newRow("no leave while the dialogs are open") << QStringList{"choose", "leave"} << "10" << choosing;
        QTest::newRow("polls at zero time end once") << QStringList{"auto", "auto", "auto", "auto"} << "1000"
                                                      << requesting;
        QTest::newRow("no second end while the failure notice is up")
            << QStringList{"end", "fail", "auto", "choose", "leave"} << "11000" << failure;
        QTest::newRow("acknowledged failure hands back the waiting automatic end")
            << QStringList{"end", "fail", "auto", "finish", "auto"} << "11011" << requesting;
        QTest::newRow("dialogs left without ending hand back the waiting automatic end")
            << QStringList{"choose", "auto", "finish", "finish"} << "1010" << idle;
        QTest::newRow("acknowledged failure without a waiting end") << QStringList{"leave", "fail", "finish", "leave"}
                                                                   << "1101" << requesting;
        QTest::newRow("torn down: the waiting end is dropped") << QStringList{"end", "auto", "reset", "finish"}
                                                               << "1010" << idle;
    }
    void oneAtATime()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, results);
        QFETCH(int, stage);
        ClassEndGuard guard;
        QString got;
        using K = ClassEndGuard::Kind;
        using O = ClassEndGuard::Origin;
        for (const QString &s : steps) {
            bool r = true;
            if (s == "choose")
                r = guard.beginChoosing(false);
            else if (s == "end")
                r = guard.beginRequest(K::End, O::Host, false);
            else if (s == "leave")
                r = guard.beginRequest(K::Leave, O::Host, false);
            else if (s == "auto")
                r = guard.beginRequest(K::End, O::Automatic, false);
            else if (s == "fail")
                guard.failureShown();
            else if (s == "finish")
                r = guard.finish();
            else if (s == "reset")
                guard.reset();
            else
                QFAIL(qPrintable("unknown step " + s));
            got += r ? '1' : '0';
        }
        QCOMPARE(got, results);
        QCOMPARE(int(guard.stage()), stage);
    }

    // The log-out intent is the one process-wide flag, which the guard reads and writes: while a request
    // is out the chooser's 2 s time-out leaves it, so the reply still finds it; otherwise it lapses. The
    // chooser's cancel takes it back; nothing under way, the guard has nothing to carry.
    void logoutTravelsWithTheOperation()
    {
        using K = ClassEndGuard::Kind;
        using O = ClassEndGuard::Origin;
        LogoutFlag::set(false);
        ClassEndGuard guard;
        QVERIFY(guard.beginRequest(K::Leave, O::Host, true));
        QCOMPARE(guard.kind(), K::Leave);
        QVERIFY(LogoutFlag::isSet());
        QVERIFY(guard.logout());
        QVERIFY(!guard.expireLogout()); // the request is out: kept
        QVERIFY(LogoutFlag::isSet());
        guard.failureShown();
        QVERIFY(guard.logout());
        guard.setLogout(false); // the chooser's cancel
        QVERIFY(!guard.logout());
        QVERIFY(!LogoutFlag::isSet());
        guard.finish();

        // The end dialogs: the flag given when they opened, or set by the save dialog.
        QVERIFY(guard.beginChoosing(true));
        QVERIFY(guard.expireLogout()); // dialogs open, no request out: it lapses (the dialogs keep their copy)
        QVERIFY(!guard.logout());
        QVERIFY(guard.beginRequest(K::End, O::Host, true));
        QVERIFY(guard.logout());
        guard.finish();
        QVERIFY(!guard.logout());
        QVERIFY(LogoutFlag::isSet()); // the flag is the window's to clear once the log-out is done
        LogoutFlag::set(false);
        QVERIFY(guard.beginChoosing(false));
        QVERIFY(!LogoutFlag::isSet());
        QVERIFY(guard.beginRequest(K::End, O::Host, true));
        QVERIFY(guard.logout());

        // A refused request does not touch the operation under way.
        QVERIFY(!guard.beginRequest(K::Leave, O::Host, false));
        QVERIFY(guard.logout());
        QCOMPARE(guard.kind(), K::End);
        guard.reset();
        QVERIFY(!guard.logout());
        QVERIFY(!guard.isBusy());
        LogoutFlag::set(false);
        guard.setLogout(true); // nothing under way: nothing to carry
        QVERIFY(!guard.logout());
        QVERIFY(!LogoutFlag::isSet());
        QVERIFY(guard.expireLogout());
    }
};

QTEST_GUILESS_MAIN(TstClassEnd)
#include "tst_classend.moc"
