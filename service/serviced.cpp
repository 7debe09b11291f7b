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
#include <limits>

namespace {

// Number conversions that stay defined for any value a reply may carry.
int roundToInt(double d)
{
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
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

quint64 truncToUInt64(double d)
{
    if (std::isnan(d) || d <= 0)
        return 0;
    if (d >= 1.8446744073709552e19)
        return std::numeric_limits<quint64>::max();
    return static_cast<quint64>(d);
}

QString shortestNumber(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString bodyText(const QByteArray &body)
{
    return LogMask::mask(body);
}

enum class Env { Fail, NotObject, Go };

struct EnvelopeRule
{
    const char *name = "";       // the parser's name in its log lines
    const char *errorName = "";  // the name before " error:" (usually the same)
    bool rejecting = false;      // a reply without "code" is refused
    bool debugParseError = false; // parse errors logged at debug level
    bool logBodyOnError = true;
};

Env readEnvelope(const QByteArray &body, const EnvelopeRule &rule, bool &ok, int &code, QString *msg, int *total,
                 QJsonObject &obj)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError) {
        const QString head = QString::fromLatin1(rule.errorName) + " error:";
        if (rule.debugParseError) {
            if (rule.logBodyOnError)
                qDebug().noquote() << head << err.errorString() << ", data: " << bodyText(body);
            else
                qDebug().noquote() << head << err.errorString();
        } else {
            qCritical().noquote() << head << err.errorString() << ", data: " << bodyText(body);
        }
        return Env::Fail;
    }
    if (!doc.isObject())
        return Env::NotObject;
    obj = doc.object();
    const QJsonValue c = obj.value("code");
    if (c.isUndefined()) {
        if (rule.rejecting) {
            qCritical() << (QString::fromLatin1(rule.name) + " failed, 'code' field not exist, data: ")
                        << bodyText(body);
            return Env::Fail;
        }
    } else if (c.isDouble()) {
        code = roundToInt(c.toDouble());
        ok = code == 200;
        if (rule.rejecting && !ok)
            qCritical() << (QString::fromLatin1(rule.name) + " failed, 'code' field not 200, code: ") << code
                        << ", data: " << bodyText(body);
    }
    if (total) {
        const QJsonValue t = obj.value("total");
        if (t.isDouble())
            *total = roundToInt(t.toDouble());
    }
    if (msg) {
        const QJsonValue m = obj.value("msg");
        if (m.isString())
            *msg = m.toString();
    }
    return Env::Go;
}

void readString(const QJsonObject &o, const char *key, QString &field)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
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
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        field = v.toString();
    else if (v.isDouble())
        field = QString::number(truncToUInt64(v.toDouble()));
}

int decimalOrZero(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

// Writes "key=value" pairs joined by "&", each value percent-encoded; empty values are left out.
class FormWriter
{
public:
    void add(const char *key, const QString &value)
    {
        if (value.isEmpty())
            return;
        addRaw(key, ServiceD::formEncode(value));
    }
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

quint64 drawNonce()
{
    const quint64 low = QRandomGenerator64::global()->generate();
    const quint64 high = QRandomGenerator64::global()->generate();
    return (high << 32) | (low & 0xffffffffULL);
}

} // namespace

// ---------------------------------------------------------------- signature and encoding

qint64 ServiceD::signTimeStamp()
{
    const QDateTime base = QDateTime::fromString("1970-01-01 08:00:00", "yyyy-MM-dd hh:mm:ss");
    return base.msecsTo(QDateTime::currentDateTime());
}

QString ServiceD::signDigest(qint64 timeStamp, quint64 nonce)
{
    const QByteArray text = QByteArray::number(nonce) + QByteArray::number(timeStamp);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QString ServiceD::signSuffixFor(qint64 timeStamp, quint64 nonce)
{
    return "timeStamp=" + QString::number(timeStamp) + "&nonce=" + QString::number(nonce) +
           "&sign=" + signDigest(timeStamp, nonce);
}

QString ServiceD::signSuffix()
{
    return signSuffixFor(signTimeStamp(), drawNonce());
}

QByteArray ServiceD::formEncode(const QString &value)
{
    // "," stays readable: the id lists are comma-separated and the comma has no meaning in a form.
    return QUrl::toPercentEncoding(value, ",");
}

QString ServiceD::formDecode(const QByteArray &value)
{
    QByteArray v = value;
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}

// ---------------------------------------------------------------- request marshals

bool ServiceD::APPVersionRequestMarshal(const APPVersionRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("platform", req.platform);
    w.add("version", req.version);
    w.add("ignore_version", req.ignoreVersion);
    out = w.finish(true);
    return true;
}

bool ServiceD::AccountLoginRequestMarshal(const AccountLoginRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("username", req.username);
    w.add("password", req.password);
    w.add("type", req.type);
    w.add("local_mac", req.localMac);
    w.add("local_ip", req.localIp);
    out = w.finish(true);
    return true;
}

bool ServiceD::CommonRequestMarshal(const CommonRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    out = w.finish(true);
    return true;
}

bool ServiceD::AccountGetUserInfoRequestMarshal(const AccountGetUserInfoRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    out = w.finish(false);
    return true;
}

bool ServiceD::GroupActiveGroupSelectRequestMarshal(const GroupActiveGroupSelectRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("user_id", req.userId);
    w.add("access_token", req.accessToken);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupAddGroupRequestMarshal(const GroupAddGroupRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("user_id", req.userId);
    w.add("access_token", req.accessToken);
    w.add("group_id", req.groupId);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupEndGroupRequestMarshal(const GroupEndGroupRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("email", req.email);
    w.add("confirm_word", req.confirmWord);
    w.add("file_type", req.fileType);
    w.add("group_id", req.groupId);
    w.add("tar_lang", req.tarLang);
    w.add("user_id", req.userId);
    w.add("confirm_audio", req.confirmAudio);
    w.add("export_speaker", req.exportSpeaker);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupTeacherMonitoringHeartbeatRequestMarshal(const GroupTeacherMonitoringHeartbeatRequest &req,
                                                             QByteArray &out)
{
    out.clear();
    if (!req.accessToken.isEmpty())
        out += "access_token=" + formEncode(req.accessToken) + "&";
    out += "group_id=" + formEncode(req.groupId);
    if (!req.userId.isEmpty())
        out += "&user_id=" + formEncode(req.userId);
    if (!req.appVersion.isEmpty())
        out += "&app_version=" + formEncode(req.appVersion);
    if (!req.localMac.isEmpty())
        out += "&local_mac=" + formEncode(req.localMac);
    if (!req.localIp.isEmpty())
        out += "&local_ip=" + formEncode(req.localIp);
    out += "&type=teacher&";
    out += signSuffix().toUtf8();
    return true;
}

bool ServiceD::GroupLeaveGroupRequestMarshal(const GroupLeaveGroupRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("group_id", req.groupId);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupLibraryOptionsSelectRequestMarshal(const GroupLibraryOptionsSelectRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupLibraryOptionsUpdateRequestMarshal(const GroupLibraryOptionsUpdateRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    for (const QString &id : req.libraryIds)
        w.addRaw("library_ids[]", formEncode(id)); // empty ids included, as the service expects
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupNotifyMeetingSwitchRequestMarshal(const GroupNotifyMeetingSwitchRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    w.add("meeting_switch", req.meetingSwitch);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupSetOptimizerSwitchRequestMarshal(const GroupSetOptimizerSwitchRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    w.add("optimizer_switch", req.optimizerSwitch);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupSetStudentTranLangRequestMarshal(const GroupSetStudentTranLangRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("group_id", req.groupId);
    w.add("group_member_id", req.groupMemberId);
    w.add("tar_lang", req.tarLang);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupStatusReportRequestMarshal(const GroupStatusReportRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    w.add("srt_switch", req.srtSwitch);
    w.add("meeting_switch", req.meetingSwitch);
    w.add("optimizer_switch", req.optimizerSwitch);
    QStringList ids;
    for (int id : req.detectLang)
        ids << QString::number(id);
    w.add("detect_lang", ids.join(','));
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupStudentTranLangRequestMarshal(const GroupStudentTranLangRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("group_id", req.groupId);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupUpdateMeetingInfoRequestMarshal(const GroupUpdateMeetingInfoRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    w.add("detect_lang", req.detectLang);
    w.add("audio_type", req.audioType);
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
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    w.add("speaker_switch", req.speakerSwitch);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupUpdateSpeakerRequestMarshal(const GroupUpdateSpeakerRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("group_id", req.groupId);
    w.add("offset", req.offset);
    w.add("duration", req.duration);
    w.add("speaker_id", req.speakerId);
    w.add("speaker_name", req.speakerName);
    out = w.finish(true);
    return true;
}

bool ServiceD::GroupCompareSpeakerVoiceprintRequestMarshal(const GroupCompareSpeakerVoiceprintRequest &req,
                                                           QByteArray &out)
{
    QJsonObject o;
    auto put = [&o](const char *key, const QString &v) {
        if (!v.isEmpty())
            o.insert(QLatin1String(key), v);
    };
    put("access_token", req.accessToken);
    put("user_id", req.userId);
    put("group_id", req.groupId);
    put("offset", req.offset);
    put("src_offset", req.srcOffset);
    put("src_duration", req.srcDuration);
    put("duration", req.duration);
    put("text", req.text);
    put("src_language", req.srcLanguage);
    if (!req.voice.isEmpty())
        o.insert("voice", QString::fromLatin1(req.voice.toBase64()));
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
    FormWriter w;
    w.add("access_token", req.accessToken);
    w.add("user_id", req.userId);
    w.add("lang", req.lang);
    out = w.finish(true);
    return true;
}

bool ServiceD::PhraseSelectRequestMarshal(const PhraseSelectRequest &req, QByteArray &out)
{
    FormWriter w;
    w.add("user_id", req.userId);
    w.add("src_lang", req.srcLang);
    w.add("access_token", req.accessToken);
    out = w.finish(true);
    return true;
}

bool ServiceD::LogGetConfigRequestMarshal(const LogGetConfigRequest &, QByteArray &out)
{
    out = signSuffix().toUtf8();
    return true;
}

// ---------------------------------------------------------------- account replies

bool ServiceD::CommonReplyUnmarshal(const QByteArray &body, CommonReply &out)
{
    EnvelopeRule rule{"CommonReplyUnmarshal", "CommonReply", false};
    QJsonObject o;
    QString msg;
    bool hasMsg = false;
    const Env e = readEnvelope(body, rule, out.ok, out.code, nullptr, &out.total, o);
    if (e == Env::Fail)
        return false;
    if (e == Env::NotObject)
        return true;
    const QJsonValue m = o.value("msg");
    if (m.isString()) {
        msg = m.toString();
        hasMsg = true;
    }
    if (hasMsg)
        out.msg = QString::fromLatin1(QUrl::toPercentEncoding(msg));
    return true;
}

bool ServiceD::AccountLogoutReplyUnmarshal(const QByteArray &body, CommonReply &out)
{
    EnvelopeRule rule{"AccountLogoutReplyUnmarshal", "AccountLogoutReplyUnmarshal", false};
    QJsonObject o;
    return readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o) != Env::Fail;
}

bool ServiceD::APPVersionReplyUnmarshal(const QByteArray &body, APPVersionReply &out)
{
    out = APPVersionReply();
    EnvelopeRule rule{"APPVersionReplyUnmarshal", "APPVersionReplyUnmarshal", false, true, false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, nullptr, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue d = o.value("data");
    if (!d.isObject())
        return true;
    const QJsonObject data = d.toObject();
    const QJsonObject up = data.value("upgradeVersion").isObject() ? data.value("upgradeVersion").toObject() : data;
    auto str = [](const QJsonObject &obj, const char *key) {
        const QJsonValue v = obj.value(QLatin1String(key));
        return v.isString() ? v.toString() : QString();
    };
    out.isForce = up.value("isForce").isBool() && up.value("isForce").toBool();
    out.isLatest = up.value("isLatest").isBool() && up.value("isLatest").toBool();
    out.version = str(up, "version");
    out.packageUrl = str(up, "packageUrl");
    out.changeLog = str(up, "changeLog");
    out.changeLogEn = str(up, "changeLogEn");
    const QJsonValue size = up.value("packageSize");
    if (size.isString())
        out.packageSize = decimalOrZero(size.toString());
    else if (size.isDouble() && std::floor(size.toDouble()) == size.toDouble())
        out.packageSize = roundToInt(size.toDouble());
    else
        out.packageSize = 0;
    out.pubdate = str(up, "pubdate");
    const QJsonValue nv = data.value("noticeVersion");
    if (nv.isObject()) {
        const QJsonObject n = nv.toObject();
        out.noticeVersion = str(n, "version");
        out.noticeTime = str(n, "noticeTime");
        out.noticeTextZh = str(n, "noticeTextZh");
        out.noticeTextEn = str(n, "noticeTextEn");
        out.isNotice = !out.noticeVersion.isEmpty();
    }
    return true;
}

bool ServiceD::AccountGetUserChannelInfoReplyUnmarshal(const QByteArray &body, AccountGetUserChannelInfoReply &out)
{
    EnvelopeRule rule{"AccountGetUserChannelInfoReplyUnmarshal", "AccountGetUserChannelInfoReplyUnmarshal", true};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonObject data = o.value("data").toObject();
    readStringOrNumber(data, "isDefault", out.isDefault);
    readStringOrNumber(data, "showZembrinLogo", out.showZembrinLogo);
    return true;
}

bool ServiceD::AccountLoginReplyUnmarshal(const QByteArray &body, AccountLoginReply &out)
{
    EnvelopeRule rule{"AccountLoginReplyUnmarshal", "AccountLoginReplyUnmarshal", true};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonObject data = o.value("data").toObject(); // empty when absent: the defaults below still apply
    readString(data, "id", out.id);
    readString(data, "access_token", out.accessToken);
    readString(data, "name", out.name);
    readString(data, "password", out.password);
    readString(data, "role", out.role);
    readString(data, "roleType", out.roleType);
    readString(data, "schoolId", out.schoolId);
    if (data.value("state").isDouble())
        out.state = roundToInt(data.value("state").toDouble());
    readString(data, "username", out.username);
    const QJsonValue rd = data.value("remainingDuration");
    if (rd.isUndefined())
        out.remainingDuration = 599;
    else if (rd.isDouble())
        out.remainingDuration = roundToInt(rd.toDouble());
    else if (rd.isString())
        out.remainingDuration = decimalOrZero(rd.toString());
    readString(data, "validTime", out.validTime);
    readString(data, "currentServerTime", out.currentServerTime);
    const QJsonValue ts = data.value("translationSwitch");
    if (ts.isUndefined())
        out.translationSwitch = 0;
    else if (ts.isString())
        out.translationSwitch = decimalOrZero(ts.toString());
    readString(data, "backendUrl", out.backendUrl);
    const QJsonValue ss = data.value("speakerSwitch");
    if (ss.isDouble())
        out.speakerSwitch = roundToInt(ss.toDouble());
    else if (ss.isString())
        out.speakerSwitch = decimalOrZero(ss.toString());
    return true;
}

bool ServiceD::AccountGetUserInfoReplyUnmarshal(const QByteArray &body, AccountLoginReply &out)
{
    return AccountLoginReplyUnmarshal(body, out);
}

bool ServiceD::CommonGetCodeMsgReplyUnmarshal(const QByteArray &body, CommonGetCodeMsgReply &out)
{
    EnvelopeRule rule{"CommonGetCodeMsgReplyUnmarshal", "CommonGetCodeMsgReplyUnmarshal", false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonArray arr = o.value("data").toArray();
    for (const QJsonValue &v : arr) {
        if (!v.isObject())
            continue;
        const QJsonObject item = v.toObject();
        CodeMsgItem c;
        readString(item, "code", c.code);
        readString(item, "lan", c.lan);
        readString(item, "msg", c.msg);
        if (!c.code.isEmpty())
            out.data.push_back(c);
    }
    return true;
}

bool ServiceD::GroupUserSigSelectReplyUnmarshal(const QByteArray &body, GroupUserSigSelectReply &out)
{
    EnvelopeRule rule{"GroupUserSigSelectReplyUnmarshal", "GroupUserSigSelectReplyUnmarshal", false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, nullptr, o);
    if (e != Env::Go)
        return e != Env::Fail;
    readString(o.value("data").toObject(), "sign", out.sign);
    return true;
}

bool ServiceD::LogGetConfigReplyUnmarshal(const QByteArray &body, LogGetConfigReply &out)
{
    EnvelopeRule rule{"LogGetConfigReplyUnmarshal", "LogGetConfigReplyUnmarshal", true};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue d = o.value("data");
    if (d.isObject()) {
        const QJsonObject data = d.toObject();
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
    EnvelopeRule rule{"UserIMInfoReplyUnmarshal", "UserIMInfoReplyUnmarshal", true};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue id = o.value("data").toObject().value("appId");
    if (id.isDouble())
        out.appId = QString::number(std::llround(qBound(-9.0e18, id.toDouble(), 9.0e18)));
    return true;
}

bool ServiceD::UserSpeechTokenReplyUnmarshal(const QByteArray &body, UserSpeechTokenReply &out)
{
    EnvelopeRule rule{"UserSpeechTokenReplyUnmarshal", "UserSpeechTokenReplyUnmarshal", true};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonObject data = o.value("data").toObject();
    readString(data, "token", out.token);
    readString(data, "region", out.region);
    return true;
}

// ---------------------------------------------------------------- language list and phrases

bool ServiceD::LanguageGetLangListReplyUnmarshal(const QByteArray &body, LanguageGetLangListReply &out)
{
    EnvelopeRule rule{"LanguageGetLangListReplyUnmarshal", "LanguageGetLangListReplyUnmarshal", false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue d = o.value("data");
    if (!d.isObject())
        return true;
    const QJsonObject data = d.toObject();
    auto readList = [&data](const char *key, QVector<LanguageItemData> &list, bool withCodes) {
        const QJsonValue arr = data.value(QLatin1String(key));
        if (!arr.isArray())
            return;
        for (const QJsonValue &v : arr.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject item = v.toObject();
            LanguageItemData lang;
            if (item.value("languageId").isDouble())
                lang.languageId = roundToInt(item.value("languageId").toDouble());
            readString(item, "imageUrl", lang.imageUrl);
            readString(item, "langHome", lang.langHome);
            readString(item, "langNameEn", lang.langNameEn);
            readString(item, "langNameZh", lang.langNameZh);
            if (withCodes) {
                readString(item, "speechLanguageCode", lang.speechLanguageCode);
                readString(item, "textLanguageCode", lang.textLanguageCode);
            }
            if (!lang.langNameZh.isEmpty())
                list.push_back(lang);
        }
    };
    readList("languageCode", out.languageCode, true);
    readList("srcLanguage", out.srcLanguage, false);
    readList("tarLanguage", out.tarLanguage, false);
    return true;
}

bool ServiceD::PhraseSelectReplyUnmarshal(const QByteArray &body, PhraseSelectReply &out)
{
    EnvelopeRule rule{"PhraseSelectReplyUnmarshal", "PhraseSelectReplyUnmarshal", false, true, true};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, out.ok, out.code, &out.msg, &out.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue list = o.value("data").toObject().value("list");
    if (!list.isArray())
        return true;
    for (const QJsonValue &v : list.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject item = v.toObject();
        PhraseItem p;
        readString(item, "createTime", p.createTime);
        readString(item, "phrase", p.phrase);
        readString(item, "srcLang", p.srcLang);
        readString(item, "username", p.username);
        if (!p.phrase.isEmpty())
            out.list.push_back(p);
    }
    return true;
}

// ---------------------------------------------------------------- class replies

namespace {
template <typename R>
bool envelopeOnlyWithTotal(const QByteArray &body, R &reply, const char *name, const char *errName)
{
    EnvelopeRule rule{name, errName, false};
    QJsonObject o;
    return readEnvelope(body, rule, reply.ok, reply.code, &reply.msg, &reply.total, o) != Env::Fail;
}
template <typename R>
bool envelopeOnly(const QByteArray &body, R &reply, const char *name)
{
    EnvelopeRule rule{name, name, false};
    QJsonObject o;
    return readEnvelope(body, rule, reply.ok, reply.code, &reply.msg, nullptr, o) != Env::Fail;
}
} // namespace

bool ServiceD::GroupLeaveGroupReplyUnmarshal(const QByteArray &body, GroupLeaveGroupReply &reply)
{
    return envelopeOnlyWithTotal(body, reply, "GroupLeaveGroupReplyUnmarshal", "GroupLeaveGroupReplyUnmarshal");
}
bool ServiceD::GroupLibraryOptionsUpdateReplyUnmarshal(const QByteArray &body, GroupLibraryOptionsUpdateReply &reply)
{
    return envelopeOnlyWithTotal(body, reply, "GroupLibraryOptionsUpdateReplyUnmarshal",
                                 "GroupLibraryOptionsUpdateReply");
}
bool ServiceD::GroupNotifyMeetingSwitchReplyUnmarshal(const QByteArray &body, GroupNotifyMeetingSwitchReply &reply)
{
    return envelopeOnlyWithTotal(body, reply, "GroupNotifyMeetingSwitchReplyUnmarshal",
                                 "GroupNotifyMeetingSwitchReplyUnmarshal");
}
bool ServiceD::GroupSetOptimizerSwitchReplyUnmarshal(const QByteArray &body, GroupSetOptimizerSwitchReply &reply)
{
    return envelopeOnlyWithTotal(body, reply, "GroupSetOptimizerSwitchReplyUnmarshal",
                                 "GroupSetOptimizerSwitchReplyUnmarshal");
}
bool ServiceD::GroupSetStudentTranLangReplyUnmarshal(const QByteArray &body, GroupSetStudentTranLangReply &reply)
{
    return envelopeOnlyWithTotal(body, reply, "GroupSetStudentTranLangReplyUnmarshal",
                                 "GroupSetStudentTranLangReplyUnmarshal");
}
bool ServiceD::GroupStatusReportReplyUnmarshal(const QByteArray &body, GroupStatusReportReply &reply)
{
    return envelopeOnlyWithTotal(body, reply, "GroupStatusReportReplyUnmarshal", "GroupStatusReportReplyUnmarshal");
}
bool ServiceD::GroupUpdateMeetingInfoReplyUnmarshal(const QByteArray &body, GroupUpdateMeetingInfoReply &reply)
{
    return envelopeOnly(body, reply, "GroupUpdateMeetingInfoReplyUnmarshal");
}
bool ServiceD::GroupUpdateMeetingSpeakerSwitchReplyUnmarshal(const QByteArray &body,
                                                             GroupUpdateMeetingSpeakerSwitchReply &reply)
{
    return envelopeOnly(body, reply, "GroupUpdateMeetingSpeakerSwitchReplyUnmarshal");
}
bool ServiceD::GroupUpdateSpeakerReplyUnmarshal(const QByteArray &body, GroupUpdateSpeakerReply &reply)
{
    return envelopeOnly(body, reply, "GroupUpdateSpeakerReplyUnmarshal");
}

bool ServiceD::GroupActiveGroupSelectReplyUnmarshal(const QByteArray &body, GroupActiveGroupSelectReply &reply)
{
    EnvelopeRule rule{"GroupActiveGroupSelectReplyUnmarshal", "GroupActiveGroupSelectReplyUnmarshal", false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, reply.ok, reply.code, &reply.msg, &reply.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue d = o.value("data");
    if (!d.isObject())
        return true;
    const QJsonObject data = d.toObject();
    readString(data, "createTime", reply.createTime);
    readString(data, "startTime", reply.startTime);
    readString(data, "id", reply.groupId);
    readString(data, "slang", reply.srcLang);
    readString(data, "secondSrcLang", reply.secondSrcLang);
    readString(data, "username", reply.username);
    readString(data, "status", reply.status);
    readString(data, "industryId", reply.industryId);
    readString(data, "industryName", reply.industryName);
    if (data.value("optimizerSwitch").isDouble())
        reply.optimizerSwitch = roundToInt(data.value("optimizerSwitch").toDouble());
    readString(data, "detectLang", reply.detectLang);
    readString(data, "audioType", reply.audioType);
    readString(data, "audioChannel", reply.audioChannel);
    const QJsonValue lo = data.value("lastOffset");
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
    EnvelopeRule rule{"GroupAddGroupReplyUnmarshal", "GroupAddGroupReplyUnmarshal", false, true, false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, reply.ok, reply.code, &reply.msg, nullptr, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue d = o.value("data");
    if (d.isObject()) {
        const QJsonObject data = d.toObject();
        readString(data, "groupId", reply.groupId);
        readString(data, "slang", reply.srcLang);
        readString(data, "id", reply.groupMemberId);
    }
    readString(o, "groupId", reply.groupId);
    readString(o, "slang", reply.srcLang);
    readString(o, "id", reply.groupMemberId);
    return true;
}

bool ServiceD::GroupCompareSpeakerVoiceprintReplyUnmarshal(const QByteArray &body,
                                                           GroupCompareSpeakerVoiceprintReply &reply)
{
    EnvelopeRule rule{"GroupCompareSpeakerVoiceprintReplyUnmarshal", "GroupCompareSpeakerVoiceprintReplyUnmarshal",
                      false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, reply.ok, reply.code, &reply.msg, nullptr, o);
    if (e != Env::Go)
        return e != Env::Fail;
    const QJsonValue list = o.value("data").toObject().value("list");
    if (!list.isArray())
        return true;
    for (const QJsonValue &v : list.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject item = v.toObject();
        SpeakerVoiceprintMatch m;
        readString(item, "speakerId", m.speakerId);
        readString(item, "speakerName", m.speakerName);
        readString(item, "speakerVoiceprintId", m.speakerVoiceprintId);
        if (item.value("speakerSimilarity").isDouble())
            m.speakerSimilarity = static_cast<float>(item.value("speakerSimilarity").toDouble());
        if (!m.speakerId.isEmpty())
            reply.list.push_back(m);
    }
    return true;
}

QVector<LibraryInfo> ServiceD::parseLibraryItems(const QJsonValue &value)
{
    QVector<LibraryInfo> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject item = v.toObject();
        LibraryInfo lib;
        readString(item, "libraryId", lib.libraryId);
        readStringOrNumber(item, "libraryType", lib.libraryType);
        readStringOrNumber(item, "srcLang", lib.srcLang);
        readStringOrNumber(item, "tarLang", lib.tarLang);
        readString(item, "libraryName", lib.libraryName);
        readString(item, "userId", lib.userId);
        if (item.value("wordCount").isDouble())
            lib.wordCount = roundToInt(item.value("wordCount").toDouble());
        if (item.value("bSelected").isBool())
            lib.bSelected = item.value("bSelected").toBool();
        out.push_back(lib);
    }
    return out;
}

bool ServiceD::GroupLibraryOptionsSelectReplyUnmarshal(const QByteArray &body, GroupLibraryOptionsSelectReply &reply)
{
    EnvelopeRule rule{"GroupLibraryOptionsSelectReplyUnmarshal", "GroupLibraryOptionsSelectReplyUnmarshal", false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, reply.ok, reply.code, &reply.msg, nullptr, o);
    if (e != Env::Go)
        return e != Env::Fail;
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
    if (avail.isObject()) {
        const QJsonObject a = avail.toObject();
        for (const Slot &s : lists)
            if (a.contains(QLatin1String(s.key)))
                *s.list = parseLibraryItems(a.value(QLatin1String(s.key)));
    }
    const QJsonValue sel = data.value("selectedLibraryConfig");
    if (sel.isObject()) {
        const QJsonObject selected = sel.toObject();
        for (const Slot &s : lists) {
            if (!selected.contains(QLatin1String(s.key)))
                continue;
            for (const LibraryInfo &chosen : parseLibraryItems(selected.value(QLatin1String(s.key)))) {
                for (LibraryInfo &lib : *s.list) {
                    if (lib.libraryId == chosen.libraryId) {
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
    EnvelopeRule rule{"GroupStudentTranLangReplyUnmarshal", "GroupStudentTranLangReplyUnmarshal", false};
    QJsonObject o;
    const Env e = readEnvelope(body, rule, reply.ok, reply.code, &reply.msg, &reply.total, o);
    if (e != Env::Go)
        return e != Env::Fail;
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
    auto putString = [&o](const char *key, const QString &v) {
        if (!v.isEmpty())
            o.insert(QLatin1String(key), v);
    };
    auto putInt = [&o](const char *key, const QString &v) {
        if (v.isEmpty())
            return;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok, 10);
        o.insert(QLatin1String(key), ok ? n : 0);
    };
    auto putNumber = [&o](const char *key, const QString &v) {
        if (v.isEmpty())
            return;
        bool ok = false;
        const double d = v.toDouble(&ok);
        o.insert(QLatin1String(key), ok && std::isfinite(d) ? d : 0.0);
    };
    putString("user_id", request.userId);
    putString("group_id", request.groupId);
    putString("session_id", request.sessionId);
    putString("accurate_trans_mode", request.accurateTransMode);
    putInt("src_lang", request.srcLang);
    putString("src_content", request.srcContent);
    putInt("type", request.type);
    putNumber("offset", request.offset);
    putNumber("src_offset", request.srcOffset);
    putNumber("duration", request.duration);
    putNumber("timestamp", request.timestamp);
    putString("speaker_id", request.speakerId);
    putString("speaker_name", request.speakerName);
    QJsonArray tar;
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
    const qint64 ts = signTimeStamp();
    const quint64 nonce = drawNonce();
    o.insert("nonce", QString::number(nonce));
    o.insert("sign", signDigest(ts, nonce));
    body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return true;
}

bool ServiceD::GroupSendGroupMessageRequestUnmarshal(const QByteArray &data, GroupSendGroupMessageRequest &request)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError) {
        qCritical() << "GroupSendGroupMessageRequestUnmarshal error:" << err.errorString() << ", data: "
                    << bodyText(data);
        return false;
    }
    if (!doc.isObject())
        return true;
    const QJsonObject o = doc.object();
    readString(o, "userId", request.userId);
    readString(o, "access_token", request.accessToken);
    readString(o, "groupId", request.groupId);
    readString(o, "srcContent", request.srcContent);
    readString(o, "textId", request.textId);
    readStringOrInt(o, "srcLang", request.srcLang);
    readStringOrInt(o, "type", request.type);
    readStringOrUInt64(o, "offset", request.offset);
    readStringOrUInt64(o, "duration", request.duration);
    const QJsonValue tl = o.value("transLanguages");
    if (tl.isArray()) {
        for (const QJsonValue &v : tl.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject item = v.toObject();
            QString lang;
            const bool present = item.contains("tarLang");
            readStringOrInt(item, "tarLang", lang);
            if (present && lang.isEmpty())
                continue;
            QString text;
            readString(item, "tarContent", text);
            request.updateIds.push_back(decimalOrZero(lang));
            request.transLanguages.push_back(qMakePair(lang, text));
        }
    }
    if (!request.srcLang.isEmpty() && !request.srcContent.isEmpty()) {
        const int src = decimalOrZero(request.srcLang);
        if (!request.updateIds.contains(src))
            request.updateIds.push_back(src);
    }
    return true;
}

bool ServiceD::GroupGroupPostEditedDataUnmarshal(bool deleteMode, const QByteArray &data, GroupPostEditedData &out)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError) {
        qDebug() << "GroupGroupPostEditedDataUnmarshal error:" << err.errorString();
        return false;
    }
    if (!doc.isObject())
        return true;
    const QJsonObject o = doc.object();
    if (o.value("offset").isDouble())
        out.offset = QString::number(truncToUInt64(o.value("offset").toDouble()));
    if (o.value("duration").isDouble())
        out.duration = QString::number(truncToUInt64(o.value("duration").toDouble()));
    QString lang;
    QString content;
    if (o.value("lang").isDouble())
        lang = QString::number(truncToInt64(o.value("lang").toDouble()));
    readString(o, "content", content);
    if (deleteMode) {
        out.contents.clear();
        return true;
    }
    if (lang.isEmpty()) {
        qCritical() << "GroupGroupPostEditedDataUnmarshal error: langid is empty";
        return false;
    }
    out.contents.push_back(qMakePair(lang, content));
    return true;
}

bool ServiceD::GroupGroupReportMessageUnmarshal(const QByteArray &data, QString &userId, QString &item,
                                                QString &value)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError) {
        qCritical() << "GroupGroupReportMessageUnmarshal error:" << err.errorString() << ", data: " << bodyText(data);
        return false;
    }
    if (!doc.isObject())
        return true;
    const QJsonObject o = doc.object();
    readString(o, "item", item);
    const QJsonValue v = o.value("value");
    if (v.isString())
        value = v.toString();
    else if (v.isDouble())
        value = shortestNumber(v.toDouble());
    else if (v.isObject())
        value = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    readString(o, "user_id", userId);
    if (item.isEmpty()) {
        qWarning() << "GroupGroupReportMessageUnmarshal error: key is empty, data: " << bodyText(data);
        return false;
    }
    return true;
}

bool ServiceD::GroupUpdateSpeakerRequestMarshal2(const QByteArray &data, GroupUpdateSpeakerRequest &out)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
    if (err.error != QJsonParseError::NoError) {
        qDebug() << "GroupUpdateSpeakerRequestMarshal2 error:" << err.errorString();
        return false;
    }
    if (!doc.isObject())
        return true;
    const QJsonObject o = doc.object();
    if (o.value("offset").isDouble())
        out.offset = QString::number(truncToUInt64(o.value("offset").toDouble()));
    if (o.value("duration").isDouble())
        out.duration = QString::number(truncToUInt64(o.value("duration").toDouble()));
    readString(o, "text", out.text);
    readString(o, "speakerId", out.speakerId);
    readString(o, "speakerName", out.speakerName);
    return true;
}

bool ServiceD::RabbitmqSendRequestMarshal(const RabbitmqSendRequest &message, QByteArray &body)
{
    QJsonObject o;
    auto put = [&o](const char *key, const QString &v) {
        if (!v.isEmpty())
            o.insert(QLatin1String(key), v);
    };
    put("schoolId", message.schoolId);
    put("userId", message.userId);
    put("courseId", message.courseId);
    put("createTime", message.createTime);
    put("sessionId", message.sessionId);
    put("accurateTransMode", message.accurateTransMode);
    put("srcContent", message.srcContent);
    put("srcLang", message.srcLang);
    put("isEnding", message.isEnding);
    put("offset", message.offset);
    put("duration", message.duration);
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
    if (!json.isEmpty())
        body += "msg=" + QUrl::toPercentEncoding(QString::fromUtf8(json)) + "&";
    body += signSuffix().toUtf8();
    return true;
}
