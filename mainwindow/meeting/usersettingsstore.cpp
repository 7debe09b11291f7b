/*
 * Reads and writes per-user settings through a fresh QSettings on every call, keyed by an app name
 * built from either the build version or the escaped account name. Lists are stored as
 * comma-joined text and split again on load; the speaker flags are one underscore-joined string
 * checked against the current group. getMaxNotRemindAgainVersion uses the local version parser and
 * comparator to find the list's highest entry, which the load writes to its log. Every write goes
 * through writeString, which passes the settings object to platform::keepSettingsPrivate after
 * setValue.
 */
#include "usersettingsstore.h"

#include "common.h"
#include "config.h"
#include "mylangcode.h"
#include "privatefiles.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace {

const char *const kLoginAccount = "loginAccount";
const char *const kFirstShowAccurateTrans = "firstShowAccurateTransFlag";
const char *const kNotRemindAgain = "notRemindAgainFlags";
const char *const kRecentlyUsedLangs = "recentlyUsedLangs";
const char *const kSpeakerStatus = "SpeakerStatusFlag";

// A version number: decimal numbers joined by ".", the whole text and nothing else. (QVersionNumber's
// inline storage reads wrongly under GCC 12 at -O2, so the few lines are our own.)
bool parseVersion(const QString &text, QVector<int> &segments)
{
    // The pattern is anchored, so text such as "1.2a" or "1..2" fails as a whole. It is static, so
    // it is compiled only once. A leading "v" must already have been stripped by the caller.
    static const QRegularExpression re(QRegularExpression::anchoredPattern("\\d+(\\.\\d+)*"));
    if (!re.match(text).hasMatch())
        return false;
    for (const QString &part : text.split('.')) {
        bool ok = false;
        // toInt can still fail on a segment too large for int, such as "99999999999", and the
        // whole version is then rejected.
        const int n = part.toInt(&ok);
        if (!ok)
            return false;
        segments.append(n);
    }
    return true;
}

// Segment by segment; with a common prefix equal, the longer version is the greater.
int compareVersions(const QVector<int> &a, const QVector<int> &b)
{
    for (int i = 0; i < a.size() && i < b.size(); ++i)
        if (a.at(i) != b.at(i))
            return a.at(i) < b.at(i) ? -1 : 1;
    // Example: [1,2] against [1,2,0] gives -1, so "1.2.0" ranks above "1.2".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

QString UserSettingsStore::versionAppName()
{
    return "Varnolt_" + Config::GetVersion();
}

QString UserSettingsStore::accountAppName(const QString &username)
{
    QString safe;
    for (const QChar c : username) {
        // Only these three characters are escaped, each as "%" and two hex digits of its code, so
        // "a/b" becomes "a%2Fb". Escaping "%" itself keeps a literal "%2F" in a name from mapping
        // to the same app name as "/".
        if (c == '%' || c == '/' || c == '\\')
            safe += QString::asprintf("%%%02X", c.unicode());
        else
            safe += c;
    }
    return "Varnolt_" + safe;
}

QString UserSettingsStore::readString(const QString &appName, const QString &key, const QString &fallback)
{
    QSettings settings(QString::fromLatin1(kOrganisation), appName);
    return settings.value(key, fallback).toString();
}

void UserSettingsStore::writeString(const QString &appName, const QString &key, const QString &value)
{
    QSettings settings(QString::fromLatin1(kOrganisation), appName);
    settings.setValue(key, value);
    platform::keepSettingsPrivate(settings);
}

QString UserSettingsStore::loadLoginAccount()
{
    const QString app = versionAppName();
    const QString account = readString(app, kLoginAccount);
    qInfo().noquote() << "loadLoginAccount, key:" + app + ", account:" + account;
    return account;
}

void UserSettingsStore::saveLoginAccount(const QString &account)
{
    const QString app = versionAppName();
    writeString(app, kLoginAccount, account);
    qInfo().noquote() << "saveLoginAccount, key:" + app + ", account:" + account;
}

bool UserSettingsStore::loadFirstShowAccurateTrans()
{
    QSettings settings(QString::fromLatin1(kOrganisation), versionAppName());
    // A missing key reads as 1, so the explanation is due on first use. saveAccurateTransShown
    // stores the text "0", which toInt turns back into 0.
    return settings.value(kFirstShowAccurateTrans, 1).toInt() == 1;
}

void UserSettingsStore::saveAccurateTransShown()
{
    writeString(versionAppName(), kFirstShowAccurateTrans, QStringLiteral("0"));
}

QVector<QString> UserSettingsStore::loadNotRemindAgainFlags(const QString &username)
{
    const QString app = accountAppName(username);
    const QString stored = readString(app, kNotRemindAgain);
    QVector<QString> flags;
    // Empty entries are kept as stored, so "1.0,,2.0" loads three entries with an empty one in the
    // middle.
    for (const QString &part : stored.split(',', Qt::KeepEmptyParts))
        flags.append(part);
    qInfo().noquote() << "loadNotRemindAgainFlag, key:" + app + ", flagList:" + stored
                             + ", notRemindAgainFlags:" + QStringList(flags.toList()).join(',')
                             + ", maxVersion:" + getMaxNotRemindAgainVersion(flags);
    return flags;
}

void UserSettingsStore::saveNotRemindAgainFlags(const QString &username, const QVector<QString> &flags)
{
    const QString app = accountAppName(username);
    const QString joined = QStringList(flags.toList()).join(',');
    writeString(app, kNotRemindAgain, joined);
    qInfo().noquote() << "saveNotRemindAgainFlag, key:" + app + ", notRemindAgainFlags:" + joined;
}

QString UserSettingsStore::getMaxNotRemindAgainVersion(const QVector<QString> &flags)
{
    QString best;
    QVector<int> bestSegments;
    for (const QString &entry : flags) {
        // The returned entry is the trimmed text, "v" included, but only the numeric segments are
        // compared. For example, "v1.10" beats "1.9" because 10 > 9.
        const QString trimmed = entry.trimmed();
        QString rest = trimmed;
        if (rest.startsWith('v') || rest.startsWith('V'))
            rest = rest.mid(1);
        QVector<int> segments;
        if (!parseVersion(rest, segments))
            continue;
        // An empty best marks the first entry that parses. A later entry with equal segments does
        // not replace it, so the first of equal versions wins.
        if (best.isEmpty() || compareVersions(segments, bestSegments) > 0) {
            best = trimmed;
            bestSegments = segments;
        }
    }
    return best;
}

QVector<int> UserSettingsStore::loadRecentlyUsedLangs(const QString &username, const std::function<bool(int)> &known)
{
    const QString app = accountAppName(username);
    const QString stored = readString(app, kRecentlyUsedLangs);
    QVector<int> langs;
    // Parts that fail toInt, repeats, and ids refused by known (when it is set) are skipped, and
    // first-seen order is kept. Example: "5,x,5,7" loads [5,7].
    for (const QString &part : stored.split(',')) {
        bool ok = false;
        const int id = part.toInt(&ok, 10);
        if (!ok || langs.contains(id) || (known && !known(id)))
            continue;
        langs.append(id);
    }
    qInfo().noquote() << "loadRecentlyUsedLangs, key:" + app + ", langList:" + stored
                             + ", recentlyUsedLangs:" + Common::joinIntVector(langs, ",");
    return langs;
}

void UserSettingsStore::saveRecentlyUsedLangs(const QString &username, const QVector<int> &langs)
{
    const QString app = accountAppName(username);
    const QString joined = Common::joinIntVector(langs, ",");
    writeString(app, kRecentlyUsedLangs, joined);
    qInfo().noquote() << "saveRecentlyUsedLangs, key:" + app + ", recentlyUsedLangs:" + joined;
}

void UserSettingsStore::addRecentlyUsedLang(QVector<int> &langs, int langId, const MyLangCode *table)
{
    if (langId <= 0 || !table || !table->containsLangId(langId))
        return;
    // removeOne before prepend moves an existing id to the front instead of duplicating it.
    // Example: [4,7,9] plus 9 gives [9,4,7]; plus 2 gives [2,4,7,9], trimmed to [2,4,7].
    langs.removeOne(langId);
    langs.prepend(langId);
    while (langs.size() > kMaxRecentlyUsedLangs)
        langs.removeLast();
}

void UserSettingsStore::loadSpeakerStatusFlag(const QString &username, const QString &groupId, bool &isShowSpeaker,
                                              bool &isAlreadyUpdateMeetingSpeakerSwitch)
{
    const QString app = accountAppName(username);
    const QString value = readString(app, kSpeakerStatus);
    // parts.value returns an empty string for a missing index, so a short or missing value reads
    // both flags as false.
    const QStringList parts = value.split('_');
    const QString savedGroupId = parts.value(0);
    isShowSpeaker = parts.value(1).toInt() == 1;
    isAlreadyUpdateMeetingSpeakerSwitch = parts.value(2).toInt() == 1;
    qInfo().noquote() << "loadSpeakerStatusFlag, key:" + app + ", flagList:" + value + ", SpeakerStatusFlag:" + value
                             + ", groupId:" + groupId + ", saved_groupId:" + savedGroupId
                             + ", isShowSpeaker:" + QString::number(isShowSpeaker)
                             + ", isAlreadyUpdateMeetingSpeakerSwitch:"
                             + QString::number(isAlreadyUpdateMeetingSpeakerSwitch);
    // The flags are logged as read, then cleared when they were saved for another group. For
    // example, a stored "g1_1_1" loaded for group "g2" gives false and false.
    if (savedGroupId != groupId) {
        isShowSpeaker = false;
        isAlreadyUpdateMeetingSpeakerSwitch = false;
    }
}

void UserSettingsStore::saveSpeakerStatusFlag(const QString &username, const QString &groupId, bool isShowSpeaker,
                                              bool isAlreadyUpdateMeetingSpeakerSwitch)
{
    // Nothing is written without a group, so the value saved for the last group stays.
    if (groupId.isEmpty())
        return;
    const QString app = accountAppName(username);
    const QString value = groupId + "_" + (isShowSpeaker ? "1" : "0") + "_"
                          + (isAlreadyUpdateMeetingSpeakerSwitch ? "1" : "0");
    writeString(app, kSpeakerStatus, value);
    qInfo().noquote() << "saveSpeakerStatusFlag, key:" + app + ", SpeakerStatusFlag:" + value;
}
