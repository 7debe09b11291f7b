// Wire formats of the service client: parameter texts, signature, reply parsers and group messages.

#include "../common/logcatcher.h"
#include "logmask.h"
#include "servicei.h"
#include "sendgroupmessagetype.h"
#include "serviced.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Splits "pairs&timeStamp=T&nonce=N&sign=S" into the pairs and checks the suffix is well formed and signed.
bool splitSuffix(const QByteArray &params, QByteArray &head, QString &why)
{
    // The pattern is anchored at both ends, so the signed suffix must close the text. Group 1
    // takes every pair before it, the timestamp may be negative, and the nonce has at most 20
    // digits, enough for any unsigned 64-bit value. The sign must be 32 lower-case hex digits, the
    // length of an MD5 hex digest.
    static const QRegularExpression re("^(.*)timeStamp=(-?\\d+)&nonce=(\\d{1,20})&sign=([0-9a-f]{32})$");
    const auto m = re.match(QString::fromUtf8(params));
    // On no match the whole text goes into the reason, so a failing row shows exactly what the
    // marshaller produced.
    if (!m.hasMatch()) {
        why = "no suffix in " + QString::fromUtf8(params);
        return false;
    }
    // The head keeps the '&' that ends the last pair: "access_token=t&timeStamp=..." gives
    // "access_token=t&". That is why every expected text in marshals_data ends in '&', and why a
    // request with no pairs gives an empty head.
    head = m.captured(1).toUtf8();
    // The signed text is the nonce followed by the timestamp. Nonce 42 and timestamp 1000 give
    // "421000", the same order signSuffixForKnownValues checks directly.
    const QByteArray signedText = m.captured(3).toUtf8() + m.captured(2).toUtf8();
    // toHex yields lower-case digits and the pattern accepts only lower case, so a plain byte
    // comparison is enough. The head is already written at this point, even when the signature
    // then fails.
    if (QCryptographicHash::hash(signedText, QCryptographicHash::Md5).toHex() != m.captured(4).toUtf8()) {
        why = "bad signature";
        return false;
    }
    return true;
}

// Indexes the reply parsers that runParser dispatches and kRejecting describes; the three must
// stay in the same order. PCount counts the parsers and also serves as a marker for the
// group-message parser in failureLineForms.
enum Parser {
    PCommon, PLogout, PVersion, PChannel, PLogin, PUserInfo, PCodeMsg, PUserSig, PLogConfig, PIMInfo, PSpeechToken,
    PLangList, PPhrase, PLeave, PLibUpdate, PActive, PAddGroup, PVoiceprint, PLibSelect, PCount
};

// One flag per parser, in enum order. True means the parser returns false for a body that has no
// "code" field; envelope_data's "no code" row expects the opposite of this flag. A parser added to
// the enum without an entry here gets false by zero-initialisation.
const bool kRejecting[PCount] = {false, false, false, true, true, true, false, false, true, true, true,
                                 false, false, false, false, false, false, false, false};

// Runs parser p on body and returns that parser's own result. It copies the reply's ok and code
// into the out parameters whether the parse succeeded or not. An index outside the enum returns
// false and leaves ok and code as the caller set them.
bool runParser(int p, const QByteArray &body, bool &ok, int &code)
{
// Each expansion is a braced block with a default-constructed reply, so every run starts from the
// type's defaults and no state leaks between rows. The block returns from runParser, so the cases
// need no break.
#define RUN(Type, fn)                                                                                                \
    {                                                                                                                \
        Type r;                                                                                                      \
        const bool res = ServiceD::fn(body, r);                                                                      \
        ok = r.ok;                                                                                                   \
        code = r.code;                                                                                               \
        return res;                                                                                                  \
    }
    // Several cases share a reply type: logout reuses CommonReply and user info reuses
    // AccountLoginReply, each with its own parser function.
    switch (p) {
    case PCommon: RUN(CommonReply, CommonReplyUnmarshal)
    case PLogout: RUN(CommonReply, AccountLogoutReplyUnmarshal)
    case PVersion: RUN(APPVersionReply, APPVersionReplyUnmarshal)
    case PChannel: RUN(AccountGetUserChannelInfoReply, AccountGetUserChannelInfoReplyUnmarshal)
    case PLogin: RUN(AccountLoginReply, AccountLoginReplyUnmarshal)
    case PUserInfo: RUN(AccountLoginReply, AccountGetUserInfoReplyUnmarshal)
    case PCodeMsg: RUN(CommonGetCodeMsgReply, CommonGetCodeMsgReplyUnmarshal)
    case PUserSig: RUN(GroupUserSigSelectReply, GroupUserSigSelectReplyUnmarshal)
    case PLogConfig: RUN(LogGetConfigReply, LogGetConfigReplyUnmarshal)
    case PIMInfo: RUN(UserIMInfoReply, UserIMInfoReplyUnmarshal)
    case PSpeechToken: RUN(UserSpeechTokenReply, UserSpeechTokenReplyUnmarshal)
    case PLangList: RUN(LanguageGetLangListReply, LanguageGetLangListReplyUnmarshal)
    case PPhrase: RUN(PhraseSelectReply, PhraseSelectReplyUnmarshal)
    case PLeave: RUN(GroupLeaveGroupReply, GroupLeaveGroupReplyUnmarshal)
    case PLibUpdate: RUN(GroupLibraryOptionsUpdateReply, GroupLibraryOptionsUpdateReplyUnmarshal)
    case PActive: RUN(GroupActiveGroupSelectReply, GroupActiveGroupSelectReplyUnmarshal)
    case PAddGroup: RUN(GroupAddGroupReply, GroupAddGroupReplyUnmarshal)
    case PVoiceprint: RUN(GroupCompareSpeakerVoiceprintReply, GroupCompareSpeakerVoiceprintReplyUnmarshal)
    case PLibSelect: RUN(GroupLibraryOptionsSelectReply, GroupLibraryOptionsSelectReplyUnmarshal)
    default: return false;
    }
#undef RUN
}

// A body that is not a JSON object gives an empty object instead of an error, so key and value
// checks on it fail as ordinary comparisons.
QJsonObject json(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace

class TestServiceD : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls initTestCase once, before the first test function.
    void initTestCase()
    {
        // The parsers log every rejected body; keep the output readable.
        qputenv("QT_LOGGING_RULES", "*.debug=false");
    }

    // signSuffixFor builds the suffix from a given timestamp and nonce, so its exact text can be
    // compared.
    void signSuffixForKnownValues()
    {
        const QString s = ServiceD::signSuffixFor(1000, 42);
        // Expected sign: MD5 of nonce then timestamp, "42" + "1000".
        const QString md5 = QCryptographicHash::hash("421000", QCryptographicHash::Md5).toHex();
        QCOMPARE(s, "timeStamp=1000&nonce=42&sign=" + md5);
        // An unsigned nonce past 2^63 keeps its digits and no sign.
        QVERIFY(ServiceD::signSuffixFor(-5, 18446744073709551615ULL)
                    .startsWith("timeStamp=-5&nonce=18446744073709551615&sign="));
    }

    // signSuffix takes its own time and nonce, and two immediate calls must give different texts.
    void signSuffixIsFreshAndUsesTheServiceClock()
    {
        const QString a = ServiceD::signSuffix();
        const QString b = ServiceD::signSuffix();
        QVERIFY(a != b);
        QByteArray head;
        QString why;
        QVERIFY2(splitSuffix(a.toUtf8(), head, why), qPrintable(why));
        // The bare suffix carries no pairs, so everything before "timeStamp=" must be empty.
        QVERIFY(head.isEmpty());
        // Tests run with TZ=UTC: the stamp is the Unix time less eight hours.
        const qint64 ts = a.section('&', 0, 0).section('=', 1).toLongLong();
        // The stamp is in milliseconds, eight hours (8 × 3600 × 1000 = 28800000 ms) behind the
        // Unix time, within five seconds. At a Unix time of 1,000,000,000,000 ms the stamp is
        // about 999,971,200,000; a stamp in seconds would be far outside the window.
        QVERIFY(qAbs(ts - (QDateTime::currentMSecsSinceEpoch() - 28800000)) < 5000);
    }

    // Every row marshals into the same out buffer. Each marshal call replaces out's contents (see
    // marshalClearsAndSignsAfresh), and the row keeps the value out had when it was streamed in.
    void marshals_data()
    {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QByteArray>("expected");
        // False means the marshaller appends no signed suffix, so the whole text is compared as it
        // is.
        QTest::addColumn<bool>("suffix");
        QByteArray out;

        // The empty fourth field adds no pair: the output has three pairs for four inputs.
        ServiceD::APPVersionRequestMarshal({"tok", "windows", "1.0.0", ""}, out);
        QTest::newRow("version") << out << QByteArray("access_token=tok&platform=windows&version=1.0.0&") << true;
        // Values are percent-encoded with a space as %20, not '+'. '&', '=', '+', '%' and ':' are
        // escaped, and dots stay as they are. The empty third field is left out.
        ServiceD::AccountLoginRequestMarshal({"a b", "p&=+%x", "", "AA:BB", "10.0.0.2"}, out);
        QTest::newRow("login escapes") << out
                                       << QByteArray("username=a%20b&password=p%26%3D%2B%25x&local_mac=AA%3ABB&"
                                                     "local_ip=10.0.0.2&")
                                       << true;
        // An empty token leaves no pairs, so the signed suffix is the whole text.
        ServiceD::CommonRequestMarshal({""}, out);
        QTest::newRow("common empty") << out << QByteArray() << true;
        ServiceD::CommonRequestMarshal({"t"}, out);
        QTest::newRow("common") << out << QByteArray("access_token=t&") << true;
        // This request is the one row without a suffix. access_token comes first even though the
        // user id is the first field given.
        ServiceD::AccountGetUserInfoRequestMarshal({"u", "t"}, out);
        QTest::newRow("user info, no suffix") << out << QByteArray("access_token=t&user_id=u&") << false;
        // Here user_id comes before access_token: each request writes its pairs in its own order,
        // not in one shared order.
        ServiceD::GroupActiveGroupSelectRequestMarshal({"u", "t"}, out);
        QTest::newRow("active group") << out << QByteArray("user_id=u&access_token=t&") << true;
        ServiceD::GroupAddGroupRequestMarshal({"u", "t", "g"}, out);
        QTest::newRow("add group") << out << QByteArray("user_id=u&access_token=t&group_id=g&") << true;
        GroupEndGroupRequest end;
        end.accessToken = "t";
        end.groupId = "g";
        end.userId = "u";
        end.confirmWord = "0";
        end.fileType = "1";
        // Only the five fields set here appear; email, tar_lang, confirm_audio and export_speaker
        // are empty and left out.
        ServiceD::GroupEndGroupRequestMarshal(end, out);
        QTest::newRow("end group, not saved")
            << out << QByteArray("access_token=t&confirm_word=0&file_type=1&group_id=g&user_id=u&") << true;
        // In the email, '+' becomes %2B and '@' %40, while the comma in "1,2" stays raw.
        // export_speaker "0" is sent because only empty values are dropped.
        end.email = "a+b@x.com";
        end.confirmWord = "1";
        end.fileType = "2";
        end.tarLang = "1,2";
        end.confirmAudio = "1";
        end.exportSpeaker = "0";
        ServiceD::GroupEndGroupRequestMarshal(end, out);
        QTest::newRow("end group, saved") << out
                                          << QByteArray("access_token=t&email=a%2Bb%40x.com&confirm_word=1&"
                                                        "file_type=2&group_id=g&tar_lang=1,2&user_id=u&"
                                                        "confirm_audio=1&export_speaker=0&")
                                          << true;
        // A default request still sends group_id with an empty value and the fixed type=teacher;
        // every other empty field is dropped.
        ServiceD::GroupTeacherMonitoringHeartbeatRequestMarshal({}, out);
        QTest::newRow("heartbeat empty") << out << QByteArray("group_id=&type=teacher&") << true;
        ServiceD::GroupTeacherMonitoringHeartbeatRequestMarshal({"t", "g", "u", "1.0.0", "AA:BB", "10.0.0.2"}, out);
        QTest::newRow("heartbeat") << out
                                   << QByteArray("access_token=t&group_id=g&user_id=u&app_version=1.0.0&"
                                                 "local_mac=AA%3ABB&local_ip=10.0.0.2&type=teacher&")
                                   << true;
        ServiceD::GroupLeaveGroupRequestMarshal({"t", "g"}, out);
        QTest::newRow("leave") << out << QByteArray("access_token=t&group_id=g&") << true;
        ServiceD::GroupLibraryOptionsSelectRequestMarshal({"u", "t", "g"}, out);
        QTest::newRow("library select") << out << QByteArray("access_token=t&user_id=u&group_id=g&") << true;
        // A list field repeats "library_ids[]=" once per element, and an empty element still gives
        // a pair, unlike an empty scalar field.
        ServiceD::GroupLibraryOptionsUpdateRequestMarshal({"u", "t", "g", {"a", "", "b"}}, out);
        QTest::newRow("library update")
            << out
            << QByteArray("access_token=t&user_id=u&group_id=g&library_ids[]=a&library_ids[]=&library_ids[]=b&")
            << true;
        // An empty list adds no pair at all.
        ServiceD::GroupLibraryOptionsUpdateRequestMarshal({"u", "t", "g", {}}, out);
        QTest::newRow("library update, none") << out << QByteArray("access_token=t&user_id=u&group_id=g&") << true;
        ServiceD::GroupNotifyMeetingSwitchRequestMarshal({"t", "u", "g", "1"}, out);
        QTest::newRow("meeting switch") << out << QByteArray("access_token=t&user_id=u&group_id=g&meeting_switch=1&")
                                        << true;
        ServiceD::GroupSetOptimizerSwitchRequestMarshal({"t", "u", "g", "0"}, out);
        QTest::newRow("optimizer") << out << QByteArray("access_token=t&user_id=u&group_id=g&optimizer_switch=0&")
                                   << true;
        ServiceD::GroupSetStudentTranLangRequestMarshal({"t", "g", "m1", "2,3"}, out);
        QTest::newRow("audience languages")
            << out << QByteArray("access_token=t&group_id=g&group_member_id=m1&tar_lang=2,3&") << true;
        // The integer list is joined with commas into one detect_lang value: {1, 2, 33} gives
        // "1,2,33".
        ServiceD::GroupStatusReportRequestMarshal({"t", "u", "g", "1", "0", "1", {1, 2, 33}}, out);
        QTest::newRow("status report")
            << out
            << QByteArray("access_token=t&user_id=u&group_id=g&srt_switch=1&meeting_switch=0&optimizer_switch=1&"
                          "detect_lang=1,2,33&")
            << true;
        // With no languages the detect_lang pair is left out.
        ServiceD::GroupStatusReportRequestMarshal({"t", "u", "g", "1", "0", "1", {}}, out);
        QTest::newRow("status report, no languages")
            << out << QByteArray("access_token=t&user_id=u&group_id=g&srt_switch=1&meeting_switch=0&optimizer_switch=1&")
            << true;
        ServiceD::GroupStudentTranLangRequestMarshal({"t", "g"}, out);
        QTest::newRow("find audience languages") << out << QByteArray("access_token=t&group_id=g&") << true;
        // The channel value "none" is sent as an empty audio_channel pair, and the empty
        // detect_lang is dropped.
        ServiceD::GroupUpdateMeetingInfoRequestMarshal({"u", "t", "g", "1,2", "2", "none"}, out);
        QTest::newRow("meeting info, channel none")
            << out << QByteArray("access_token=t&user_id=u&group_id=g&detect_lang=1,2&audio_type=2&audio_channel=&")
            << true;
        // An empty channel drops the audio_channel pair, in contrast with "none".
        ServiceD::GroupUpdateMeetingInfoRequestMarshal({"u", "t", "g", "", "1", ""}, out);
        QTest::newRow("meeting info, no channel")
            << out << QByteArray("access_token=t&user_id=u&group_id=g&audio_type=1&") << true;
        // A device name keeps its text, with space as %20, '#' as %23 and '&' as %26.
        ServiceD::GroupUpdateMeetingInfoRequestMarshal({"u", "t", "g", "", "", "USB Mic #2 & co"}, out);
        QTest::newRow("meeting info, device name")
            << out << QByteArray("access_token=t&user_id=u&group_id=g&audio_channel=USB%20Mic%20%232%20%26%20co&")
            << true;
        ServiceD::GroupUpdateMeetingSpeakerSwitchRequestMarshal({"u", "t", "g", "1"}, out);
        QTest::newRow("speaker switch") << out << QByteArray("access_token=t&user_id=u&group_id=g&speaker_switch=1&")
                                        << true;
        // The eighth field ("not sent") never reaches the parameters.
        ServiceD::GroupUpdateSpeakerRequestMarshal({"u", "t", "g", "100", "200", "s1", "A & B", "not sent"}, out);
        QTest::newRow("update speaker")
            << out
            << QByteArray("access_token=t&user_id=u&group_id=g&offset=100&duration=200&speaker_id=s1&"
                          "speaker_name=A%20%26%20B&")
            << true;
        ServiceD::LanguageGetLangListRequestMarshal({"t", "u", "zh"}, out);
        QTest::newRow("language list") << out << QByteArray("access_token=t&user_id=u&lang=zh&") << true;
        ServiceD::PhraseSelectRequestMarshal({"u", "1,2", "t"}, out);
        // The user id leads here and the token comes last, again in this request's own order.
        QTest::newRow("phrases") << out << QByteArray("user_id=u&src_lang=1,2&access_token=t&") << true;
        // A default log-config request has no pairs, so its parameters are the suffix alone.
        ServiceD::LogGetConfigRequestMarshal({}, out);
        QTest::newRow("log config") << out << QByteArray() << true;
        // The message is serialised as JSON, and a default request becomes "{}", percent-encoded
        // into the msg pair.
        ServiceD::RabbitmqSendRequestMarshal({}, out);
        QTest::newRow("queue message, empty") << out << QByteArray("msg=%7B%7D&") << true;
    }

    // Rows without a suffix compare the whole text. Other rows first check that the suffix is well
    // formed and correctly signed, then compare only the pairs before it.
    void marshals()
    {
        QFETCH(QByteArray, params);
        QFETCH(QByteArray, expected);
        QFETCH(bool, suffix);
        if (!suffix) {
            QCOMPARE(params, expected);
            return;
        }
        QByteArray head;
        QString why;
        QVERIFY2(splitSuffix(params, head, why), qPrintable(why));
        QCOMPARE(head, expected);
    }

    // Earlier contents of the buffer are dropped, not appended to. A second call with the same
    // request differs because a new suffix is signed.
    void marshalClearsAndSignsAfresh()
    {
        QByteArray out = "left over";
        ServiceD::CommonRequestMarshal({"t"}, out);
        QVERIFY(out.startsWith("access_token=t&timeStamp="));
        QByteArray again;
        ServiceD::CommonRequestMarshal({"t"}, again);
        QVERIFY(out != again);
    }

    // The voiceprint request is sent as JSON, not as form pairs.
    void voiceprintJson()
    {
        GroupCompareSpeakerVoiceprintRequest req;
        req.accessToken = "t";
        req.userId = "u";
        req.groupId = "g";
        req.offset = "23000000";
        req.srcOffset = "20000000";
        req.srcDuration = "25000000";
        req.duration = "15000000";
        req.text = "hello";
        req.srcLanguage = "en-US";
        req.voice = QByteArray("\x00\x01\xfe\xff", 4);
        QByteArray out;
        ServiceD::GroupCompareSpeakerVoiceprintRequestMarshal(req, out);
        // The JSON is compact: no spaces and no line breaks.
        QVERIFY(!out.contains(' ') && !out.contains('\n'));
        const QJsonObject o = json(out);
        // QJsonObject returns its keys sorted, so this checks which keys exist, including nonce,
        // sign and timeStamp inside the body, but not their order in the text.
        QCOMPARE(o.keys(), QStringList({"access_token", "duration", "group_id", "nonce", "offset", "sign",
                                        "src_duration", "src_language", "src_offset", "text", "timeStamp",
                                        "user_id", "voice"}));
        // Every value is a JSON string, offsets and durations included.
        for (const QString &k : o.keys())
            QVERIFY2(o.value(k).isString(), qPrintable(k));
        // The voice bytes are standard Base64 with '+', '/' and '=' padding, not the URL-safe
        // alphabet.
        QCOMPARE(o.value("voice").toString(), QString("AAH+/w=="));
        QCOMPARE(o.value("offset").toString(), QString("23000000"));
        const QByteArray signedText = o.value("nonce").toString().toUtf8() + o.value("timeStamp").toString().toUtf8();
        // The body's sign follows the same nonce-then-timestamp MD5 rule as the form suffix.
        QCOMPARE(o.value("sign").toString().toUtf8(), QCryptographicHash::hash(signedText, QCryptographicHash::Md5).toHex());
        req.voice.clear();
        ServiceD::GroupCompareSpeakerVoiceprintRequestMarshal(req, out);
        // An empty voice drops the key instead of sending an empty string.
        QVERIFY(!json(out).contains("voice"));
    }

    void formEncodingRoundTrips_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("specials") << QString("a&b=c+d%e f");
        QTest::newRow("unicode") << QString::fromUtf8("同声 传译");
        QTest::newRow("plus stays plus") << QString("+");
    }
    // The encoded form may not contain '&', '=', '+' or a space, so a value can't split a pair or
    // be read back as a space. Decoding must then return the original exactly, UTF-8 included.
    void formEncodingRoundTrips()
    {
        QFETCH(QString, value);
        const QByteArray enc = ServiceD::formEncode(value);
        QVERIFY(!enc.contains('&') && !enc.contains('=') && !enc.contains('+') && !enc.contains(' '));
        QCOMPARE(ServiceD::formDecode(enc), value);
    }

    // The token value is percent-decoded. An empty value gives an empty token.
    void accessTokenFromParams_data()
    {
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("token");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("empty value") << QByteArray("access_token=&x=1") << QString();
        QTest::newRow("decoded") << QByteArray("a=1&access_token=x%3Dy%26z") << QString("x=y&z");
        // A raw '=' inside the value makes the result empty, not "a=b".
        QTest::newRow("raw equals sign") << QByteArray("access_token=a=b") << QString();
        // The key must match in case.
        QTest::newRow("case differs") << QByteArray("Access_token=x") << QString();
        // When the key repeats, the first occurrence is used.
        QTest::newRow("first wins") << QByteArray("access_token=one&access_token=two") << QString("one");
    }
    void accessTokenFromParams()
    {
        QFETCH(QByteArray, params);
        QFETCH(QString, token);
        QCOMPARE(ServiceI::accessTokenFromParams(params), token);
    }

    // Seconds from a setting become milliseconds. Zero and negative values fall back to 10000, and
    // values are capped at 300000.
    void timeoutSetting_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("missing or not a number") << 0 << 10000;
        QTest::newRow("negative") << -3 << 10000;
        QTest::newRow("normal") << 3 << 3000;
        // 2000000000 seconds times 1000 does not fit in an int, yet the result must be the cap,
        // 300000.
        QTest::newRow("huge") << 2000000000 << 300000;
    }
    void timeoutSetting()
    {
        QFETCH(int, seconds);
        QFETCH(int, ms);
        QCOMPARE(ServiceI::timeoutMsFromSetting(seconds), ms);
    }

    // Each row gives a text and the secret in it. The masked text must lose the secret but keep
    // its first two characters and contain "***".
    void logMask_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("secret");
        QTest::newRow("query") << QString("http://h/p?user_id=u&access_token=ABCDEFGHIJKLMNOPQRST&x=1")
                               << QString("ABCDEFGHIJKLMNOPQRST");
        QTest::newRow("json token") << QString("{\"code\":200,\"data\":{\"access_token\":\"ZYXWVUTSRQPONMLK\"}}")
                                    << QString("ZYXWVUTSRQPONMLK");
        QTest::newRow("json user sig") << QString("{\"data\":{\"sign\":\"0123456789abcdef0123\"}}")
                                       << QString("0123456789abcdef0123");
        // Keys are matched by what their names hold, in any case, not by a list of known names.
        QTest::newRow("json upload token") << QString("{\"data\":{\"uploadToken\":\"UPLOADTOKEN-0123456\"}}")
                                           << QString("UPLOADTOKEN-0123456");
        QTest::newRow("json api key, any case") << QString("{\"API_KEY\" : \"k3y-0123456789abcd\"}")
                                                << QString("k3y-0123456789abcd");
        // A secret written as a JSON number is masked as well.
        QTest::newRow("json number") << QString("{\"userSig\":987654321987}") << QString("987654321987");
        // Escaped JSON inside a JSON string value is searched too.
        QTest::newRow("json inside a json string")
            << QString("{\"content\":\"{\\\"access_token\\\":\\\"NESTED0123456789\\\"}\"}")
            << QString("NESTED0123456789");
        // Secrets in a query string are found inside free text such as an error message, not only
        // in a bare address.
        QTest::newRow("address inside an error text")
            << QString("Error transferring http://127.0.0.1:9/v1/x?access_token=TOKENTOKEN1234&timeStamp=1&nonce=2"
                       "&sign=0123456789abcdef - server replied: Not Found")
            << QString("TOKENTOKEN1234");
        // A query percent-encoded as a whole: the separators are %26 and %3d, in either case of hex digits.
        QTest::newRow("encoded query, token last")
            << QString("http://h/s.html?userId%3du1%26groupId%3dg2%26spokesmanPwd%3d1234%26access_token%3dENCODEDTOKEN0123")
            << QString("ENCODEDTOKEN0123");
        QTest::newRow("encoded query, token in the middle, upper-case hex")
            << QString("line: http://h/s.html?userId%3Du1%26ACCESS_TOKEN%3DMIDDLETOKEN98765%26tarLang%3D2 sent")
            << QString("MIDDLETOKEN98765");
        // The encoded token's own %2b, %2f and %3d bytes count as part of the value, which ends
        // only at the next encoded separator, %26.
        QTest::newRow("encoded query, token with encoded bytes")
            << QString("?userId%3du1%26access_token%3dab%2bcd%2fef%3d0123456789%26x%3d1")
            << QString("ab%2bcd%2fef%3d0123456789");
        // The masking runs inside surrounding non-ASCII text, and the value ends at the line
        // break.
        QTest::newRow("encoded query inside an invitation text")
            << QString("demo 邀请你成为会议发言人 http://h/s?access_token%3dINVITETOKEN012345\n密码：1234")
            << QString("INVITETOKEN012345");
        // A signature counts as a secret even when it is only 16 hex digits.
        QTest::newRow("signature inside an error text")
            << QString("Error transferring http://h/p?timeStamp=1&nonce=2&sign=0123456789abcdef - server replied")
            << QString("0123456789abcdef");
    }
    // Three checks per row: the secret is gone, a "***" mark is present, and the secret's first
    // two characters are still there.
    void logMask()
    {
        QFETCH(QString, in);
        QFETCH(QString, secret);
        const QString out = LogMask::mask(in);
        QVERIFY2(!out.contains(secret), qPrintable(out));
        QVERIFY(out.contains("***"));
        QVERIFY(out.contains(secret.left(2)));
    }

    // A password keeps nothing, whatever its length and wherever it stands: "***" in its place, the rest of
    // the text as it was. An empty one stays empty (nothing to hide).
    void passwordsLeaveNothing_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // Password lengths from 1 to 26, so no length lets a prefix or a suffix through.
        const QStringList passwords = {"7", "Qz", "Qz7", "Qz7~", "Qz7~W", "Qz7~Wx", "Qz7~Wx5", "Qz7~Wx5K",
                                       "Qz7~Wx5K-Jt4", "Qz7~Wx5K-Jt4_Np3R", "Qz7~Wx5K-Jt4_Np3R.Lv8Hs2Dm"};
        // Six rows per password: a form pair in the middle and at the end, two JSON forms, a plain
        // query and an encoded query.
        for (const QString &pw : passwords) {
            const QString n = QString::number(pw.size());
            QTest::newRow(qPrintable("form, " + n)) << "username=demo&password=" + pw + "&local_mac=aa%3Abb"
                                                    << "username=demo&password=***&local_mac=aa%3Abb";
            QTest::newRow(qPrintable("form, last, " + n)) << "username=demo&password=" + pw
                                                          << "username=demo&password=***";
            QTest::newRow(qPrintable("json password, " + n))
                << "{\"code\":200,\"data\":{\"username\":\"demo\",\"password\":\"" + pw + "\",\"state\":1}}"
                << "{\"code\":200,\"data\":{\"username\":\"demo\",\"password\":\"***\",\"state\":1}}";
            QTest::newRow(qPrintable("query, " + n)) << "http://h/s.html?userId=u1&spokesmanPwd=" + pw + "&srcLang=1"
                                                     << "http://h/s.html?userId=u1&spokesmanPwd=***&srcLang=1";
            QTest::newRow(qPrintable("encoded query, " + n))
                << "http://h/s.html?userId%3du1%26spokesmanPwd%3d" + pw + "%26srcLang%3d1"
                << "http://h/s.html?userId%3du1%26spokesmanPwd%3d***%26srcLang%3d1";
            QTest::newRow(qPrintable("json spokesmanPwd, " + n)) << "{\"spokesmanPwd\": \"" + pw + "\", \"groupId\": \"g1\"}"
                                                                 << "{\"spokesmanPwd\": \"***\", \"groupId\": \"g1\"}";
        }
        // Password keys are recognised in any case.
        QTest::newRow("form, any case") << "user=a&PassWD=correcthorse&x=1" << "user=a&PassWD=***&x=1";
        // Percent-encoded bytes in the value are masked together with the rest, up to the next raw
        // '&'.
        QTest::newRow("form, encoded bytes") << "username=demo&password=plain%20pass%26%3D%2B%25&local_ip=1"
                                             << "username=demo&password=***&local_ip=1";
        QTest::newRow("encoded query, upper-case hex, last")
            << "line: http://h/s.html?userId%3Du1%26SPOKESMANPWD%3D4821 sent"
            << "line: http://h/s.html?userId%3Du1%26SPOKESMANPWD%3D*** sent";
        // The spokesman link inside the query of another address: its separators encoded once more.
        QTest::newRow("double-encoded query")
            << "http://h/r?next=http%3a%2f%2fh%2fs.html%3fuserId%253du1%2526spokesmanPwd%253d4821%2526srcLang%253d1"
            << "http://h/r?next=http%3a%2f%2fh%2fs.html%3fuserId%253du1%2526spokesmanPwd%253d***%2526srcLang%253d1";
        // A twice-encoded value at the very end of the text is still masked through to its end.
        QTest::newRow("double-encoded query, last")
            << "next=http%253a%252f%252fh%252fs%253fuserId%25253du1%252526spokesmanPwd%25253dQz7~Wx5K-Jt4_Np3R"
            << "next=http%253a%252f%252fh%252fs%253fuserId%25253du1%252526spokesmanPwd%25253d***";
        // A numeric JSON value is replaced without quotes being added.
        QTest::newRow("json number") << "{\"spokesmanPwd\":4821,\"x\":1}" << "{\"spokesmanPwd\":***,\"x\":1}";
        QTest::newRow("json inside a json string")
            << "{\"content\":\"{\\\"password\\\":\\\"Qz7~Wx5K-Jt4_Np3R\\\"}\"}"
            << "{\"content\":\"{\\\"password\\\":\\\"***\\\"}\"}";
        // An escaped quote inside the value does not end it early; the whole string becomes "***".
        QTest::newRow("json, escaped quote inside") << "{\"password\":\"Qz7\\\"~Wx5K-Jt4_Np3R\"}"
                                                    << "{\"password\":\"***\"}";
        // Empty values are left unchanged in both form and JSON.
        QTest::newRow("empty form value") << "username=demo&password=&x=1" << "username=demo&password=&x=1";
        QTest::newRow("empty json value") << "{\"password\":\"\"}" << "{\"password\":\"\"}";
    }
    // The QString and UTF-8 QByteArray forms of mask must give the same text.
    void passwordsLeaveNothing()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(LogMask::mask(in), out);
        QCOMPARE(LogMask::mask(in.toUtf8()), out);
    }
    void passwordKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("password");
        QTest::newRow("password") << "password" << true;
        QTest::newRow("Passwd") << "Passwd" << true;
        QTest::newRow("spokesmanPwd") << "spokesmanPwd" << true;
        QTest::newRow("new_password") << "new_password" << true;
        QTest::newRow("access_token") << "access_token" << false;
        QTest::newRow("userSig") << "userSig" << false;
    }
    // Every password key is a secret key; a password's value keeps nothing, a token's a little.
    void passwordKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, password);
        // Each listed key is a secret key. maskValue fully masks a password key's value and falls
        // back to maskSecret otherwise.
        QVERIFY(LogMask::isSecretKey(key));
        QCOMPARE(LogMask::isPasswordKey(key), password);
        const QString value = "Qz7~Wx5K-Jt4_Np3R";
        QCOMPARE(LogMask::maskValue(key, value), password ? QString("***") : LogMask::maskSecret(value));
        QCOMPARE(LogMask::maskPassword(value), QString("***"));
        // maskPassword keeps an empty value empty and turns any non-empty one into "***".
        QCOMPARE(LogMask::maskPassword(QString()), QString());
    }

    // What is not a secret stays readable.
    void logMaskKeepsOtherValues()
    {
        // Plain fields such as names pass through masking unchanged.
        const QString in = "{\"code\":200,\"msg\":\"ok\",\"data\":{\"name\":\"Teacher\",\"username\":\"demo\"}}";
        QCOMPARE(LogMask::mask(in), in);
        // The nonce is not treated as a secret.
        QCOMPARE(LogMask::mask(QString("user_id=u1&group_id=g2&nonce=7")), QString("user_id=u1&group_id=g2&nonce=7"));
        QCOMPARE(LogMask::mask(QString("s?userId%3du1%26groupId%3dg2%26tarLang%3d2")),
                 QString("s?userId%3du1%26groupId%3dg2%26tarLang%3d2"));
        // isSecretKey ignores case and matches keys that merely contain a token or password word,
        // such as "Accesstoken" and "uploadToken", while "username" and "nonce" are not secret.
        QVERIFY(LogMask::isSecretKey("Accesstoken"));
        QVERIFY(LogMask::isSecretKey("uploadToken"));
        QVERIFY(LogMask::isSecretKey("PASSWD"));
        QVERIFY(!LogMask::isSecretKey("username"));
        QVERIFY(!LogMask::isSecretKey("nonce"));
    }

    // The parsers' failure lines as the debug stream writes them: the fixed words bare, a space between
    // items, the parser's error text and the body in double quotes.
    void failureLineForms_data()
    {
        // Each row gives the parser, a bad body and the single log line it must produce.
        QTest::addColumn<int>("parser");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // QDebug puts a space between streamed items and quotes string items, so "code: " followed
        // by a spaced item gives two spaces, and the body's inner quotes appear escaped.
        QTest::newRow("code not 200") << int(PSpeechToken) << QByteArray("{\"code\":401}")
                                      << QString("UserSpeechTokenReplyUnmarshal failed, 'code' field not 200, code:  401 "
                                                 ", data:  \"{\\\"code\\\":401}\"");
        QTest::newRow("code missing") << int(PLogin) << QByteArray("{\"msg\":\"x\"}")
                                      << QString("AccountLoginReplyUnmarshal failed, 'code' field not exist, data:  "
                                                 "\"{\\\"msg\\\":\\\"x\\\"}\"");
        // The placeholder is replaced inside the test with QJsonParseError's own wording, so the
        // expected line does not depend on the text Qt uses.
        QTest::newRow("not json") << int(PLogin) << QByteArray("{oops") << QString("<parse error>");
        // PCount selects the group-message parser.
        QTest::newRow("not json, group message") << int(PCount) << QByteArray("{oops") << QString("<parse error>");
    }
    void failureLineForms()
    {
        QFETCH(int, parser);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The parse-error rows for reply parsers all use PLogin, so a single fixed name is enough.
        const char *name = parser == PCount ? "GroupSendGroupMessageRequestUnmarshal" : "AccountLoginReplyUnmarshal";
        if (expected == "<parse error>") {
            QJsonParseError err{};
            QJsonDocument::fromJson(body, &err);
            // A parse failure is logged as the function name, "error:", the quoted error text and
            // the quoted body.
            expected = QString("%1 error: \"%2\" , data:  \"%3\"").arg(name, err.errorString(), QString::fromUtf8(body));
        }
        // Every message of the parser, as the log handler receives it.
        LogCatcher capture;
        if (parser == PCount) {
            GroupSendGroupMessageRequest r;
            // The group-message parser must reject text that is not valid JSON.
            QVERIFY(!ServiceD::GroupSendGroupMessageRequestUnmarshal(body, r));
        } else {
            bool ok = false;
            int code = 0;
            // The parser's result is not checked; only what it logs matters here.
            runParser(parser, body, ok, code);
        }
        // The parser must log exactly one line for the failure.
        QCOMPARE(capture.lines(), QStringList{expected});
    }

    // A group message's "type" names its kind as a whole integer.
    void messageTypeText_data()
    {
        // The type text must be a whole integer equal to the kind's number. "2x", "2.0" and an
        // empty text match nothing, and "6" (post-edit) is neither recognized nor recognizing.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("recognized");
        QTest::addColumn<bool>("recognizing");
        QTest::newRow("2") << QString("2") << true << false;
        QTest::newRow("1") << QString("1") << false << true;
        QTest::newRow("empty") << QString() << false << false;
        QTest::newRow("not a number") << QString("2x") << false << false;
        QTest::newRow("fraction") << QString("2.0") << false << false;
        QTest::newRow("post-edit") << QString("6") << false << false;
    }
    void messageTypeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, recognized);
        QFETCH(bool, recognizing);
        QCOMPARE(isSendGroupMessageType(text, SendGroupMessageRecognized), recognized);
        QCOMPARE(isSendGroupMessageType(text, SendGroupMessageRecognizing), recognizing);
        QCOMPARE(sendGroupMessageTypeText(SendGroupMessagePostEdited), QString("6"));
        // The kind's text is the decimal form of its number, three digits for the timeout kinds.
        QCOMPARE(sendGroupMessageTypeText(SendGroupMessageMTTextCompletionTimeout), QString("200"));
    }

    // Every kind keeps the number the group's messages and the subtitle windows know it by.
    void messageTypeValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("recognizing") << int(SendGroupMessageRecognizing) << QString("1");
        QTest::newRow("recognized") << int(SendGroupMessageRecognized) << QString("2");
        QTest::newRow("translation") << int(SendGroupMessageMTText) << QString("3");
        QTest::newRow("refined translation") << int(SendGroupMessageMTTextCompletion) << QString("4");
        QTest::newRow("speaker changed") << int(SendGroupMessageSpeakerChanged) << QString("5");
        QTest::newRow("post-edited") << int(SendGroupMessagePostEdited) << QString("6");
        QTest::newRow("translation timed out") << int(SendGroupMessageMTTextTimeout) << QString("100");
        QTest::newRow("refined part") << int(SendGroupMessageMTTextCompletionPart) << QString("101");
        QTest::newRow("refined timed out") << int(SendGroupMessageMTTextCompletionTimeout) << QString("200");
    }
    // Every kind must survive the round trip from number to text and back through
    // isSendGroupMessageType.
    void messageTypeValues()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        const auto kind = static_cast<SendGroupMessageType>(type);
        QCOMPARE(sendGroupMessageTypeText(kind), text);
        QVERIFY(isSendGroupMessageType(text, kind));
    }

    // ------------------------------------------------------------ reply envelope, every parser

    void envelope_data()
    {
        QTest::addColumn<int>("parser");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        // The same ten bodies run through every parser: 19 parsers × 10 bodies gives 190 rows,
        // each named with the parser's index.
        for (int p = 0; p < PCount; ++p) {
            const bool rej = kRejecting[p];
            const QByteArray n = QByteArray::number(p);
            // An empty or cut-off body fails to parse, so the result is false and ok and code are
            // not compared.
            QTest::newRow(n + " empty") << p << QByteArray() << false << false << 0;
            QTest::newRow(n + " cut off") << p << QByteArray("{\"code\":20") << false << false << 0;
            // A top-level array still parses (result true), but the reply stays not ok with code
            // 0.
            QTest::newRow(n + " array") << p << QByteArray("[]") << true << false << 0;
            // A code given as a string is not read: code stays 0 and ok false.
            QTest::newRow(n + " code string") << p << QByteArray("{\"code\":\"200\"}") << true << false << 0;
            // Only the parsers marked in kRejecting return false when "code" is missing.
            QTest::newRow(n + " no code") << p << QByteArray("{\"msg\":\"m\"}") << !rej << false << 0;
            QTest::newRow(n + " 401") << p << QByteArray("{\"code\":401,\"msg\":\"no\"}") << true << false << 401;
            QTest::newRow(n + " 200") << p << QByteArray("{\"code\":200}") << true << true << 200;
            // A fractional code is rounded to the nearest integer: 199.6 becomes 200, which counts
            // as ok.
            QTest::newRow(n + " 200 float") << p << QByteArray("{\"code\":199.6}") << true << true << 200;
            // A code too large for an int is clamped to 2147483647 and is not ok.
            QTest::newRow(n + " huge code") << p << QByteArray("{\"code\":1e300}") << true << false << 2147483647;
            // A "data" of the wrong type does not spoil the envelope: the reply is still ok.
            QTest::newRow(n + " data wrong type") << p << QByteArray("{\"code\":200,\"data\":7}") << true << true << 200;
        }
    }
    void envelope()
    {
        QFETCH(int, parser);
        QFETCH(QByteArray, body);
        QFETCH(bool, result);
        QFETCH(bool, ok);
        QFETCH(int, code);
        // The starting values are overwritten by any valid parser index, so a stale value can't
        // pass as the parser's own.
        bool gotOk = true;
        int gotCode = -1;
        QCOMPARE(runParser(parser, body, gotOk, gotCode), result);
        if (!result)
            return;
        QCOMPARE(gotOk, ok);
        QCOMPARE(gotCode, code);
    }

    void loginFields()
    {
        AccountLoginReply r;
        // With no data, remainingDuration defaults to 599 and the switches to 0.
        QVERIFY(ServiceD::AccountLoginReplyUnmarshal("{\"code\":200}", r));
        QVERIFY(r.ok);
        QCOMPARE(r.remainingDuration, 599);
        QCOMPARE(r.translationSwitch, 0);
        QVERIFY(r.id.isEmpty() && r.accessToken.isEmpty());

        AccountLoginReply s;
        QVERIFY(ServiceD::AccountLoginReplyUnmarshal(
            R"({"code":200,"data":{"id":"u","access_token":"t","remainingDuration":"120","translationSwitch":1,
                "speakerSwitch":"1","state":2}})",
            s));
        QCOMPARE(s.remainingDuration, 120);
        // translationSwitch is read only from a string, while speakerSwitch "1" and
        // remainingDuration "120" are strings as well and are read.
        QCOMPARE(s.translationSwitch, 0); // a number is not read
        QCOMPARE(s.speakerSwitch, 1);
        QCOMPARE(s.state, 2);
        QCOMPARE(s.accessToken, QString("t"));
        // Parsing again into the same reply: the numeric 120.6 rounds to 121, and the string "1"
        // now sets translationSwitch.
        QVERIFY(ServiceD::AccountLoginReplyUnmarshal(
            R"({"code":200,"data":{"remainingDuration":120.6,"translationSwitch":"1"}})", s));
        QCOMPARE(s.remainingDuration, 121);
        QCOMPARE(s.translationSwitch, 1);
    }

    void commonReplyMessageIsEscaped()
    {
        CommonReply r;
        QVERIFY(ServiceD::CommonReplyUnmarshal(R"({"code":200,"msg":"ok"})", r));
        QCOMPARE(r.msg, QString("ok"));
        // An ASCII message is kept as it is. A non-ASCII message is stored percent-encoded: each
        // UTF-8 byte becomes a %XX triplet, so two such characters give six.
        QVERIFY(ServiceD::CommonReplyUnmarshal(QString::fromUtf8("{\"code\":500,\"msg\":\"中文\"}").toUtf8(), r));
        QCOMPARE(r.msg, QString("%E4%B8%AD%E6%96%87"));
        CommonReply plain;
        // The logout parser accepts a body without a code, keeps the message with its space
        // unescaped and reports not ok.
        QVERIFY(ServiceD::AccountLogoutReplyUnmarshal(R"({"msg":"a b"})", plain));
        QCOMPARE(plain.msg, QString("a b"));
        QVERIFY(!plain.ok);
    }

    void versionReply()
    {
        APPVersionReply r;
        r.version = "stale";
        r.isNotice = true;
        // isForce given as the string "true" stays false. The string "2048" is read as the package
        // size, and isNotice is reset because the reply has no notice part.
        QVERIFY(ServiceD::APPVersionReplyUnmarshal(
            R"({"code":200,"data":{"isForce":"true","isLatest":true,"version":"2.0","packageSize":"2048"}})", r));
        QVERIFY(!r.isForce);
        QVERIFY(r.isLatest);
        QCOMPARE(r.version, QString("2.0"));
        QCOMPARE(r.packageSize, 2048);
        QVERIFY(!r.isNotice);
        // A nested upgradeVersion supplies the version. A fractional package size gives 0, not a
        // rounded value, and a noticeVersion sets isNotice and the notice text.
        QVERIFY(ServiceD::APPVersionReplyUnmarshal(
            R"({"code":200,"data":{"upgradeVersion":{"version":"3.0","packageSize":4096.5},
                "noticeVersion":{"version":"n1","noticeTextEn":"hi"}}})", r));
        QCOMPARE(r.version, QString("3.0"));
        QCOMPARE(r.packageSize, 0);
        QVERIFY(r.isNotice);
        QCOMPARE(r.noticeTextEn, QString("hi"));
    }

    void accountSmallReplies()
    {
        AccountGetUserChannelInfoReply c;
        // A numeric value is stored as its decimal text.
        QVERIFY(ServiceD::AccountGetUserChannelInfoReplyUnmarshal(R"({"code":200,"data":{"showZembrinLogo":10}})", c));
        QCOMPARE(c.showZembrinLogo, QString("10"));
        // A boolean is not read and leaves the previous value in place.
        QVERIFY(ServiceD::AccountGetUserChannelInfoReplyUnmarshal(R"({"code":200,"data":{"showZembrinLogo":true}})", c));
        QCOMPARE(c.showZembrinLogo, QString("10"));

        UserIMInfoReply im;
        // appId is read only from a number; a string leaves it empty.
        QVERIFY(ServiceD::UserIMInfoReplyUnmarshal(R"({"code":200,"data":{"appId":"1400"}})", im));
        QVERIFY(im.appId.isEmpty());
        QVERIFY(ServiceD::UserIMInfoReplyUnmarshal(R"({"code":200,"data":{"appId":1400}})", im));
        QCOMPARE(im.appId, QString("1400"));

        LogGetConfigReply log;
        // An empty data object leaves networkMode at its default, "internet".
        QVERIFY(ServiceD::LogGetConfigReplyUnmarshal(R"({"code":200,"data":{}})", log));
        QCOMPARE(log.networkMode, QString("internet"));
        QVERIFY(log.userId.isEmpty());

        CommonGetCodeMsgReply cm;
        // Entries with an empty code and entries that are not objects are skipped, which leaves
        // one of the three.
        QVERIFY(ServiceD::CommonGetCodeMsgReplyUnmarshal(
            R"({"code":200,"data":[{"code":"","msg":"x"},{"code":"1","lan":"en","msg":"m"},3]})", cm));
        QCOMPARE(cm.data.size(), 1);
        QCOMPARE(cm.data.at(0).lan, QString("en"));

        UserSpeechTokenReply st;
        // Code 401 still parses (true), reporting not ok and the code.
        QVERIFY(ServiceD::UserSpeechTokenReplyUnmarshal(R"({"code":401})", st));
        QVERIFY(!st.ok);
        QCOMPARE(st.code, 401);

        GroupUserSigSelectReply sig;
        QVERIFY(ServiceD::GroupUserSigSelectReplyUnmarshal(R"({"code":200,"total":5,"data":{"sign":"S"}})", sig));
        QCOMPARE(sig.sign, QString("S"));
    }

    void languageAndPhraseLists()
    {
        LanguageGetLangListReply r;
        const QByteArray body = QString::fromUtf8(R"({"code":200,"data":{
            "languageCode":[{"languageId":2,"langNameZh":"英语","speechLanguageCode":"en-US","textLanguageCode":"en"},
                            {"languageId":3,"langNameZh":""},{"langNameZh":"无编号"},"x",
                            {"languageId":4,"langNameEn":"French"}],
            "srcLanguage":[{"languageId":1,"langNameZh":"中文","speechLanguageCode":"zh-CN"}]}})").toUtf8();
        // Only object entries with a non-empty langNameZh are kept. The entry without languageId
        // is kept with id 0, and the entries with an empty or missing langNameZh are skipped.
        QVERIFY(ServiceD::LanguageGetLangListReplyUnmarshal(body, r));
        QCOMPARE(r.languageCode.size(), 2);
        QCOMPARE(r.languageCode.at(0).textLanguageCode, QString("en"));
        QCOMPARE(r.languageCode.at(1).languageId, 0);
        QCOMPARE(r.srcLanguage.size(), 1);
        // Source-language entries do not carry speechLanguageCode over, and a missing tarLanguage
        // stays empty.
        QVERIFY(r.srcLanguage.at(0).speechLanguageCode.isEmpty());
        QVERIFY(r.tarLanguage.isEmpty());
        // Parsing the same body again appends to the lists instead of replacing them: two entries
        // become four.
        QVERIFY(ServiceD::LanguageGetLangListReplyUnmarshal(body, r));
        QCOMPARE(r.languageCode.size(), 4); // appended, never cleared

        PhraseSelectReply p;
        // Phrases with empty text are skipped.
        QVERIFY(ServiceD::PhraseSelectReplyUnmarshal(
            R"({"code":200,"data":{"list":[{"phrase":""},{"phrase":"only"},{"phrase":"w","srcLang":"2"}]}})", p));
        QCOMPARE(p.list.size(), 2);
        QCOMPARE(p.list.at(0).phrase, QString("only"));
    }

    void classReplies()
    {
        GroupActiveGroupSelectReply a;
        // A null data and no code still parse, leaving the group empty and lastOffset at 0.
        QVERIFY(ServiceD::GroupActiveGroupSelectReplyUnmarshal(R"({"code":200,"data":null})", a));
        QVERIFY(a.groupId.isEmpty());
        QCOMPARE(a.lastOffset, 0);
        const QList<QPair<QByteArray, qint64>> offsets = {
            {"12.9", 12}, {"\"12\"", 12}, {"\"12a\"", 0}, {"-3.7", -3}, {"1e30", std::numeric_limits<qint64>::max()}};
        for (const auto &o : offsets) {
            GroupActiveGroupSelectReply r;
            QVERIFY(ServiceD::GroupActiveGroupSelectReplyUnmarshal("{\"data\":{\"id\":\"g\",\"lastOffset\":" + o.first + "}}", r));
            QCOMPARE(r.lastOffset, o.second);
            QCOMPARE(r.groupId, QString("g"));
        }

        GroupAddGroupReply add;
        // The member id comes from the top-level "id", not data.id, while groupId comes from data.
        QVERIFY(ServiceD::GroupAddGroupReplyUnmarshal(R"({"code":200,"id":"top","data":{"id":"inner","groupId":"g"}})", add));
        QCOMPARE(add.groupMemberId, QString("top"));
        QCOMPARE(add.groupId, QString("g"));

        GroupCompareSpeakerVoiceprintReply v;
        // Entries that are not objects, or that have an empty speakerId, are skipped.
        QVERIFY(ServiceD::GroupCompareSpeakerVoiceprintReplyUnmarshal(
            R"({"code":200,"data":{"list":[{"speakerId":""},1,{"speakerId":"s","speakerSimilarity":0.5}]}})", v));
        QCOMPARE(v.list.size(), 1);
        QCOMPARE(v.list.at(0).speakerSimilarity, 0.5f);

        GroupLibraryOptionsSelectReply lib;
        // The top-level total is not read.
        QVERIFY(ServiceD::GroupLibraryOptionsSelectReplyUnmarshal(R"({"code":200,"total":9,"data":{
            "availableLibraryConfig":{"hotWordLibraries":[{"libraryId":"a","libraryType":2,"bSelected":1},
                                                          {"libraryId":"a"},{"libraryId":"b"}],
                                      "termLibraries":5},
            "selectedLibraryConfig":{"hotWordLibraries":[{"libraryId":"a"},{"libraryId":"a"},{"libraryId":"zz"}]}}})",
                                                              lib));
        QCOMPARE(lib.total, 0);
        // The hot-word list comes from the available configuration, duplicate ids included. The
        // numeric libraryType becomes the text "2", and bSelected is set only by an entry's own
        // flag, not by the selected list. A termLibraries value that is not an array gives an
        // empty list.
        QCOMPARE(lib.hotWordLibraries.size(), 3);
        QCOMPARE(lib.hotWordLibraries.at(0).libraryType, QString("2"));
        QVERIFY(lib.hotWordLibraries.at(0).bSelected);
        QVERIFY(!lib.hotWordLibraries.at(1).bSelected);
        QVERIFY(!lib.hotWordLibraries.at(2).bSelected);
        QVERIFY(lib.termLibraries.isEmpty());
        GroupLibraryOptionsSelectReply onlySelected;
        // A selected configuration alone adds no libraries.
        QVERIFY(ServiceD::GroupLibraryOptionsSelectReplyUnmarshal(
            R"({"data":{"selectedLibraryConfig":{"hotWordLibraries":[{"libraryId":"a"}]}}})", onlySelected));
        QVERIFY(onlySelected.hotWordLibraries.isEmpty());
    }

    void audienceLanguages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("langs");
        // The languages come from data.data. Numbers and strings become text, 2.5 stays "2.5" and
        // null is dropped. A missing or wrongly shaped inner list gives false, while a top-level
        // array gives true and no languages.
        QTest::newRow("mixed") << QByteArray(R"({"code":200,"data":{"data":[1,"2",null,2.5]}})") << true
                               << QStringList{"1", "2", "2.5"};
        QTest::newRow("no data") << QByteArray(R"({"code":200})") << false << QStringList();
        QTest::newRow("data array") << QByteArray(R"({"code":200,"data":[]})") << false << QStringList();
        QTest::newRow("no inner") << QByteArray(R"({"code":200,"data":{}})") << false << QStringList();
        QTest::newRow("inner object") << QByteArray(R"({"code":200,"data":{"data":{}}})") << false << QStringList();
        QTest::newRow("json array") << QByteArray("[1]") << true << QStringList();
    }
    void audienceLanguages()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, result);
        QFETCH(QStringList, langs);
        GroupStudentTranLangReply r;
        QCOMPARE(ServiceD::GroupStudentTranLangReplyUnmarshal(body, r), result);
        QCOMPARE(QStringList(r.data.toList()), langs);
    }

    // ------------------------------------------------------------ group messages

    void sendMsgBody()
    {
        QByteArray body;
        // A default request sends only nonce and sign: every empty field is left out, and no
        // timeStamp is added.
        ServiceD::GroupSendGroupMessageRequestMarshal(GroupSendGroupMessageRequest(), body);
        QCOMPARE(json(body).keys(), QStringList({"nonce", "sign"}));

        GroupSendGroupMessageRequest r;
        r.userId = "u";
        r.accessToken = "secret";
        r.groupId = "g";
        r.sessionId = "s";
        r.srcLang = "x";
        r.srcContent = "hi";
        r.type = sendGroupMessageTypeText(SendGroupMessageRecognized);
        r.offset = "5000000000";
        r.srcOffset = "7";
        r.duration = "10";
        r.timestamp = "1700000000000";
        r.transLanguages = {{"2", "hello"}, {"3", ""}};
        ServiceD::GroupSendGroupMessageRequestMarshal(r, body);
        // The raw text is checked so the large offset stays a plain integer literal, not written
        // as a float.
        QVERIFY(body.contains("\"offset\":5000000000"));
        const QJsonObject o = json(body);
        // The access token is set but never goes into the message body.
        QVERIFY(!o.contains("access_token"));
        QVERIFY(!o.contains("accurate_trans_mode"));
        QVERIFY(!o.contains("timeStamp"));
        // A source language that is not a number is sent as 0, not dropped.
        QCOMPARE(o.value("src_lang").toInt(-1), 0);
        QCOMPARE(o.value("type").toInt(), 2);
        QCOMPARE(o.value("timestamp").toDouble(), 1700000000000.0);
        const QJsonArray tar = o.value("tar_lang").toArray();
        QCOMPARE(tar.size(), 2);
        // An empty translation is kept as an empty tar_content, and its language is sent as a
        // number.
        QCOMPARE(tar.at(1).toObject().value("tar_content").toString(), QString(""));
        QCOMPARE(tar.at(0).toObject().value("tar_lang").toInt(), 2);
        QByteArray again;
        ServiceD::GroupSendGroupMessageRequestMarshal(r, again);
        QJsonObject a = json(again), b = o;
        QVERIFY(a.value("nonce") != b.value("nonce"));
        a.remove("nonce"); a.remove("sign"); b.remove("nonce"); b.remove("sign");
        // Two marshals of one request differ only in nonce and sign.
        QCOMPARE(a, b);
    }

    void groupTextMessage_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("srcLang");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QVector<int>>("updateIds");
        QTest::addColumn<int>("pairs");
        // Ids and offsets given as numbers come back as text. The source language joins updateIds
        // when it has source text and is not already among the targets.
        QTest::newRow("numbers") << QByteArray(R"({"srcLang":5,"offset":5000000000,"srcContent":"x"})") << true
                                 << QString("5") << QString("5000000000") << QVector<int>{5} << 0;
        QTest::newRow("targets then source")
            << QByteArray(R"({"srcLang":"1","srcContent":"a","transLanguages":[{"tarLang":2,"tarContent":"b"},{"tarLang":"3"}]})")
            << true << QString("1") << QString() << QVector<int>{2, 3, 1} << 2;
        // Targets keep their order and duplicates, and the source is not added again.
        QTest::newRow("source already a target")
            << QByteArray(R"({"srcLang":"1","srcContent":"a","transLanguages":[{"tarLang":1},{"tarLang":2},{"tarLang":2}]})")
            << true << QString("1") << QString() << QVector<int>{1, 2, 2} << 3;
        // Without source text the source language is not added to updateIds.
        QTest::newRow("no source text") << QByteArray(R"({"srcLang":"1","transLanguages":[{"tarLang":2}]})") << true
                                        << QString("1") << QString() << QVector<int>{2} << 1;
        // Of the four entries only one yields a pair, and its language id is 0.
        QTest::newRow("empty and absent language")
            << QByteArray(R"({"transLanguages":[{"tarLang":"","tarContent":"x"},{"tarContent":"y"},{"tarLang":true},7]})")
            << true << QString() << QString() << QVector<int>{0} << 1;
        // A negative offset becomes "0".
        QTest::newRow("negative offset") << QByteArray(R"({"offset":-5})") << true << QString() << QString("0")
                                         << QVector<int>{} << 0;
        QTest::newRow("array") << QByteArray("[1,2]") << true << QString() << QString() << QVector<int>{} << 0;
        QTest::newRow("not json") << QByteArray("{\"srcLang\":") << false << QString() << QString() << QVector<int>{} << 0;
    }
    void groupTextMessage()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, result);
        QFETCH(QString, srcLang);
        QFETCH(QString, offset);
        QFETCH(QVector<int>, updateIds);
        QFETCH(int, pairs);
        GroupSendGroupMessageRequest r;
        QCOMPARE(ServiceD::GroupSendGroupMessageRequestUnmarshal(data, r), result);
        QCOMPARE(r.srcLang, srcLang);
        QCOMPARE(r.offset, offset);
        QCOMPARE(r.updateIds, updateIds);
        QCOMPARE(r.transLanguages.size(), pairs);
    }

    void postEditedPayload()
    {
        GroupPostEditedData d;
        // In the first mode the offset is read and no content list is built.
        QVERIFY(ServiceD::GroupGroupPostEditedDataUnmarshal(true, R"({"offset":10,"duration":20,"lang":2,"content":"x"})", d));
        QVERIFY(d.contents.isEmpty());
        QCOMPARE(d.offset, QString("10"));
        GroupPostEditedData u;
        // In the other mode a body without "lang" fails, but the fields read before that are still
        // filled.
        QVERIFY(!ServiceD::GroupGroupPostEditedDataUnmarshal(false, R"({"offset":10,"duration":20})", u));
        QCOMPARE(u.duration, QString("20"));
        GroupPostEditedData s;
        // Here a string offset is not read, and "lang" gives one content entry keyed by its text,
        // "3".
        QVERIFY(ServiceD::GroupGroupPostEditedDataUnmarshal(false, R"({"offset":"10","lang":3})", s));
        QVERIFY(s.offset.isEmpty());
        QCOMPARE(s.contents.size(), 1);
        QCOMPARE(s.contents.at(0).first, QString("3"));
        QVERIFY(!ServiceD::GroupGroupPostEditedDataUnmarshal(false, "nope", s));
    }

    void reportMessage_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value");
        // An object value is written back as compact JSON with sorted keys. A number keeps its
        // decimal form, a boolean gives an empty value, and a missing item fails after the value
        // is already read.
        QTest::newRow("object value") << QByteArray(R"({"item":"UPDATE_SRT","value":{"b":1,"a":"x"},"user_id":"u"})")
                                      << true << QString("UPDATE_SRT") << QString(R"({"a":"x","b":1})");
        QTest::newRow("number") << QByteArray(R"({"item":"SRT_SWITCH","value":1.5})") << true << QString("SRT_SWITCH")
                                << QString("1.5");
        QTest::newRow("integer") << QByteArray(R"({"item":"SRT_SWITCH","value":1})") << true << QString("SRT_SWITCH")
                                 << QString("1");
        QTest::newRow("bool") << QByteArray(R"({"item":"X","value":true})") << true << QString("X") << QString();
        QTest::newRow("no item") << QByteArray(R"({"value":"1"})") << false << QString() << QString("1");
        QTest::newRow("array") << QByteArray("[]") << true << QString() << QString();
        QTest::newRow("not json") << QByteArray("{") << false << QString() << QString();
    }
    void reportMessage()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, result);
        QFETCH(QString, item);
        QFETCH(QString, value);
        QString u, i, v;
        QCOMPARE(ServiceD::GroupGroupReportMessageUnmarshal(data, u, i, v), result);
        QCOMPARE(i, item);
        QCOMPARE(v, value);
    }

    void speakerPayload()
    {
        GroupUpdateSpeakerRequest r;
        // The JSON is read into the request: 3e7 becomes the integer text "30000000", and unknown
        // keys are ignored.
        QVERIFY(ServiceD::GroupUpdateSpeakerRequestMarshal2(
            R"({"offset":0,"duration":3e7,"text":"t","speakerId":"s","speakerName":"N","extra":1})", r));
        QCOMPARE(r.offset, QString("0"));
        QCOMPARE(r.duration, QString("30000000"));
        QCOMPARE(r.speakerName, QString("N"));
        // Text that is not JSON fails.
        QVERIFY(!ServiceD::GroupUpdateSpeakerRequestMarshal2("x", r));
    }

    void queueMessage()
    {
        RabbitmqSendRequest m;
        m.userId = "u 1";
        m.isEnding = "true";
        m.transLanguages = {{"2", "b&c"}};
        QByteArray body;
        ServiceD::RabbitmqSendRequestMarshal(m, body);
        QVERIFY(body.startsWith("msg="));
        // The JSON sits percent-encoded between "msg=" and the first raw '&'. Its own '&' is
        // encoded, so that '&' is the one before the signed suffix.
        const QByteArray enc = body.mid(4, body.indexOf('&') - 4);
        const QJsonObject o = json(QByteArray::fromPercentEncoding(enc));
        // Keys inside the message are camelCase, unlike the snake_case form pairs.
        QCOMPARE(o.value("userId").toString(), QString("u 1"));
        QCOMPARE(o.value("transLanguages").toArray().at(0).toObject().value("tarContent").toString(), QString("b&c"));
    }
};

// Runs every test slot under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestServiceD)
#include "tst_serviced.moc"
