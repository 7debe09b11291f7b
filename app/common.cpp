/*
 * Gives the program's shared helpers: the per-user data folder and the logo files under it, the
 * default subtitle style record, clock readings and time text, list and text conversions,
 * per-language fonts and typing pace, the machine's network address, and two screen scale factors.
 * The data-folder logo paths and getDefaultSettingInfo build on getAppDataPath, and
 * getDefaultSettingInfo also reads g_userInfo as it stands at the call. Font files are registered
 * once and remembered under a mutex. The scale factors and globals are plain values with no
 * locking.
 */
#include "common.h"

#include "config.h"
#include "deskshow2settinginfo.h"
#include "privatefiles.h"
#include "processlist.h"
#include "userinfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QRandomGenerator64>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <ctime>

QVector<int> g_recentlyUsedLangs;
// Read by getDefaultLogoPath, which picks the English logo files only when this holds 2.
LanguageTypeValue g_languageType = LanguageTypeZh;

namespace {
// Both factors start at 1.0, an unscaled screen, and change only through the setters below.
double s_curScaleFactor = 1.0;
double s_curCeilScaleFactor = 1.0;

// The data folder's parent: $XDG_DATA_HOME, else ~/.local/share (the place a per-machine
// "ProgramData" folder takes on a Linux desktop).
QString dataHome()
{
    // An empty value counts as unset, so an XDG_DATA_HOME set to nothing also falls back to the
    // home folder.
    const QByteArray env = qgetenv("XDG_DATA_HOME");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir::homePath() + "/.local/share";
}
} // namespace

QString Common::getAppDataPath()
{
    // The data home is made when missing (as the XDG rules ask; a fresh account has no ~/.local/share),
    // and the "Varnolt" folder on first use, as an installer would make it elsewhere. Only when neither
    // can be made do the files go beside the program. What we make is for this user alone (0700).
    const QString dir = dataHome() + "/Varnolt/";
    // An existing folder is taken as it is, with its permissions left alone; only a missing one
    // goes to makePrivatePath.
    if (QFileInfo(dir).isDir() || platform::makePrivatePath(dir))
        return dir;
    qCritical() << "getAppDataPath failed, not found ProgramData dir, use appDirPath instead";
    // Unlike the path above, this one has no trailing slash; callers that append "/logo/..." name
    // the same place either way.
    return QCoreApplication::applicationDirPath();
}

bool Common::ensureDirExists(const QString &path)
{
    // The folders of the data folder hold recordings, logs and downloads: made 0700.
    return platform::makePrivateDir(path);
}

QVector<QString> Common::readAllLines(const QString &path)
{
    QVector<QString> lines;
    QFile file(path);
    // A missing or unopenable file gives an empty list, the same as an empty file, so callers
    // cannot tell the two apart.
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    // Always decoded as UTF-8, whatever the locale; readLine drops each line end.
    in.setCodec("UTF-8");
    while (!in.atEnd())
        lines.append(in.readLine());
    return lines;
}

QString Common::readFirstLine(const QString &path)
{
    QFile file(path);
    // A missing file, an unreadable one and an empty first line all give an empty text.
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return in.readLine();
}

QString Common::getCurrentLogoPath(bool full)
{
    // The working logo of the compact (false) or full-screen (true) window, in the data folder;
    // getTmpLogoPath names its sibling in the same folder.
    return getAppDataPath() + (full ? "/logo/current_full.png" : "/logo/current_overlay.png");
}

QString Common::getTmpLogoPath(bool full)
{
    return getAppDataPath() + (full ? "/logo/tmp_full.png" : "/logo/tmp_overlay.png");
}

QString Common::getDefaultLogoPath(bool full)
{
    // Default logos ship beside the program rather than in the data folder, and the English set is
    // chosen only when g_languageType is 2.
    const bool en = g_languageType == LanguageTypeEn;
    const QString dir = QCoreApplication::applicationDirPath();
    if (full)
        return dir + (en ? "/logo/default_full_en2.png" : "/logo/default_full2.png");
    return dir + (en ? "/logo/default_overlay_en2.png" : "/logo/default_overlay2.png");
}

DeskShow2SettingInfo Common::getDefaultSettingInfo(bool isFull)
{
    DeskShow2SettingInfo::registerMetaType();
    // A copy taken once, so the record reflects the refined-translation switch at this moment.
    const UserInfo user = g_userInfo;

    DeskShow2SettingInfo info;
    info.isFullDeskshow = isFull;
    info.layoutSetting.layoutType = Desk2ShowLayoutHorizontal;
    // The default record names no languages.
    info.langSetting.langs.clear();
    info.langSetting.isShowLangName = false;
    info.langSetting.isEnableHighLightFont = true;
    info.langSetting.isFull = isFull;
    info.logoSetting.enable = true;
    info.logoSetting.logoPath = getCurrentLogoPath(isFull);

    // Only the last level: the data folder itself is made by getAppDataPath. A folder we cannot make only
    // means that a logo copied there later fails; the record is still good.
    if (!ensureDirExists(getAppDataPath() + "/logo"))
        qWarning() << "create logo dir failed.";

    info.logoSetting.isFull = isFull;
    info.logoSetting.uploadedLogoPath.clear();
    info.logoSetting.isRestoreDefault = false;
    info.logoSetting.logoRatio = 100;
    info.transShowSetting.bShowQuickTrans = true;
    // Any nonzero value of accurateTransEnabled turns refined translation on.
    info.transShowSetting.isAccurateTransEnabled = user.accurateTransEnabled != 0;
    info.bgSetting.bgColor = QColor(0, 0, 0, 255);
    info.bgSetting.transparency = 100;
    info.otherSetting = OtherSettingInfo();
    return info;
}

qint64 Common::getCurrentSeconds()
{
    using namespace std::chrono;
    // Wall-clock seconds since the Unix epoch; they move when the system clock is set.
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

qint64 Common::getCurrentMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

qint64 Common::getSteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Common::formatDuration(qint64 seconds, int type)
{
    std::string hourUnit;
    std::string minuteUnit;
    // Type 1 gives Chinese unit words, type 2 gives "h" and "m", and any other type gives bare
    // numbers with no units.
    if (type == 1) {
        hourUnit = "小时";
        minuteUnit = "分钟";
    } else if (type == 2) {
        hourUnit = "h";
        minuteUnit = "m";
    }
    std::string out;
    if (seconds < 0) {
        out += "-";
        seconds = -seconds;
    }
    // Leftover seconds are dropped, not rounded. With type 2, 3725 gives hours 1 and minutes 2, so
    // "1h2m"; 59 gives "0h0m"; -30 gives "-0h0m", because the sign is written before the zero
    // case.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (hours != 0)
        out += std::to_string(hours) + hourUnit;
    if (minutes != 0)
        out += std::to_string(minutes) + minuteUnit;
    if (hours == 0 && minutes == 0)
        out += "0" + hourUnit + "0" + minuteUnit;
    return out;
}

std::string Common::formatDate(qint64 seconds)
{
    // Converted in the process's local time zone.
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tmValue{};
    // A time the C library cannot convert gives an empty text instead of reading a null result.
    if (localtime_r(&t, &tmValue) == nullptr)
        return std::string();
    // The ten characters of yyyy-mm-dd plus the terminator fit in 20. strftime returns 0 when its
    // text does not fit, and that also gives an empty result.
    char buffer[20] = {0};
    if (std::strftime(buffer, sizeof(buffer), "%Y-%m-%d", &tmValue) == 0)
        return std::string();
    return std::string(buffer);
}

qint64 Common::stringToSeconds(const std::string &text)
{
    // Both empty text and text that fails to parse give 0, so a result of 0 cannot be told apart
    // from the epoch itself.
    if (text.empty())
        return 0;
    const QString s = QString::fromUtf8(text.c_str(), static_cast<int>(text.size()));
    // The service writes "yyyy-MM-ddTHH:mm:ss[.zzz]+hh:mm". Qt 5's format strings have no letter for a UTC
    // offset ("zz" means milliseconds there), so those texts go through the ISO parser, restricted to
    // the shapes the service uses; a plain "yyyy-MM-dd HH:mm:ss" is local time.
    static const QRegularExpression withOffset(QRegularExpression::anchoredPattern(
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d{1,3})?([+-]\\d{2}:\\d{2}|Z)"));
    QDateTime dt;
    // A text ending in "Z" or an offset such as "+08:00" keeps that offset through the ISO parser,
    // and toUTC below makes the count independent of the local zone.
    if (withOffset.match(s).hasMatch())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    else
        dt = QDateTime::fromString(s, "yyyy-MM-dd HH:mm:ss");
    if (!dt.isValid()) {
        qCritical() << "Failed to parse the time string: " << s;
        return 0;
    }
    return dt.toUTC().toSecsSinceEpoch();
}

qint64 Common::waitWithEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // Runs processEvents again and again without sleeping until the time is up. A zero or negative
    // wait returns at once; otherwise the returned elapsed time is at least the requested
    // milliseconds.
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return timer.elapsed();
}

bool Common::containsInt(const QVector<int> &list, int value)
{
    return list.contains(value);
}

bool Common::containsString(const QVector<QString> &list, const QString &value)
{
    return list.contains(value);
}

// Compares the lists as sets of equal size: order is ignored, and so are repeat counts, so {1,1,2}
// and {1,2,2} count as the same. Each contains is a linear scan, which makes the check quadratic.
template <typename T>
static bool sameMembers(const QVector<T> &a, const QVector<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (const T &v : a)
        if (!b.contains(v))
            return false;
    for (const T &v : b)
        if (!a.contains(v))
            return false;
    return true;
}

bool Common::isSameIntList(const QVector<int> &a, const QVector<int> &b)
{
    return sameMembers(a, b);
}

bool Common::isSameStringList(const QVector<QString> &a, const QVector<QString> &b)
{
    return sameMembers(a, b);
}

QString Common::joinIntVector(const QVector<int> &list, const QString &separator)
{
    // An empty list gives an empty text, and a one-element list has no separator.
    QString out;
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += separator;
        out += QString::number(list[i]);
    }
    return out;
}

QString Common::joinStringVector(const QVector<QString> &list, const QString &separator)
{
    QString out;
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += separator;
        out += list[i];
    }
    return out;
}

QVector<QString> Common::splitToStringVector(const QString &text, const QString &separator)
{
    // With KeepEmptyParts, "1,,2" gives three parts, and an empty text gives one empty part rather
    // than an empty list.
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive).toVector();
}

QVector<int> Common::splitToIntVector(const QString &text, const QString &separator)
{
    QVector<int> out;
    for (const QString &part : text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive)) {
        bool ok = false;
        // toInt itself tolerates surrounding blanks; a part that has them does not count as a number.
        if (part.isEmpty() || part.trimmed() != part)
            continue;
        // Parts that are not a whole base-10 number in int range, such as "abc", "1.5" or
        // "99999999999", are dropped without a word. "1,,x, 3" gives {1}.
        const int v = part.toInt(&ok, 10);
        if (ok)
            out.append(v);
    }
    return out;
}

std::string Common::urlEncode(const std::string &text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    // Works on bytes, not characters. Each UTF-8 byte other than letters, digits and - . _ ~
    // becomes %xx, so a space becomes %20, not "+".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, in lowercase: the byte 0xC3 gives "%c3".
            out += hex[c >> 4];
            out += hex[c & 0x0f];
        }
    }
    return out;
}

bool Common::isValidEmail(const QString &address)
{
    const QStringList parts = address.split("@", Qt::KeepEmptyParts);
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;
    const QStringList domain = parts[1].split(".", Qt::KeepEmptyParts);
    if (domain.size() < 2)
        return false;
    for (const QString &p : domain)
        if (p.isEmpty())
            return false;
    return true;
}

QString Common::getRandomDigits(int count)
{
    QString out;
    // A count of 0 or less gives an empty text. Leading zeros are kept, so a positive count always
    // gives exactly count digits.
    for (int i = 0; i < count; ++i)
        out += QChar('0' + static_cast<int>(QRandomGenerator64::global()->bounded(10)));
    return out;
}

QString Common::maskSecret(const QString &secret)
{
    if (secret.isEmpty())
        return secret;
    // A 20-character secret keeps 4 on each side, "abcd***wxyz(20)". A 10-character secret keeps
    // 2. Anything shorter than 8 gives only "***", with no length.
    const int keep = secret.size() >= 16 ? 4 : (secret.size() >= 8 ? 2 : 0);
    if (keep == 0)
        return QString("***");
    return secret.left(keep) + "***" + secret.right(keep) + QString("(%1)").arg(secret.size());
}

QString Common::getDefaultFontFamily()
{
    return QString::fromUtf8("微软雅黑");
}

QString Common::fontFamilyFromFile(const QString &path)
{
    // A file is registered once: every transcript row asks for its columns' fonts, and registering the
    // same file again reads it whole and adds another copy to the font database.
    static QMutex mutex;
    static QHash<QString, QString> registered;
    {
        QMutexLocker lock(&mutex);
        const auto it = registered.constFind(path);
        if (it != registered.constEnd())
            return it.value();
    }
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    // Failures are not remembered, so a missing file is tried again on every call.
    if (families.isEmpty()) {
        // Missing or unreadable font file: keep the interface font rather than an empty family.
        qWarning() << "getLangFont: no font family in" << path << ", using the default family";
        return Common::getDefaultFontFamily();
    }
    QMutexLocker lock(&mutex);
    // Only the first family is kept, even when the file holds several.
    registered.insert(path, families.first());
    return families.first();
}

namespace {
QString familyFromFile(const QString &relativePath)
{
    // Paths are relative to the program's folder and must start with a slash.
    return Common::fontFamilyFromFile(QCoreApplication::applicationDirPath() + relativePath);
}
} // namespace

QFont Common::getLangFont(int langId)
{
    QFont font;
    // Ids that share a case share a font file; any id not listed gets the interface family.
    switch (langId) {
    case 2:
    case 67:
        font.setFamily(familyFromFile("/resources/ttf/NotoSans.ttf"));
        break;
    case 3:
        font.setFamily(familyFromFile("/resources/ttf/NotoSerifJP.ttf"));
        break;
    case 7:
        font.setFamily(familyFromFile("/resources/ttf/NotoSerifKR.ttf"));
        break;
    case 13:
    case 16:
        font.setFamily(familyFromFile("/resources/ttf/NotoNaskhArabic.ttf"));
        break;
    case 17:
        // Named directly rather than loaded from a bundled file, so it shows only where the system
        // has the font installed.
        font.setFamily("Mongolian Baiti");
        break;
    case 19:
        font.setFamily(familyFromFile("/resources/ttf/NotoSansMalayalam.ttf"));
        break;
    case 20:
        font.setFamily(familyFromFile("/resources/ttf/NotoSansThai.ttf"));
        break;
    case 22:
        font.setFamily(familyFromFile("/resources/ttf/NotoSansLaoLooped.ttf"));
        break;
    case 51:
        font.setFamily(familyFromFile("/resources/ttf/NotoSansKhmer.ttf"));
        break;
    default:
        font.setFamily(getDefaultFontFamily());
        break;
    }
    return font;
}

QString Common::getLangFontName(int langId, int languageType)
{
    const bool en = languageType == LanguageTypeEn;
    // The cases match getLangFont's; the Arabic and Mongolian names are the same in both interface
    // languages.
    switch (langId) {
    case 2:
    case 67:
        return en ? QString("Noto Sans") : QString::fromUtf8("思源黑体");
    case 3:
        return en ? QString("Noto Serif Japanese") : QString::fromUtf8("思源宋体-日语");
    case 7:
        return en ? QString("Noto Serif Korean") : QString::fromUtf8("思源宋体-韩语");
    case 13:
    case 16:
        return QString("Noto Naskh Arabic");
    case 17:
        return QString("Mongolian Baiti");
    case 19:
        return en ? QString("Noto Sans Malayalam") : QString::fromUtf8("思源黑体-马来语");
    case 20:
        return en ? QString("Noto Sans Thai") : QString::fromUtf8("思源黑体-泰语");
    case 22:
        return en ? QString("Noto Sans Lao Looped") : QString::fromUtf8("思源黑体-老挝语");
    case 51:
        return en ? QString("Noto Sans Khmer") : QString::fromUtf8("思源黑体-高棉语");
    default:
        // The English default name is followed by a zero-width non-joiner, so the text differs
        // from the plain family name while looking the same.
        return en ? QString("Microsoft YaHei") + QChar(0x200C) : QString::fromUtf8("微软雅黑");
    }
}

void Common::getLocalMacAndIp(QString &mac, QString &ip)
{
    // Both outputs start empty and stay empty when no interface qualifies.
    mac.clear();
    ip.clear();
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        // The MAC comes from the first qualifying interface that has one, while the IPv4 address
        // is taken as interfaces are scanned; the two can come from different interfaces.
        if (mac.isEmpty() && !iface.hardwareAddress().isEmpty())
            mac = iface.hardwareAddress();
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && a.toString() != "127.0.0.1") {
                ip = a.toString();
                break;
            }
        }
        if (!mac.isEmpty() && !ip.isEmpty())
            break;
    }
}

bool Common::isProcessRunning(const QString &exeName)
{
    return platform::isProcessRunning(exeName);
}

double Common::getCurScaleFactor()
{
    return s_curScaleFactor;
}

void Common::setCurScaleFactor(double factor)
{
    // Stored as given, with no check for zero or negative values.
    s_curScaleFactor = factor;
}

double Common::getCurCeilScaleFactor()
{
    return s_curCeilScaleFactor;
}

void Common::setCurCeilScaleFactor(double factor)
{
    s_curCeilScaleFactor = factor;
}

bool Common::isUnSupportDetectLang(int langId)
{
    // Reads config.ini again on every call, through Config.
    return Config::IsUnSupportDetectLang(langId);
}

int Common::getTypingInterval(int langId, bool isSourceLang)
{
    // Ids without a case, unknown ones included, take the default pair of 80 and 60.
    switch (langId) {
    case 1: // Chinese
    case 45:
    case 46:
        return isSourceLang ? 120 : 100;
    case 3: // Japanese
    case 7: // Korean
        return isSourceLang ? 90 : 70;
    case 82:
        return isSourceLang ? 70 : 50;
    default:
        return isSourceLang ? 80 : 60;
    }
}

int Common::normalizeLanguageType(int value)
{
    return value == LanguageTypeEn ? LanguageTypeEn : LanguageTypeZh;
}

int Common::readLanguageType()
{
    // An empty or non-numeric value turns into 0 through toInt, which normalises to Chinese.
    return normalizeLanguageType(Config::GetDefaultLanguage().toInt());
}
