/*
 * Translates between ServiceD's records and the meeting service's wire forms. Request marshals
 * write a record as "key=value" form text through FormWriter or as compact JSON, most ending with
 * a timeStamp, nonce and MD5 sign drawn afresh each call. Reply parsers start with readEnvelope,
 * which parses the body, logs a body that is not JSON masked through LogMask, reads code, ok, msg
 * and total, then either ends the parse with a result or hands back the object; group messages use
 * readMessage, which looks for no code. Field readers copy a value only when its JSON type fits,
 * and numbers pass through clamping converters.
 */
#include "serviced.h"

#include "logmask.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator64>
#include <QUrl>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

// Number conversions that stay defined for any value a reply may carry.
int roundToInt(double d)
{
    // NaN fails every comparison, so it is caught first and gives 0; each bound is tested before
    // lround and the cast, which are defined only for values that fit. Example: 1e12 gives
    // INT_MAX, and -3.5 gives -4 because lround rounds halves away from zero.
    if (std::isnan(d))
        return 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::lround(d));
}

qint64 truncToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // 9.2233720368547758e18 is 2^63, the first double past the qint64 range, so both ends clamp
    // before the cast.
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    // The cast truncates toward zero: -2.9 gives -2.
    return static_cast<qint64>(d);
}

quint64 truncToUInt64(double d)
{
    // NaN and every value not above zero give 0, e.g. -5 gives 0; 1.8446744073709552e19 is 2^64,
    // so anything from there clamps to the maximum.
    if (std::isnan(d) || d <= 0)
        return 0;
    if (d >= 1.8446744073709552e19)
        return std::numeric_limits<quint64>::max();
    return static_cast<quint64>(d);
}

QString shortestNumber(double d)
{
    // The fewest digits that read back as the same double: 3.0 becomes "3", 0.5 becomes "0.5".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString bodyText(const QByteArray &body)
{
    // Every body that reaches a log passes through here, so the values of secret-named keys are
    // masked in form and JSON text alike.
    return LogMask::mask(body);
}

// How a reply parser logs a body that is not JSON.
enum class ParseErrorLog { CriticalWithBody, DebugWithBody, DebugWithoutBody };

// A reply without "code" is refused (and one with another code than 200 logged).
constexpr bool kNeedsCode = true;

// A rule built from just a name is non-rejecting, logs a bad body as critical with the body, and
// uses the name in its error line.
struct EnvelopeRule
{
    const char *name = "";            // the parser's name in its log lines
    bool rejecting = false;           // kNeedsCode
    ParseErrorLog parseErrorLog = ParseErrorLog::CriticalWithBody;
    const char *errorName = nullptr;  // the name before " error:" where it differs from name
};

// "<name> error: "<why>" , data:  "<body masked>"": the fixed words bare, the parser's error text and the
// body as texts, in double quotes, as the debug stream writes them.
void logParseError(const char *name, ParseErrorLog log, const QJsonParseError &err, const QByteArray &body)
{
    // The QDebug object writes its line when it goes out of scope at the function's end, so the
    // pieces below join one line at the chosen level.
    QDebug line = log == ParseErrorLog::CriticalWithBody ? qCritical() : qDebug();
    // constData passes a char pointer, which the stream writes without quotes, while errorString's
    // QString is quoted.
    line << (QByteArray(name) + " error:").constData() << err.errorString();
    if (log != ParseErrorLog::DebugWithoutBody)
        line << ", data: " << bodyText(body);
}

// Reads the envelope of a reply into its record ("total" only where asked for). Empty when the parser goes
// on to read the rest of obj; else the parser's result: false for a body that is not JSON or is refused,
// true for JSON that is not an object.
std::optional<bool> readEnvelope(const QByteArray &body, const EnvelopeRule &rule, ReplyEnvelope &reply,
                                 int *total, QJsonObject &obj)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    // A body that is not JSON ends the parse with false before any field of the record is touched.
    if (err.error != QJsonParseError::NoError) {
        logParseError(rule.errorName ? rule.errorName : rule.name, rule.parseErrorLog, err, body);
        return false;
    }
    // An array or a bare value is accepted: the parser returns true with the record unchanged.
    if (!doc.isObject())
        return true;
    obj = doc.object();
    const QJsonValue c = obj.value("code");
    // Without "code" a rejecting rule ends the parse with false; any other rule goes on with code
    // and ok as the record held them.
    if (c.isUndefined()) {
        if (rule.rejecting) {
            qCritical() << (QByteArray(rule.name) + " failed, 'code' field not exist, data: ").constData()
                        << bodyText(body);
            return false;
        }
    } else if (c.isDouble()) {
        reply.code = roundToInt(c.toDouble());
        // Rounding comes first, so 199.5 and 200.4 both give 200 and ok.
        reply.ok = reply.code == 200;
        // A rejecting rule only logs a code other than 200 and still returns empty below, so the
        // parser reads on and returns true; callers decide by ok.
        if (rule.rejecting && !reply.ok)
            qCritical() << (QByteArray(rule.name) + " failed, 'code' field not 200, code: ").constData()
                        << reply.code << ", data: " << bodyText(body);
    }
    // Only records with a total pass its address; others pass null and "total" is ignored.
    if (total) {
        const QJsonValue t = obj.value("total");
        if (t.isDouble())
            *total = roundToInt(t.toDouble());
    }
    const QJsonValue m = obj.value("msg");
    if (m.isString())
        reply.msg = m.toString();
    // Empty means go on: obj now holds the reply's top-level object.
    return std::nullopt;
}

// A reply that carries nothing but the envelope.
bool envelopeOnly(const QByteArray &body, const EnvelopeRule &rule, ReplyEnvelope &reply, int *total)
{
    QJsonObject o;
    // For an envelope-only reply, a successful envelope read is the whole result.
    return readEnvelope(body, rule, reply, total, o).value_or(true);
}

// A group message: the object, or the parser's result (false for text that is not JSON, logged as log says;
// true for JSON that is not an object).
std::optional<bool> readMessage(const QByteArray &data, const char *name, ParseErrorLog log, QJsonObject &obj)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    // Unlike readEnvelope, no "code" is looked for: a group message is taken as soon as it is a
    // JSON object.
    if (err.error != QJsonParseError::NoError) {
        logParseError(name, log, err, data);
        return false;
    }
    if (!doc.isObject())
        return true;
    obj = doc.object();
    return std::nullopt;
}

// Calls read with every object of an array; anything else in it is skipped.
template <typename Read>
void forEachObject(const QJsonValue &array, Read read)
{
    // A missing key or any non-array value calls read zero times.
    if (!array.isArray())
        return;
    for (const QJsonValue &v : array.toArray())
        if (v.isObject())
            read(v.toObject());
}

void readString(const QJsonObject &o, const char *key, QString &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Any other type, null or a number included, leaves the field as it was.
    if (v.isString())
        field = v.toString();
}

void readInt(const QJsonObject &o, const char *key, int &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Numbers are rounded through roundToInt; a numeric string such as "5" is ignored.
    if (v.isDouble())
        field = roundToInt(v.toDouble());
}

// A number as an unsigned integer in decimal; anything else leaves the field as it is.
void readUInt64(const QJsonObject &o, const char *key, QString &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        field = QString::number(truncToUInt64(v.toDouble()));
}

// A string unchanged, a number as its shortest decimal text.
void readStringOrNumber(const QJsonObject &o, const char *key, QString &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
    else if (v.isDouble())
        field = shortestNumber(v.toDouble());
}

// A string unchanged, a number as an integer in decimal.
void readStringOrInt(const QJsonObject &o, const char *key, QString &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
    else if (v.isDouble())
        field = QString::number(truncToInt64(v.toDouble()));
}

void readStringOrUInt64(const QJsonObject &o, const char *key, QString &field)
{
    // As readStringOrInt, but a negative number gives "0".
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
    else if (v.isDouble())
        field = QString::number(truncToUInt64(v.toDouble()));
}

int decimalOrZero(const QString &text)
{
    bool ok = false;
    // Whole decimal text only: "12" gives 12, while "", "1.5" or "12a" give 0.
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// One parameter of a request: its key on the wire and the record's text.
struct Field
{
    const char *key;
    // A reference to the record's text: Fields are built in a braced list that lives only for the
    // call it is passed to.
    const QString &value;
};

// Writes "key=value" pairs joined by "&", each value percent-encoded; empty values are left out.
class FormWriter
{
public:
    void add(const char *key, const QString &value)
    {
        // Left out entirely, so the service sees no key rather than an empty value.
        if (value.isEmpty())
            return;
        addRaw(key, ServiceD::formEncode(value));
    }
    void add(std::initializer_list<Field> fields)
    {
        for (const Field &f : fields)
            add(f.key, f.value);
    }
    // Writes the bytes as given, empty included; the caller encodes them.
    void addRaw(const char *key, const QByteArray &encoded)
    {
        if (m_any)
            m_out += '&';
        m_out += key;
        m_out += '=';
        m_out += encoded;
        m_any = true;
    }
    QByteArray finish(bool suffix)
    {
        // A trailing "&" ends the pairs even when no suffix follows: fields a and b give
        // "a=1&b=2&", and with the suffix "a=1&b=2&timeStamp=…&nonce=…&sign=…"; with no fields
        // only the suffix is written.
        if (m_any)
            m_out += '&';
        if (suffix)
            m_out += ServiceD::signSuffix().toUtf8();
        return m_out;
    }

private:
    QByteArray m_out;
    bool m_any = false;
};

// The parameter bytes of a form made of plain fields.
QByteArray formOf(std::initializer_list<Field> fields, bool suffix = true)
{
    FormWriter w;
    w.add(fields);
    return w.finish(suffix);
}

// Inserts the non-empty fields as strings.
void putStrings(QJsonObject &o, std::initializer_list<Field> fields)
{
    // No member for an empty text, matching the form's rule.
    for (const Field &f : fields)
        if (!f.value.isEmpty())
            o.insert(QLatin1String(f.key), f.value);
}

quint64 drawNonce()
{
    const quint64 low = QRandomGenerator64::global()->generate();
    const quint64 high = QRandomGenerator64::global()->generate();
    // The low 32 bits of each draw make the two halves of the result; the shift drops the high
    // draw's upper half.
    return (high << 32) | (low & 0xffffffffULL);
}

} // namespace

// ---------------------------------------------------------------- signature and encoding

qint64 ServiceD::signTimeStamp()
{
    // The base is read as local time 08:00 on 1 January 1970, so in a zone eight hours ahead of
    // UTC the stamp equals Unix time in milliseconds, and in UTC it is 28,800,000 ms less.
    const QDateTime base = QDateTime::fromString("1970-01-01 08:00:00", "yyyy-MM-dd hh:mm:ss");
    return base.msecsTo(QDateTime::currentDateTime());
}

QString ServiceD::signDigest(qint64 timeStamp, quint64 nonce)
{
    // The nonce's decimal digits come first, then the stamp's: nonce 42 and stamp 1000 hash
    // "421000"; the digest is 32 lower-case hex characters.
    const QByteArray text = QByteArray::number(nonce) + QByteArray::number(timeStamp);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QString ServiceD::signSuffixFor(qint64 timeStamp, quint64 nonce)
{
    // The query text the forms end with; the same three values feed the JSON bodies.
    return "timeStamp=" + QString::number(timeStamp) + "&nonce=" + QString::number(nonce) +
           "&sign=" + signDigest(timeStamp, nonce);
}

QString ServiceD::signSuffix()
{
    // A fresh stamp and nonce on each call, so two marshals of one record differ in their suffix.
    return signSuffixFor(signTimeStamp(), drawNonce());
}

// Everything but letters, digits, "-", ".", "_", "~" and "," is percent-encoded as UTF-8: "a b,c"
// becomes "a%20b,c".
QByteArray ServiceD::formEncode(const QString &value)
{
    // "," stays readable: the id lists are comma-separated and the comma has no meaning in a form.
    return QUrl::toPercentEncoding(value, ",");
}

QString ServiceD::formDecode(const QByteArray &value)
{
    // "+" turns into a space before percent-decoding, so an encoded plus survives: "a+b%2Bc" reads
    // "a b+c".
    QByteArray v = value;
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}

// ---------------------------------------------------------------- request marshals

bool ServiceD::APPVersionRequestMarshal(const APPVersionRequest &req, QByteArray &out)
{
    // Keys are written in the order listed here.
    out = formOf({{"access_token", req.accessToken}, {"platform", req.platform}, {"version", req.version},
                  {"ignore_version", req.ignoreVersion}});
    return true;
}

bool ServiceD::AccountLoginRequestMarshal(const AccountLoginRequest &req, QByteArray &out)
{
    out = formOf({{"username", req.username}, {"password", req.password}, {"type", req.type},
                  {"local_mac", req.localMac}, {"local_ip", req.localIp}});
    return true;
}

bool ServiceD::CommonRequestMarshal(const CommonRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}});
    return true;
}

bool ServiceD::AccountGetUserInfoRequestMarshal(const AccountGetUserInfoRequest &req, QByteArray &out)
{
    // suffix false: this form carries no timeStamp, nonce or sign, only its non-empty fields each
    // followed by "&".
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}}, false);
    return true;
}

bool ServiceD::GroupActiveGroupSelectRequestMarshal(const GroupActiveGroupSelectRequest &req, QByteArray &out)
{
    out = formOf({{"user_id", req.userId}, {"access_token", req.accessToken}});
    return true;
}

bool ServiceD::GroupAddGroupRequestMarshal(const GroupAddGroupRequest &req, QByteArray &out)
{
    out = formOf({{"user_id", req.userId}, {"access_token", req.accessToken}, {"group_id", req.groupId}});
    return true;
}

bool ServiceD::GroupEndGroupRequestMarshal(const GroupEndGroupRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"email", req.email}, {"confirm_word", req.confirmWord},
                  {"file_type", req.fileType}, {"group_id", req.groupId}, {"tar_lang", req.tarLang},
                  {"user_id", req.userId}, {"confirm_audio", req.confirmAudio}, {"export_speaker", req.exportSpeaker}});
    return true;
}

bool ServiceD::GroupTeacherMonitoringHeartbeatRequestMarshal(const GroupTeacherMonitoringHeartbeatRequest &req,
                                                             QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.addRaw("group_id", formEncode(req.groupId)); // sent even when empty
    w.add({{"user_id", req.userId}, {"app_version", req.appVersion}, {"local_mac", req.localMac},
           {"local_ip", req.localIp}});
    // "teacher" needs no encoding, so it goes raw after the other fields.
    w.addRaw("type", "teacher");
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupLeaveGroupRequestMarshal(const GroupLeaveGroupRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"group_id", req.groupId}});
    return true;
}

bool ServiceD::GroupLibraryOptionsSelectRequestMarshal(const GroupLibraryOptionsSelectRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId}});
    return true;
}

bool ServiceD::GroupLibraryOptionsUpdateRequestMarshal(const GroupLibraryOptionsUpdateRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId}});
    for (const QString &id : req.libraryIds)
        w.addRaw("library_ids[]", formEncode(id)); // empty ids included, as the service expects
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupNotifyMeetingSwitchRequestMarshal(const GroupNotifyMeetingSwitchRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId},
                  {"meeting_switch", req.meetingSwitch}});
    return true;
}

bool ServiceD::GroupSetOptimizerSwitchRequestMarshal(const GroupSetOptimizerSwitchRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId},
                  {"optimizer_switch", req.optimizerSwitch}});
    return true;
}

bool ServiceD::GroupSetStudentTranLangRequestMarshal(const GroupSetStudentTranLangRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"group_id", req.groupId}, {"group_member_id", req.groupMemberId},
                  {"tar_lang", req.tarLang}});
    return true;
}

bool ServiceD::GroupStatusReportRequestMarshal(const GroupStatusReportRequest &req, QByteArray &out)
{
    QStringList ids;
    // {1, 3} gives "1,3", its comma kept by formEncode; an empty vector joins to "" and
    // detect_lang is left out.
    for (int id : req.detectLang)
        ids << QString::number(id);
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId},
                  {"srt_switch", req.srtSwitch}, {"meeting_switch", req.meetingSwitch},
                  {"optimizer_switch", req.optimizerSwitch}, {"detect_lang", ids.join(',')}});
    return true;
}

bool ServiceD::GroupStudentTranLangRequestMarshal(const GroupStudentTranLangRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"group_id", req.groupId}});
    return true;
}

bool ServiceD::GroupUpdateMeetingInfoRequestMarshal(const GroupUpdateMeetingInfoRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId},
           {"detect_lang", req.detectLang}, {"audio_type", req.audioType}});
    // "none" writes "audio_channel=" with nothing after it, while an empty text leaves the key
    // out.
    if (req.audioChannel == "none")
        w.addRaw("audio_channel", QByteArray());
    else
        w.add("audio_channel", req.audioChannel);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupUpdateMeetingSpeakerSwitchRequestMarshal(const GroupUpdateMeetingSpeakerSwitchRequest &req,
                                                             QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId},
                  {"speaker_switch", req.speakerSwitch}});
    return true;
}

bool ServiceD::GroupUpdateSpeakerRequestMarshal(const GroupUpdateSpeakerRequest &req, QByteArray &out)
{
    // Offsets, durations and speaker fields go out as the record holds them; empty ones are left
    // out.
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId},
                  {"offset", req.offset}, {"duration", req.duration}, {"speaker_id", req.speakerId},
                  {"speaker_name", req.speakerName}});
    return true;
}

bool ServiceD::GroupCompareSpeakerVoiceprintRequestMarshal(const GroupCompareSpeakerVoiceprintRequest &req,
                                                           QByteArray &out)
{
    // A JSON body rather than a form, every member a string.
    QJsonObject o;
    putStrings(o, {{"access_token", req.accessToken}, {"user_id", req.userId}, {"group_id", req.groupId},
                   {"offset", req.offset}, {"src_offset", req.srcOffset}, {"src_duration", req.srcDuration},
                   {"duration", req.duration}, {"text", req.text}, {"src_language", req.srcLanguage}});
    // The audio travels as base64 text in "voice".
    if (!req.voice.isEmpty())
        o.insert("voice", QString::fromLatin1(req.voice.toBase64()));
    // The suffix is split back into its pairs so that timeStamp, nonce and sign become string
    // members; a piece without "=", or starting with one, is skipped.
    const QStringList pieces = signSuffix().split('&');
    for (const QString &piece : pieces) {
        const int eq = piece.indexOf('=');
        if (eq > 0)
            o.insert(piece.left(eq), piece.mid(eq + 1));
    }
    out = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return true;
}

bool ServiceD::LanguageGetLangListRequestMarshal(const LanguageGetLangListRequest &req, QByteArray &out)
{
    out = formOf({{"access_token", req.accessToken}, {"user_id", req.userId}, {"lang", req.lang}});
    return true;
}

bool ServiceD::PhraseSelectRequestMarshal(const PhraseSelectRequest &req, QByteArray &out)
{
    out = formOf({{"user_id", req.userId}, {"src_lang", req.srcLang}, {"access_token", req.accessToken}});
    return true;
}

bool ServiceD::LogGetConfigRequestMarshal(const LogGetConfigRequest &, QByteArray &out)
{
    // The request has no fields; its body is the suffix alone.
    out = signSuffix().toUtf8();
    return true;
}

// ---------------------------------------------------------------- account replies

bool ServiceD::CommonReplyUnmarshal(const QByteArray &body, CommonReply &out)
{
    QJsonObject o;
    // errorName makes a bad body log as "CommonReply error:".
    const EnvelopeRule rule{"CommonReplyUnmarshal", false, ParseErrorLog::CriticalWithBody, "CommonReply"};
    if (const auto done = readEnvelope(body, rule, out, &out.total, o))
        return *done;
    // This reply's message is kept percent-encoded.
    if (o.value("msg").isString())
        out.msg = QString::fromLatin1(QUrl::toPercentEncoding(out.msg));
    return true;
}

bool ServiceD::AccountLogoutReplyUnmarshal(const QByteArray &body, CommonReply &out)
{
    // Non-rejecting, with msg kept as sent.
    return envelopeOnly(body, {"AccountLogoutReplyUnmarshal"}, out, &out.total);
}

bool ServiceD::APPVersionReplyUnmarshal(const QByteArray &body, APPVersionReply &out)
{
    // Cleared so that anything missing from this reply reads as false, 0 or empty rather than left
    // from an earlier one.
    out = APPVersionReply();
    QJsonObject o;
    // DebugWithoutBody: a bad body is logged at debug level without its text.
    const EnvelopeRule rule{"APPVersionReplyUnmarshal", false, ParseErrorLog::DebugWithoutBody};
    if (const auto done = readEnvelope(body, rule, out, nullptr, o))
        return *done;
    const QJsonValue d = o.value("data");
    // A missing or non-object data still returns true, with only the envelope read.
    if (!d.isObject())
        return true;
    const QJsonObject data = d.toObject();
    // The version fields may be nested under upgradeVersion or sit directly in data.
    const QJsonObject up = data.value("upgradeVersion").isObject() ? data.value("upgradeVersion").toObject() : data;
    // Only a JSON true counts; "true" as a string gives false.
    out.isForce = up.value("isForce").isBool() && up.value("isForce").toBool();
    out.isLatest = up.value("isLatest").isBool() && up.value("isLatest").toBool();
    // The record was cleared above, so a text that is missing or not a string stays empty.
    readString(up, "version", out.version);
    readString(up, "packageUrl", out.packageUrl);
    readString(up, "changeLog", out.changeLog);
    readString(up, "changeLogEn", out.changeLogEn);
    const QJsonValue size = up.value("packageSize");
    // "1024" gives 1024 and "10MB" 0; 1024.0 gives 1024, 10.5 gives 0, and a missing key 0.
    if (size.isString())
        out.packageSize = decimalOrZero(size.toString());
    else if (size.isDouble() && std::floor(size.toDouble()) == size.toDouble())
        out.packageSize = roundToInt(size.toDouble());
    else
        out.packageSize = 0;
    readString(up, "pubdate", out.pubdate);
    // The notice lives in data, beside upgradeVersion rather than inside it.
    const QJsonValue nv = data.value("noticeVersion");
    if (nv.isObject()) {
        const QJsonObject n = nv.toObject();
        readString(n, "version", out.noticeVersion);
        readString(n, "noticeTime", out.noticeTime);
        readString(n, "noticeTextZh", out.noticeTextZh);
        readString(n, "noticeTextEn", out.noticeTextEn);
        // Without a noticeVersion object, isNotice keeps the false of the reset above.
        out.isNotice = !out.noticeVersion.isEmpty();
    }
    return true;
}

bool ServiceD::AccountGetUserChannelInfoReplyUnmarshal(const QByteArray &body, AccountGetUserChannelInfoReply &out)
{
    QJsonObject o;
    // kNeedsCode: a reply without "code" fails, one with another code is logged and still read.
    const EnvelopeRule rule{"AccountGetUserChannelInfoReplyUnmarshal", kNeedsCode};
    if (const auto done = readEnvelope(body, rule, out, &out.total, o))
        return *done;
    const QJsonObject data = o.value("data").toObject();
    readStringOrNumber(data, "isDefault", out.isDefault);
    // A number becomes its shortest text, so 1 gives "1".
    readStringOrNumber(data, "showZembrinLogo", out.showZembrinLogo);
    return true;
}

bool ServiceD::AccountLoginReplyUnmarshal(const QByteArray &body, AccountLoginReply &out)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"AccountLoginReplyUnmarshal", kNeedsCode}, out, &out.total, o))
        return *done;
    const QJsonObject data = o.value("data").toObject(); // empty when absent: the defaults below still apply
    readString(data, "id", out.id);
    readString(data, "access_token", out.accessToken);
    readString(data, "name", out.name);
    readString(data, "password", out.password);
    readString(data, "role", out.role);
    readString(data, "roleType", out.roleType);
    readString(data, "schoolId", out.schoolId);
    readInt(data, "state", out.state);
    readString(data, "username", out.username);
    const QJsonValue rd = data.value("remainingDuration");
    // Absent gives 599; a number is rounded; a decimal string is read and any other string gives
    // 0; null or a boolean leaves the field.
    if (rd.isUndefined())
        out.remainingDuration = 599;
    else if (rd.isDouble())
        out.remainingDuration = roundToInt(rd.toDouble());
    else if (rd.isString())
        out.remainingDuration = decimalOrZero(rd.toString());
    readString(data, "validTime", out.validTime);
    readString(data, "currentServerTime", out.currentServerTime);
    const QJsonValue ts = data.value("translationSwitch");
    // Only the string form is read: "1" gives 1, a numeric 1 leaves the field as it was, and an
    // absent key gives 0.
    if (ts.isUndefined())
        out.translationSwitch = 0;
    else if (ts.isString())
        out.translationSwitch = decimalOrZero(ts.toString());
    readString(data, "backendUrl", out.backendUrl);
    const QJsonValue ss = data.value("speakerSwitch");
    // Unlike translationSwitch, a number is read and an absent key leaves the field.
    if (ss.isDouble())
        out.speakerSwitch = roundToInt(ss.toDouble());
    else if (ss.isString())
        out.speakerSwitch = decimalOrZero(ss.toString());
    return true;
}

bool ServiceD::AccountGetUserInfoReplyUnmarshal(const QByteArray &body, AccountLoginReply &out)
{
    // Same parser, so its log lines carry the name "AccountLoginReplyUnmarshal".
    return AccountLoginReplyUnmarshal(body, out);
}

bool ServiceD::CommonGetCodeMsgReplyUnmarshal(const QByteArray &body, CommonGetCodeMsgReply &out)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"CommonGetCodeMsgReplyUnmarshal"}, out, &out.total, o))
        return *done;
    forEachObject(o.value("data"), [&out](const QJsonObject &item) {
        CodeMsgItem c;
        readString(item, "code", c.code);
        readString(item, "lan", c.lan);
        readString(item, "msg", c.msg);
        // An item without a code is dropped.
        if (!c.code.isEmpty())
            out.data.push_back(c);
    });
    return true;
}

bool ServiceD::GroupUserSigSelectReplyUnmarshal(const QByteArray &body, GroupUserSigSelectReply &out)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"GroupUserSigSelectReplyUnmarshal"}, out, nullptr, o))
        return *done;
    // A data that is not an object reads as empty, so sign stays as it was.
    readString(o.value("data").toObject(), "sign", out.sign);
    return true;
}

bool ServiceD::LogGetConfigReplyUnmarshal(const QByteArray &body, LogGetConfigReply &out)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"LogGetConfigReplyUnmarshal", kNeedsCode}, out, &out.total, o))
        return *done;
    const QJsonValue d = o.value("data");
    if (d.isObject()) {
        const QJsonObject data = d.toObject();
        // Set before reading, so a data object without a string networkMode yields "internet";
        // without a data object the field is untouched.
        out.networkMode = "internet";
        readString(data, "userId", out.userId);
        readString(data, "region", out.region);
        readString(data, "networkMode", out.networkMode);
        readString(data, "identify", out.identify);
    }
    return true;
}

bool ServiceD::UserIMInfoReplyUnmarshal(const QByteArray &body, UserIMInfoReply &out)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"UserIMInfoReplyUnmarshal", kNeedsCode}, out, &out.total, o))
        return *done;
    const QJsonValue id = o.value("data").toObject().value("appId");
    // Clamped to ±9e18, inside the qint64 range, before llround: 1400012345.0 gives "1400012345";
    // a string appId is ignored.
    if (id.isDouble())
        out.appId = QString::number(std::llround(qBound(-9.0e18, id.toDouble(), 9.0e18)));
    return true;
}

bool ServiceD::UserSpeechTokenReplyUnmarshal(const QByteArray &body, UserSpeechTokenReply &out)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"UserSpeechTokenReplyUnmarshal", kNeedsCode}, out, &out.total, o))
        return *done;
    const QJsonObject data = o.value("data").toObject();
    readString(data, "token", out.token);
    readString(data, "region", out.region);
    return true;
}

// ---------------------------------------------------------------- language list and phrases

bool ServiceD::LanguageGetLangListReplyUnmarshal(const QByteArray &body, LanguageGetLangListReply &out)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"LanguageGetLangListReplyUnmarshal"}, out, &out.total, o))
        return *done;
    const QJsonValue d = o.value("data");
    if (!d.isObject())
        return true;
    const QJsonObject data = d.toObject();
    // Reads one array of data into list; withCodes adds the two language codes.
    auto readList = [&data](const char *key, QVector<LanguageItemData> &list, bool withCodes) {
        forEachObject(data.value(QLatin1String(key)), [&list, withCodes](const QJsonObject &item) {
            LanguageItemData lang;
            readInt(item, "languageId", lang.languageId);
            readString(item, "imageUrl", lang.imageUrl);
            readString(item, "langHome", lang.langHome);
            readString(item, "langNameEn", lang.langNameEn);
            readString(item, "langNameZh", lang.langNameZh);
            if (withCodes) {
                readString(item, "speechLanguageCode", lang.speechLanguageCode);
                readString(item, "textLanguageCode", lang.textLanguageCode);
            }
            // Items with an empty langNameZh are dropped.
            if (!lang.langNameZh.isEmpty())
                list.push_back(lang);
        });
    };
    // Only the languageCode list carries the speech and text codes.
    readList("languageCode", out.languageCode, true);
    readList("srcLanguage", out.srcLanguage, false);
    readList("tarLanguage", out.tarLanguage, false);
    return true;
}

bool ServiceD::PhraseSelectReplyUnmarshal(const QByteArray &body, PhraseSelectReply &out)
{
    QJsonObject o;
    // DebugWithBody: a bad body logs at debug level, with its masked text.
    const EnvelopeRule rule{"PhraseSelectReplyUnmarshal", false, ParseErrorLog::DebugWithBody};
    if (const auto done = readEnvelope(body, rule, out, &out.total, o))
        return *done;
    forEachObject(o.value("data").toObject().value("list"), [&out](const QJsonObject &item) {
        PhraseItem p;
        readString(item, "createTime", p.createTime);
        readString(item, "phrase", p.phrase);
        readString(item, "srcLang", p.srcLang);
        readString(item, "username", p.username);
        // Entries with an empty phrase are dropped.
        if (!p.phrase.isEmpty())
            out.list.push_back(p);
    });
    return true;
}

// ---------------------------------------------------------------- class replies

bool ServiceD::GroupLeaveGroupReplyUnmarshal(const QByteArray &body, GroupLeaveGroupReply &reply)
{
    return envelopeOnly(body, {"GroupLeaveGroupReplyUnmarshal"}, reply, &reply.total);
}
bool ServiceD::GroupLibraryOptionsUpdateReplyUnmarshal(const QByteArray &body, GroupLibraryOptionsUpdateReply &reply)
{
    // A bad body logs as "GroupLibraryOptionsUpdateReply error:".
    const EnvelopeRule rule{"GroupLibraryOptionsUpdateReplyUnmarshal", false, ParseErrorLog::CriticalWithBody,
                            "GroupLibraryOptionsUpdateReply"};
    return envelopeOnly(body, rule, reply, &reply.total);
}
bool ServiceD::GroupNotifyMeetingSwitchReplyUnmarshal(const QByteArray &body, GroupNotifyMeetingSwitchReply &reply)
{
    return envelopeOnly(body, {"GroupNotifyMeetingSwitchReplyUnmarshal"}, reply, &reply.total);
}
bool ServiceD::GroupSetOptimizerSwitchReplyUnmarshal(const QByteArray &body, GroupSetOptimizerSwitchReply &reply)
{
    return envelopeOnly(body, {"GroupSetOptimizerSwitchReplyUnmarshal"}, reply, &reply.total);
}
bool ServiceD::GroupSetStudentTranLangReplyUnmarshal(const QByteArray &body, GroupSetStudentTranLangReply &reply)
{
    return envelopeOnly(body, {"GroupSetStudentTranLangReplyUnmarshal"}, reply, &reply.total);
}
bool ServiceD::GroupStatusReportReplyUnmarshal(const QByteArray &body, GroupStatusReportReply &reply)
{
    return envelopeOnly(body, {"GroupStatusReportReplyUnmarshal"}, reply, &reply.total);
}
bool ServiceD::GroupUpdateMeetingInfoReplyUnmarshal(const QByteArray &body, GroupUpdateMeetingInfoReply &reply)
{
    // Null total: this record has none, so "total" is not read.
    return envelopeOnly(body, {"GroupUpdateMeetingInfoReplyUnmarshal"}, reply, nullptr);
}
bool ServiceD::GroupUpdateMeetingSpeakerSwitchReplyUnmarshal(const QByteArray &body,
                                                             GroupUpdateMeetingSpeakerSwitchReply &reply)
{
    return envelopeOnly(body, {"GroupUpdateMeetingSpeakerSwitchReplyUnmarshal"}, reply, nullptr);
}
bool ServiceD::GroupUpdateSpeakerReplyUnmarshal(const QByteArray &body, GroupUpdateSpeakerReply &reply)
{
    return envelopeOnly(body, {"GroupUpdateSpeakerReplyUnmarshal"}, reply, nullptr);
}

bool ServiceD::GroupActiveGroupSelectReplyUnmarshal(const QByteArray &body, GroupActiveGroupSelectReply &reply)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"GroupActiveGroupSelectReplyUnmarshal"}, reply, &reply.total, o))
        return *done;
    const QJsonValue d = o.value("data");
    if (!d.isObject())
        return true;
    const QJsonObject data = d.toObject();
    readString(data, "createTime", reply.createTime);
    readString(data, "startTime", reply.startTime);
    // The group's id comes from "id" and its language from "slang".
    readString(data, "id", reply.groupId);
    readString(data, "slang", reply.srcLang);
    readString(data, "secondSrcLang", reply.secondSrcLang);
    readString(data, "username", reply.username);
    readString(data, "status", reply.status);
    readString(data, "industryId", reply.industryId);
    readString(data, "industryName", reply.industryName);
    readInt(data, "optimizerSwitch", reply.optimizerSwitch);
    readString(data, "detectLang", reply.detectLang);
    readString(data, "audioType", reply.audioType);
    readString(data, "audioChannel", reply.audioChannel);
    const QJsonValue lo = data.value("lastOffset");
    // 12.9 gives 12 and "12" gives 12; a string that is not whole decimal, such as "12.5", gives
    // 0; any other type leaves the field.
    if (lo.isDouble()) {
        reply.lastOffset = truncToInt64(lo.toDouble());
    } else if (lo.isString()) {
        bool ok = false;
        const qint64 v = lo.toString().toLongLong(&ok, 10);
        reply.lastOffset = ok ? v : 0;
    }
    return true;
}

bool ServiceD::GroupAddGroupReplyUnmarshal(const QByteArray &body, GroupAddGroupReply &reply)
{
    QJsonObject o;
    const EnvelopeRule rule{"GroupAddGroupReplyUnmarshal", false, ParseErrorLog::DebugWithoutBody};
    if (const auto done = readEnvelope(body, rule, reply, nullptr, o))
        return *done;
    // The fields under "data", or at the top where the service puts them there (which then win).
    for (const QJsonObject &from : {o.value("data").toObject(), o}) {
        readString(from, "groupId", reply.groupId);
        readString(from, "slang", reply.srcLang);
        // A key missing at the top keeps the value read from data; a top-level string overwrites
        // it.
        readString(from, "id", reply.groupMemberId);
    }
    return true;
}

bool ServiceD::GroupCompareSpeakerVoiceprintReplyUnmarshal(const QByteArray &body,
                                                           GroupCompareSpeakerVoiceprintReply &reply)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"GroupCompareSpeakerVoiceprintReplyUnmarshal"}, reply, nullptr, o))
        return *done;
    forEachObject(o.value("data").toObject().value("list"), [&reply](const QJsonObject &item) {
        SpeakerVoiceprintMatch m;
        readString(item, "speakerId", m.speakerId);
        readString(item, "speakerName", m.speakerName);
        readString(item, "speakerVoiceprintId", m.speakerVoiceprintId);
        // Only a numeric similarity is read, narrowed to float.
        if (item.value("speakerSimilarity").isDouble())
            m.speakerSimilarity = static_cast<float>(item.value("speakerSimilarity").toDouble());
        // A match without speakerId is dropped.
        if (!m.speakerId.isEmpty())
            reply.list.push_back(m);
    });
    return true;
}

QVector<LibraryInfo> ServiceD::parseLibraryItems(const QJsonValue &value)
{
    // Every object becomes an entry, even one without libraryId; codes given as numbers become
    // their shortest text.
    QVector<LibraryInfo> out;
    forEachObject(value, [&out](const QJsonObject &item) {
        LibraryInfo lib;
        readString(item, "libraryId", lib.libraryId);
        readStringOrNumber(item, "libraryType", lib.libraryType);
        readStringOrNumber(item, "srcLang", lib.srcLang);
        readStringOrNumber(item, "tarLang", lib.tarLang);
        readString(item, "libraryName", lib.libraryName);
        readString(item, "userId", lib.userId);
        readInt(item, "wordCount", lib.wordCount);
        if (item.value("bSelected").isBool())
            lib.bSelected = item.value("bSelected").toBool();
        // bSelected here is the item's own flag; the selection pass of the select reply may set it
        // afterwards.
        out.push_back(lib);
    });
    return out;
}

bool ServiceD::GroupLibraryOptionsSelectReplyUnmarshal(const QByteArray &body, GroupLibraryOptionsSelectReply &reply)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"GroupLibraryOptionsSelectReplyUnmarshal"}, reply, nullptr, o))
        return *done;
    const QJsonValue d = o.value("data");
    if (!d.isObject())
        return true;
    const QJsonObject data = d.toObject();
    struct Slot
    {
        const char *key;
        QVector<LibraryInfo> *list;
    };
    const Slot lists[] = {{"hotWordLibraries", &reply.hotWordLibraries},
                          {"sensitiveLibraries", &reply.sensitiveLibraries},
                          {"termLibraries", &reply.termLibraries},
                          {"optimizeLibraries", &reply.optimizeLibraries}};
    const QJsonValue avail = data.value("availableLibraryConfig");
    // Only lists named in availableLibraryConfig are replaced; the others keep what the record
    // held.
    if (avail.isObject()) {
        const QJsonObject a = avail.toObject();
        for (const Slot &s : lists)
            if (a.contains(QLatin1String(s.key)))
                *s.list = parseLibraryItems(a.value(QLatin1String(s.key)));
    }
    const QJsonValue sel = data.value("selectedLibraryConfig");
    if (sel.isObject()) {
        const QJsonObject selected = sel.toObject();
        // Each library chosen in selectedLibraryConfig marks the available entry with the same
        // libraryId; a chosen id absent from the available list changes nothing.
        for (const Slot &s : lists) {
            if (!selected.contains(QLatin1String(s.key)))
                continue;
            for (const LibraryInfo &chosen : parseLibraryItems(selected.value(QLatin1String(s.key)))) {
                for (LibraryInfo &lib : *s.list) {
                    if (lib.libraryId == chosen.libraryId) {
                        // The break stops at the first entry with that id, so a duplicate later in
                        // the list stays unmarked.
                        lib.bSelected = true;
                        break;
                    }
                }
            }
        }
    }
    return true;
}

bool ServiceD::GroupStudentTranLangReplyUnmarshal(const QByteArray &body, GroupStudentTranLangReply &reply)
{
    QJsonObject o;
    if (const auto done = readEnvelope(body, {"GroupStudentTranLangReplyUnmarshal"}, reply, &reply.total, o))
        return *done;
    // The target languages must sit in an array at data.data; the first check that fails names the
    // missing or mistyped level in the log, and the parse returns false.
    const char *failure = nullptr;
    const QJsonValue d = o.value("data");
    if (d.isUndefined())
        failure = "GroupStudentTranLangReplyUnmarshal failed, 'data' field not exist, data: ";
    else if (!d.isObject())
        failure = "GroupStudentTranLangReplyUnmarshal failed, 'data' field not object, data: ";
    else if (d.toObject().value("data").isUndefined())
        failure = "GroupStudentTranLangReplyUnmarshal failed, 'data' in 'data' field not exist, data: ";
    else if (!d.toObject().value("data").isArray())
        failure = "GroupStudentTranLangReplyUnmarshal failed, 'data' in 'data' field not array, data: ";
    if (failure) {
        qCritical() << failure << bodyText(body);
        return false;
    }
    // Strings kept, numbers as shortest text (1 gives "1"), other items skipped.
    for (const QJsonValue &v : d.toObject().value("data").toArray()) {
        if (v.isString())
            reply.data.push_back(v.toString());
        else if (v.isDouble())
            reply.data.push_back(shortestNumber(v.toDouble()));
    }
    return true;
}

// ---------------------------------------------------------------- group messages

bool ServiceD::GroupSendGroupMessageRequestMarshal(const GroupSendGroupMessageRequest &request, QByteArray &body)
{
    QJsonObject o;
    // Decimal text becomes a JSON integer: "12" gives 12, "abc" gives 0, and an empty text no
    // member.
    auto putInt = [&o](const char *key, const QString &v) {
        if (v.isEmpty())
            return;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok, 10);
        o.insert(QLatin1String(key), ok ? n : 0);
    };
    // "1.5" gives 1.5; unreadable or non-finite text gives 0.0, since JSON has no NaN or infinity.
    auto putNumber = [&o](const char *key, const QString &v) {
        if (v.isEmpty())
            return;
        bool ok = false;
        const double d = v.toDouble(&ok);
        o.insert(QLatin1String(key), ok && std::isfinite(d) ? d : 0.0);
    };
    // The outgoing message uses snake_case keys, while GroupSendGroupMessageRequestUnmarshal reads
    // mostly camelCase ones.
    putStrings(o, {{"user_id", request.userId}, {"group_id", request.groupId}, {"session_id", request.sessionId},
                   {"accurate_trans_mode", request.accurateTransMode}, {"src_content", request.srcContent},
                   {"speaker_id", request.speakerId}, {"speaker_name", request.speakerName}});
    putInt("src_lang", request.srcLang);
    putInt("type", request.type);
    putNumber("offset", request.offset);
    putNumber("src_offset", request.srcOffset);
    putNumber("duration", request.duration);
    putNumber("timestamp", request.timestamp);
    QJsonArray tar;
    // Each pair's language id becomes an integer ("abc" gives 0) and its text a string; with no
    // pairs there is no tar_lang member.
    for (const auto &pair : request.transLanguages) {
        QJsonObject t;
        bool ok = false;
        const qint64 id = pair.first.toLongLong(&ok, 10);
        t.insert("tar_lang", ok ? id : 0);
        t.insert("tar_content", pair.second);
        tar.append(t);
    }
    if (!tar.isEmpty())
        o.insert("tar_lang", tar);
    // The sign is made as for the forms; the nonce goes along as decimal text.
    const qint64 ts = signTimeStamp();
    const quint64 nonce = drawNonce();
    o.insert("nonce", QString::number(nonce));
    o.insert("sign", signDigest(ts, nonce));
    body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return true;
}

bool ServiceD::GroupSendGroupMessageRequestUnmarshal(const QByteArray &data, GroupSendGroupMessageRequest &request)
{
    QJsonObject o;
    const ParseErrorLog log = ParseErrorLog::CriticalWithBody;
    if (const auto done = readMessage(data, "GroupSendGroupMessageRequestUnmarshal", log, o))
        return *done;
    // The record is not cleared first, so updateIds and transLanguages grow onto what it held.
    readString(o, "userId", request.userId);
    readString(o, "access_token", request.accessToken);
    readString(o, "groupId", request.groupId);
    readString(o, "srcContent", request.srcContent);
    readString(o, "textId", request.textId);
    readStringOrInt(o, "srcLang", request.srcLang);
    readStringOrInt(o, "type", request.type);
    readStringOrUInt64(o, "offset", request.offset);
    readStringOrUInt64(o, "duration", request.duration);
    forEachObject(o.value("transLanguages"), [&request](const QJsonObject &item) {
        QString lang;
        readStringOrInt(item, "tarLang", lang);
        // A tarLang present but empty, null or of another type drops the item; a missing tarLang
        // keeps it with language "" and update id 0.
        if (item.contains("tarLang") && lang.isEmpty())
            return;
        QString text;
        readString(item, "tarContent", text);
        request.updateIds.push_back(decimalOrZero(lang));
        request.transLanguages.push_back(qMakePair(lang, text));
    });
    // The source language joins the update ids once: srcLang "1" with translations 2 and 3 gives
    // [2, 3, 1].
    if (!request.srcLang.isEmpty() && !request.srcContent.isEmpty()) {
        const int src = decimalOrZero(request.srcLang);
        if (!request.updateIds.contains(src))
            request.updateIds.push_back(src);
    }
    return true;
}

bool ServiceD::GroupGroupPostEditedDataUnmarshal(bool deleteMode, const QByteArray &data, GroupPostEditedData &out)
{
    QJsonObject o;
    if (const auto done = readMessage(data, "GroupGroupPostEditedDataUnmarshal", ParseErrorLog::DebugWithoutBody, o))
        return *done;
    // Offsets and durations as unsigned decimal text; "lang" is read only as a number.
    readUInt64(o, "offset", out.offset);
    readUInt64(o, "duration", out.duration);
    QString lang;
    QString content;
    if (o.value("lang").isDouble())
        lang = QString::number(truncToInt64(o.value("lang").toDouble()));
    readString(o, "content", content);
    // Delete mode succeeds whatever lang holds, clearing contents; offset and duration have
    // already been updated.
    if (deleteMode) {
        out.contents.clear();
        return true;
    }
    // An edit without a numeric lang fails after offset and duration were written.
    if (lang.isEmpty()) {
        qCritical() << "GroupGroupPostEditedDataUnmarshal error: langid is empty";
        return false;
    }
    // Appends, so contents already in the record stay ahead of this one.
    out.contents.push_back(qMakePair(lang, content));
    return true;
}

bool ServiceD::GroupGroupReportMessageUnmarshal(const QByteArray &data, QString &userId, QString &item,
                                                QString &value)
{
    QJsonObject o;
    if (const auto done = readMessage(data, "GroupGroupReportMessageUnmarshal", ParseErrorLog::CriticalWithBody, o))
        return *done;
    readString(o, "item", item);
    const QJsonValue v = o.value("value");
    // An object is kept as compact JSON; an array, boolean or null leaves value as it was.
    if (v.isString())
        value = v.toString();
    else if (v.isDouble())
        value = shortestNumber(v.toDouble());
    else if (v.isObject())
        value = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    readString(o, "user_id", userId);
    // Checked last, so userId and value are written even when the message fails.
    if (item.isEmpty()) {
        qWarning() << "GroupGroupReportMessageUnmarshal error: key is empty, data: " << bodyText(data);
        return false;
    }
    return true;
}

bool ServiceD::GroupUpdateSpeakerRequestMarshal2(const QByteArray &data, GroupUpdateSpeakerRequest &out)
{
    QJsonObject o;
    if (const auto done = readMessage(data, "GroupUpdateSpeakerRequestMarshal2", ParseErrorLog::DebugWithoutBody, o))
        return *done;
    // Reads a group message into the record, offsets and durations as unsigned decimal text;
    // fields absent from it stay as they were.
    readUInt64(o, "offset", out.offset);
    readUInt64(o, "duration", out.duration);
    readString(o, "text", out.text);
    readString(o, "speakerId", out.speakerId);
    readString(o, "speakerName", out.speakerName);
    return true;
}

bool ServiceD::RabbitmqSendRequestMarshal(const RabbitmqSendRequest &message, QByteArray &body)
{
    QJsonObject o;
    // camelCase keys, every value a string, empty ones left out.
    putStrings(o, {{"schoolId", message.schoolId}, {"userId", message.userId}, {"courseId", message.courseId},
                   {"createTime", message.createTime}, {"sessionId", message.sessionId},
                   {"accurateTransMode", message.accurateTransMode}, {"srcContent", message.srcContent},
                   {"srcLang", message.srcLang}, {"isEnding", message.isEnding}, {"offset", message.offset},
                   {"duration", message.duration}});
    QJsonArray arr;
    for (const auto &pair : message.transLanguages) {
        QJsonObject t;
        t.insert("tarLang", pair.first);
        t.insert("tarContent", pair.second);
        arr.append(t);
    }
    if (!arr.isEmpty())
        o.insert("transLanguages", arr);
    const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Compact);
    body.clear();
    // The message JSON travels percent-encoded in one msg parameter, as "msg=%7B…%7D&", followed
    // by the sign suffix.
    if (!json.isEmpty())
        body += "msg=" + QUrl::toPercentEncoding(QString::fromUtf8(json)) + "&";
    body += signSuffix().toUtf8();
    return true;
}
