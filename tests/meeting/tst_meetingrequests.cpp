// Every request builder through the recording sink: parameters in wire order with their sources, the
// signature suffix where it belongs, the values handed back and the reply slot they reach.

#include "../common/logcatcher.h"
#include "apicodes.h"
#include "meetingrequests.h"
#include "recordingrequestsink.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

namespace {

// A receiver with every reply slot the builders name, recording what arrives.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // Each reply overwrites these three fields, so a check sees only the latest reply; every test
    // here feeds exactly one reply per receiver, which makes that enough.
    QString lastSlot;
    QByteArray lastBody;
    QVariantList lastArgs;

public slots:
    void slot_userInfo_login_finish(QByteArray b) { hit("slot_userInfo_login_finish", b); }
    void slot_userInfo_logout_finish(QByteArray b) { hit("slot_userInfo_logout_finish", b); }
    void slot_userInfo_getUserInfo_finish(QByteArray b) { hit("slot_userInfo_getUserInfo_finish", b); }
    void slot_userInfo_getUserChannelInfo_finish(QByteArray b) { hit("slot_userInfo_getUserChannelInfo_finish", b); }
    void slot_Group_GetUserSig_finish(QByteArray b) { hit("slot_Group_GetUserSig_finish", b); }
    void slot_userSpeechToken_finish(QByteArray b) { hit("slot_userSpeechToken_finish", b); }
    void slot_imInfo_finish(QByteArray b) { hit("slot_imInfo_finish", b); }
    void slot_log_getConfig_finish(QByteArray b) { hit("slot_log_getConfig_finish", b); }
    void slot_APPVersion_finish(QByteArray b) { hit("slot_APPVersion_finish", b); }
    // The reload flag comes back as a number: the log-in row (reload false) expects 0, the
    // class-start row (reload true) expects 1.
    void slot_language_getlist_finish(QByteArray b, qint64 reload) { hit("slot_language_getlist_finish", b, {reload}); }
    void slot_group_heartbeat_finish(QByteArray b) { hit("slot_group_heartbeat_finish", b); }
    // Three values come back besides the body; for example findActiveGroup(outsideClass(), true,
    // false) yields {1, 0, ""}, and findActiveGroup(inClass(), false, true) yields {0, 1, "g9"},
    // the group taken from the context.
    void slot_group_findActiveGroup_finish(QByteArray b, quint64 first, quint64 reload, QString groupId)
    {
        hit("slot_group_findActiveGroup_finish", b, {first, reload, groupId});
    }
    void slot_group_addGroup_finish(QByteArray b) { hit("slot_group_addGroup_finish", b); }
    void slot_group_setStudentTranLang_finish(QByteArray b) { hit("slot_group_setStudentTranLang_finish", b); }
    // The data row lists only the two offsets handed back, and the checks compare just as many
    // values as the row lists.
    void slot_group_findStudentTranLang_finish(QByteArray b, quint64 offset, quint64 duration, bool recognized,
                                               QString url)
    {
        hit("slot_group_findStudentTranLang_finish", b, {offset, duration, recognized, url});
    }
    void slot_group_statusReport_finish(QByteArray b) { hit("slot_group_statusReport_finish", b); }
    void slot_groupUpdateMeetingInfo_finish(QByteArray b) { hit("slot_groupUpdateMeetingInfo_finish", b); }
    void slot_groupUpdateMeetingSpeakerSwitch_finish(QByteArray b)
    {
        hit("slot_groupUpdateMeetingSpeakerSwitch_finish", b);
    }
    void slot_group_leaveGroup_finish(QByteArray b) { hit("slot_group_leaveGroup_finish", b); }
    void slot_group_endGroup_finish(QByteArray b) { hit("slot_group_endGroup_finish", b); }
    void slot_GroupLibraryOptionsSelect_finish(QByteArray b) { hit("slot_GroupLibraryOptionsSelect_finish", b); }
    void slot_GroupLibraryOptionsUpdate_finish(QByteArray b) { hit("slot_GroupLibraryOptionsUpdate_finish", b); }
    void slot_phrase_selectByUserId_finish(QByteArray b) { hit("slot_phrase_selectByUserId_finish", b); }
    void slot_groupUpdateSpeaker_finish(QByteArray b) { hit("slot_groupUpdateSpeaker_finish", b); }
    // All seven handed-back values are compared as one list in voiceprintBody, so their order and
    // types matter there.
    void slot_groupCompareSpeakerVoiceprint_finish(QByteArray b, quint64 offset, quint64 duration, QString groupId,
                                                   QString text, QString lang, QString speakerId, QString speakerName)
    {
        hit("slot_groupCompareSpeakerVoiceprint_finish", b,
            {offset, duration, groupId, text, lang, speakerId, speakerName});
    }

private:
    // Slots that receive only the body leave args at its empty default, so lastArgs is empty after
    // them and the per-value loop in builders compares nothing.
    void hit(const char *slot, const QByteArray &body, const QVariantList &args = QVariantList())
    {
        lastSlot = QString::fromLatin1(slot);
        lastBody = body;
        lastArgs = args;
    }
};

// Anchored at the end: two digit runs and a 32-character lower-case hex sign. A match means the
// builder appended the signature suffix; the matched length is chopped off so the rest can be
// compared exactly.
const QRegularExpression kSuffix("timeStamp=(\\d+)&nonce=(\\d+)&sign=([0-9a-f]{32})$");

// The token holds "+", "/" and "=" so its escaping shows on the wire as T0k%2B%2F%3D. The group
// fields stay at their defaults, which is why the heartbeat outside a class still sends an empty
// group_id pair.
RequestContext outsideClass()
{
    RequestContext c;
    c.accessToken = "T0k+/=";
    c.userId = "u7";
    c.localMac = "aa:bb";
    c.localIp = "10.0.0.2";
    return c;
}

// lastOffsetWhenLeave shifts voiceprint offsets: 20000000 + 3000000 gives the 23000000 checked in
// voiceprintBody.
RequestContext inClass()
{
    RequestContext c = outsideClass();
    c.groupId = "g9";
    c.groupMemberId = "m3";
    c.srcLangId = 3;
    c.tarLangId = 5;
    c.lastOffsetWhenLeave = 3000000;
    return c;
}

using Build = std::function<void(MeetingRequests &)>;

} // namespace

// Lets the std::function type be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Build)

class TstMeetingRequests : public QObject
{
    Q_OBJECT

private slots:
    // One row per builder: the call to make, the expected operation code, the parameter text in
    // wire order, whether the signature suffix follows, the values handed back and the slot the
    // reply must reach.
    void builders_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("params"); // without the signature suffix
        QTest::addColumn<bool>("suffix");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("slot");

        // The encoded token pair with its trailing "&"; rows put it where each builder places it,
        // first for most, after user_id for user sig and active class, last for phrases.
        const QString tok = "access_token=T0k%2B%2F%3D&";
        // Log-in sends no token; the password "plain pass&=+%" goes out as
        // plain%20pass%26%3D%2B%25, with the space as %20 rather than "+", and the MAC's colon as
        // %3A.
        QTest::newRow("login")
            << Build([](MeetingRequests &r) { r.login("demo", "plain pass&=+%", outsideClass()); })
            << API_UserInfo_Login
            << "username=demo&password=plain%20pass%26%3D%2B%25&local_mac=aa%3Abb&local_ip=10.0.0.2&" << true
            << QVariantList() << "slot_userInfo_login_finish";
        QTest::newRow("logout") << Build([](MeetingRequests &r) { r.logout(outsideClass()); }) << API_UserInfo_Logout
                                << tok << true << QVariantList() << "slot_userInfo_logout_finish";
        QTest::newRow("user info: pairs, \"&\", then the suffix")
            << Build([](MeetingRequests &r) { r.getUserInfo(outsideClass()); }) << API_UserInfo_GetUserInfo
            << tok + "user_id=u7&" << true << QVariantList() << "slot_userInfo_getUserInfo_finish";
        // With no suffix, kSuffix must not match and the whole text, trailing "&" included, is
        // compared.
        QTest::newRow("channel info: no suffix, ends in \"&\"")
            << Build([](MeetingRequests &r) { r.getUserChannelInfo(outsideClass()); })
            << API_UserInfo_GetUserChannelInfo << tok + "user_id=u7&" << false << QVariantList()
            << "slot_userInfo_getUserChannelInfo_finish";
        QTest::newRow("user sig") << Build([](MeetingRequests &r) { r.getUserSig(inClass()); }) << API_Group_GetUserSig
                                  << "user_id=u7&" + tok << true << QVariantList() << "slot_Group_GetUserSig_finish";
        QTest::newRow("speech token") << Build([](MeetingRequests &r) { r.getUserSpeechToken(outsideClass()); })
                                      << API_UserSpeechToken << tok << true << QVariantList()
                                      << "slot_userSpeechToken_finish";
        QTest::newRow("messaging id") << Build([](MeetingRequests &r) { r.getIMInfo(outsideClass()); }) << API_IMInfo
                                      << tok << true << QVariantList() << "slot_imInfo_finish";
        // No pairs at all: once the suffix is chopped the remaining text is empty, which compares
        // equal to the null QString.
        QTest::newRow("log configuration: suffix only") << Build([](MeetingRequests &r) { r.getLogConfig(); })
                                                        << API_Log_GetConfig << QString() << true << QVariantList()
                                                        << "slot_log_getConfig_finish";
        // The second version entry is empty here and the expected text carries no ignore_version
        // pair.
        QTest::newRow("version: no ignore_version")
            << Build([](MeetingRequests &r) { r.appVersion(outsideClass(), "1.0.0", {"v1.2", ""}); })
            << API_APPVersion << tok + "platform=linux&version=1.0.0&" << true << QVariantList()
            << "slot_APPVersion_finish";
        QTest::newRow("language list at log-in")
            << Build([](MeetingRequests &r) { r.getLanguageList(outsideClass(), "zh", false); })
            << API_Language_GetLangList << tok + "user_id=u7&lang=zh&" << true
            << QVariantList{QVariant::fromValue<qint64>(0)} << "slot_language_getlist_finish";
        QTest::newRow("language list at class start")
            << Build([](MeetingRequests &r) { r.getLanguageList(inClass(), "en", true); }) << API_Language_GetLangList
            << tok + "user_id=u7&lang=en&" << true << QVariantList{QVariant::fromValue<qint64>(1)}
            << "slot_language_getlist_finish";
        // The only difference between the two heartbeat rows is the group_id value.
        QTest::newRow("heartbeat outside a class: empty group_id")
            << Build([](MeetingRequests &r) { r.heartbeat(outsideClass(), "1.0.0"); })
            << API_Group_TeacherMonitoringHeartbeat
            << tok + "group_id=&user_id=u7&app_version=1.0.0&local_mac=aa%3Abb&local_ip=10.0.0.2&type=teacher&"
            << true << QVariantList() << "slot_group_heartbeat_finish";
        QTest::newRow("heartbeat in a class")
            << Build([](MeetingRequests &r) { r.heartbeat(inClass(), "1.0.0"); }) << API_Group_TeacherMonitoringHeartbeat
            << tok + "group_id=g9&user_id=u7&app_version=1.0.0&local_mac=aa%3Abb&local_ip=10.0.0.2&type=teacher&"
            << true << QVariantList() << "slot_group_heartbeat_finish";
        QTest::newRow("active class, first recovery")
            << Build([](MeetingRequests &r) { r.findActiveGroup(outsideClass(), true, false); })
            << API_Group_FindActiveGroup << "user_id=u7&" + tok << true
            << QVariantList{QVariant::fromValue<quint64>(1), QVariant::fromValue<quint64>(0), QString()}
            << "slot_group_findActiveGroup_finish";
        QTest::newRow("active class at class start")
            << Build([](MeetingRequests &r) { r.findActiveGroup(inClass(), false, true); }) << API_Group_FindActiveGroup
            << "user_id=u7&" + tok << true
            << QVariantList{QVariant::fromValue<quint64>(0), QVariant::fromValue<quint64>(1), QString("g9")}
            << "slot_group_findActiveGroup_finish";
        QTest::newRow("add group") << Build([](MeetingRequests &r) { r.addGroup(inClass()); }) << API_Group_AddGroup
                                   << "user_id=u7&" + tok + "group_id=g9&" << true << QVariantList()
                                   << "slot_group_addGroup_finish";
        // The builder returns true when it sends; the language ids travel joined by commas.
        QTest::newRow("audience languages")
            << Build([](MeetingRequests &r) { QVERIFY(r.setStudentTranToLang(inClass(), {3, 5, 7})); })
            << API_Group_SetStudentTranLang << tok + "group_id=g9&group_member_id=m3&tar_lang=3,5,7&" << true
            << QVariantList() << "slot_group_setStudentTranLang_finish";
        QTest::newRow("audience query")
            << Build([](MeetingRequests &r) { r.findStudentTranLang(inClass(), 0, 0); }) << API_Group_FindStudentTranLang
            << tok + "group_id=g9&" << true
            << QVariantList{QVariant::fromValue<quint64>(0), QVariant::fromValue<quint64>(0)}
            << "slot_group_findStudentTranLang_finish";
        // The arguments do not follow wire order: the second (0) becomes meeting_switch, the third
        // (-1) optimizer_switch, the fourth (1) srt_switch.
        QTest::newRow("status report")
            << Build([](MeetingRequests &r) { r.groupStatusReport(inClass(), 0, -1, 1, {3, 5, 7}); })
            << API_Group_StatusReport
            << tok + "user_id=u7&group_id=g9&srt_switch=1&meeting_switch=0&optimizer_switch=-1&detect_lang=3,5,7&"
            << true << QVariantList() << "slot_group_statusReport_finish";
        // The channel "none" is sent as an empty audio_channel value; the pair itself stays.
        QTest::newRow("meeting information, channel none")
            << Build([](MeetingRequests &r) { r.groupUpdateMeetingInfo(inClass(), "3,5", "mixed", "none"); })
            << API_Group_UpdateMeetingInfo
            << tok + "user_id=u7&group_id=g9&detect_lang=3,5&audio_type=mixed&audio_channel=&" << true
            << QVariantList() << "slot_groupUpdateMeetingInfo_finish";
        QTest::newRow("speaker switch")
            << Build([](MeetingRequests &r) { r.groupUpdateMeetingSpeakerSwitch(inClass(), true); })
            << API_Group_UpdateMeetingSpeakerSwitch << tok + "user_id=u7&group_id=g9&speaker_switch=1&" << true
            << QVariantList() << "slot_groupUpdateMeetingSpeakerSwitch_finish";
        QTest::newRow("leave") << Build([](MeetingRequests &r) { r.leaveGroup(inClass()); }) << API_Group_LeaveGroup
                               << tok + "group_id=g9&" << true << QVariantList() << "slot_group_leaveGroup_finish";
        // endGroup takes its own request struct rather than a context, so the token comes from
        // req.accessToken; its pairs appear in alphabetical order of name.
        QTest::newRow("end") << Build([](MeetingRequests &r) {
            GroupEndGroupRequest req;
            req.accessToken = "T0k+/=";
            req.groupId = "g9";
            req.userId = "u7";
            req.fileType = "1";
            req.tarLang = "3";
            r.endGroup(req, true);
        }) << API_Group_EndGroup
                             << tok + "file_type=1&group_id=g9&tar_lang=3&user_id=u7&" << true << QVariantList()
                             << "slot_group_endGroup_finish";
        QTest::newRow("library options") << Build([](MeetingRequests &r) { r.libraryOptionsSelect(inClass()); })
                                         << API_GroupLibraryOptionsSelect << tok + "user_id=u7&group_id=g9&" << true
                                         << QVariantList() << "slot_GroupLibraryOptionsSelect_finish";
        // Each library id becomes its own library_ids[] pair, with the brackets left unescaped.
        QTest::newRow("library update")
            << Build([](MeetingRequests &r) { r.libraryOptionsUpdate(inClass(), {"L1", "L3"}); })
            << API_GroupLibraryOptionsUpdate
            << tok + "user_id=u7&group_id=g9&library_ids[]=L1&library_ids[]=L3&" << true << QVariantList()
            << "slot_GroupLibraryOptionsUpdate_finish";
        // src_lang joins source and target as "3,5"; the next row shows that a target of 0 leaves
        // only "3".
        QTest::newRow("phrases with a target")
            << Build([](MeetingRequests &r) { r.phraseSelectByUserId(inClass()); }) << API_Phrase_SelectPhraseByUserId
            << "user_id=u7&src_lang=3,5&" + tok << true << QVariantList() << "slot_phrase_selectByUserId_finish";
        QTest::newRow("phrases without a target") << Build([](MeetingRequests &r) {
            RequestContext c = inClass();
            c.tarLangId = 0;
            r.phraseSelectByUserId(c);
        }) << API_Phrase_SelectPhraseByUserId
                                                  << "user_id=u7&src_lang=3&" + tok << true << QVariantList()
                                                  << "slot_phrase_selectByUserId_finish";
        // The text "hello" is passed in but does not appear in the sent pairs.
        QTest::newRow("speaker update: the text is not sent")
            << Build([](MeetingRequests &r) { r.updateSpeaker(inClass(), 20000000, 25000000, "hello", "sp1", "Ann"); })
            << API_Group_UpdateSpeakerRequest
            << tok + "user_id=u7&group_id=g9&offset=20000000&duration=25000000&speaker_id=sp1&speaker_name=Ann&"
            << true << QVariantList() << "slot_groupUpdateSpeaker_finish";
    }

    // A fresh receiver, sink and builder per row, so the sink holds exactly one call and the
    // receiver no earlier reply.
    void builders()
    {
        QFETCH(Build, build);
        QFETCH(int, op);
        QFETCH(QString, params);
        QFETCH(bool, suffix);
        QFETCH(QVariantList, args);
        QFETCH(QString, slot);

        Receiver receiver;
        RecordingRequestSink sink;
        MeetingRequests requests(&receiver, &sink);
        build(requests);
        QCOMPARE(sink.count(), 1);
        const ServiceCall &call = sink.calls().first();
        QCOMPARE(call.op, op);
        // The parameter text of the first recorded call, signature suffix included.
        QString text = sink.paramText(0);
        const QRegularExpressionMatch m = kSuffix.match(text);
        QCOMPARE(m.hasMatch(), suffix);
        // Chopping the match keeps the "&" that precedes timeStamp, which is why every suffixed
        // expectation ends in "&".
        if (suffix)
            text.chop(m.capturedLength(0));
        QCOMPARE(text, params);
        // Values are compared by their string forms, so a qint64 against a quint64 of the same
        // number still passes.
        QCOMPARE(call.args.size(), args.size());
        for (int i = 0; i < args.size(); ++i)
            QCOMPARE(call.args.at(i).toString(), args.at(i).toString());

        // The reply reaches the named slot with the values handed back.
        QVERIFY(sink.feed(0, "{\"code\":200}"));
        // Proves the builder wired the reply to the slot named in the row, with the body passed
        // through unchanged.
        QCOMPARE(receiver.lastSlot, slot);
        QCOMPARE(receiver.lastBody, QByteArray("{\"code\":200}"));
        for (int i = 0; i < args.size(); ++i)
            QCOMPARE(receiver.lastArgs.at(i).toString(), args.at(i).toString());
    }

    // Without a member id (before the add-group reply) the audience languages are not sent at all.
    void audienceLanguagesNeedAMemberId()
    {
        Receiver receiver;
        RecordingRequestSink sink;
        MeetingRequests requests(&receiver, &sink);
        RequestContext c = inClass();
        c.groupMemberId.clear();
        // The critical message must be emitted exactly as written, or the test fails; when it is,
        // it is kept out of the test output.
        QTest::ignoreMessage(QtCriticalMsg, "do_setStudentTranToLang error, m_groupMemberId is empty");
        QVERIFY(!requests.setStudentTranToLang(c, {3, 5}));
        QCOMPARE(sink.count(), 0);
    }

    // The voiceprint body is JSON: offsets moved by the last leave, the duration one second shorter, the PCM
    // in Base64; the seven values handed back are the caller's own.
    void voiceprintBody()
    {
        Receiver receiver;
        RecordingRequestSink sink;
        MeetingRequests requests(&receiver, &sink);
        // 64000 bytes of 0x01 stand in for the PCM; the body must carry their Base64 text.
        const QByteArray pcm(64000, '\x01');
        requests.compareSpeakerVoiceprint(inClass(), 20000000, 25000000, "hi", "2", "sp1", "Ann", pcm);
        QCOMPARE(sink.count(), 1);
        const QJsonObject body = QJsonDocument::fromJson(sink.calls().first().params).object();
        // offset is the caller's 20000000 moved by the context's 3000000; src_offset and
        // src_duration keep the caller's raw values.
        QCOMPARE(body.value("offset").toString(), QString("23000000"));
        QCOMPARE(body.value("src_offset").toString(), QString("20000000"));
        QCOMPARE(body.value("src_duration").toString(), QString("25000000"));
        // The duration of 25000000 is sent as 15000000.
        QCOMPARE(body.value("duration").toString(), QString("15000000"));
        QCOMPARE(body.value("voice").toString(), QString::fromLatin1(pcm.toBase64()));
        QCOMPARE(body.value("group_id").toString(), QString("g9"));
        // The sign is only checked for presence, since it depends on values such as the time stamp
        // that change from run to run.
        QVERIFY(!body.value("sign").toString().isEmpty());
        QVERIFY(sink.feed(0, "{}"));
        QCOMPARE(receiver.lastSlot, QString("slot_groupCompareSpeakerVoiceprint_finish"));
        // Compared as whole QVariantLists, so offset and duration must come back as quint64 with
        // the same values, followed by the five strings in order.
        QCOMPARE(receiver.lastArgs,
                 (QVariantList{QVariant::fromValue<quint64>(20000000), QVariant::fromValue<quint64>(25000000),
                               QString("g9"), QString("hi"), QString("2"), QString("sp1"), QString("Ann")}));
    }

    // Request log lines never carry the token in clear, nor anything of the password: the log-in line
    // writes "***" for it, whatever its length.
    void logLinesMaskSecrets_data()
    {
        // Lengths from 1 to 24 characters, plus one with reserved characters, so the "***" rule is
        // checked whatever the password's length or encoding.
        QTest::addColumn<QString>("password");
        QTest::newRow("1") << "Q";
        QTest::newRow("4 digits") << "4821";
        QTest::newRow("7") << "Qz7~Wx5";
        QTest::newRow("8") << "Qz7~Wx5K";
        QTest::newRow("12") << "Qz7~Wx5K-Jt4";
        QTest::newRow("16") << "Qz7~Wx5K-Jt4_Np3";
        QTest::newRow("24") << "Qz7~Wx5K-Jt4_Np3R.Lv8Hs2D";
        QTest::newRow("to encode") << "plain pass&=+%";
    }
    void logLinesMaskSecrets()
    {
        QFETCH(QString, password);
        Receiver receiver;
        RecordingRequestSink sink;
        MeetingRequests requests(&receiver, &sink);
        // The block ends the LogCatcher's life before the checks, so only the three requests'
        // lines are caught.
        QStringList lines;
        {
            LogCatcher log;
            RequestContext c = outsideClass();
            c.accessToken = "SecretAccessToken0123456789";
            requests.login("demo", password, c);
            requests.heartbeat(c, "1.0.0");
            requests.getUserInfo(c);
            lines = log.lines();
        }
        // One log line per request: log-in, heartbeat, user info.
        QCOMPARE(lines.size(), 3);
        // The percent-encoded form of the password, so that neither the raw nor the encoded form
        // may show in any line.
        const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(password));
        for (const QString &line : lines) {
            QVERIFY2(!line.contains("SecretAccessToken0123456789"), qPrintable(line));
            // For passwords of four characters or fewer the whole value equals its first and last
            // four, so for them only the "***" check on the log-in line applies.
            if (password.size() > 4) {
                QVERIFY2(!line.contains(password) && !line.contains(encoded), qPrintable(line));
                QVERIFY2(!line.contains(password.left(4)) && !line.contains(password.right(4)), qPrintable(line));
            }
        }
        // The log-in line keeps every other pair as sent but writes password=*** in place of the
        // password, whatever its length.
        QVERIFY2(lines.at(0).startsWith("AccountLoginRequest:username=demo&password=***&local_mac=aa%3Abb&local_ip="
                                        "10.0.0.2&timeStamp="),
                 qPrintable(lines.at(0)));
        // The heartbeat line names its operation and starts with the token pair; the token's value
        // is checked only by the loop above.
        QVERIFY(lines.at(1).startsWith("API_Group_TeacherMonitoringHeartbeat req:access_token="));
    }
};

// The builders need no GUI, so the test runs without a widget application.
QTEST_GUILESS_MAIN(TstMeetingRequests)
#include "tst_meetingrequests.moc"
