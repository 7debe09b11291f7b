#pragma once

// The per-user settings store: a fresh QSettings (native format, user scope; on Linux an INI file under
// $XDG_CONFIG_HOME/zembrin/) for every read or write, organisation "zembrin". Version-wide keys live under
// "Varnolt_" + app/version, per-account keys under "Varnolt_" + the signed-in account name. Nothing is
// cached here: the main window keeps the values it needs in its members. GUI thread.

#include <QString>
#include <QVector>

#include <functional>

class MyLangCode;

class UserSettingsStore
{
public:
    static constexpr const char *kOrganisation = "zembrin";
    static constexpr int kMaxRecentlyUsedLangs = 3;

    // "Varnolt_" + app/version.
    static QString versionAppName();
    // "Varnolt_" + the account name, with "/", "\" and "%" percent-encoded so that a name can never leave
    // the store's folder or make a sub-folder of it.
    static QString accountAppName(const QString &username);

    // loginAccount (version-wide).
    static QString loadLoginAccount();
    static void saveLoginAccount(const QString &account);

    // firstShowAccurateTransFlag (version-wide): true while the explanation is still to be shown.
    static bool loadFirstShowAccurateTrans();
    static void saveAccurateTransShown();

    // notRemindAgainFlags (per account).
    static QVector<QString> loadNotRemindAgainFlags(const QString &username);
    static void saveNotRemindAgainFlags(const QString &username, const QVector<QString> &flags);
    // The highest version of the list as stored (with its "v"), empty when none parses.
    static QString getMaxNotRemindAgainVersion(const QVector<QString> &flags);

    // recentlyUsedLangs (per account). known, when set, drops ids that it refuses.
    static QVector<int> loadRecentlyUsedLangs(const QString &username, const std::function<bool(int)> &known);
    static void saveRecentlyUsedLangs(const QString &username, const QVector<int> &langs);
    // Memory only: puts the id first, at most three kept; ids <= 0 or unknown to the table are ignored.
    static void addRecentlyUsedLang(QVector<int> &langs, int langId, const MyLangCode *table);

    // SpeakerStatusFlag (per account): "groupId_1_0". Both flags are false for another group.
    static void loadSpeakerStatusFlag(const QString &username, const QString &groupId, bool &isShowSpeaker,
                                      bool &isAlreadyUpdateMeetingSpeakerSwitch);
    static void saveSpeakerStatusFlag(const QString &username, const QString &groupId, bool isShowSpeaker,
                                      bool isAlreadyUpdateMeetingSpeakerSwitch);

    // Raw access for the few callers and tests that need it.
    static QString readString(const QString &appName, const QString &key, const QString &fallback = QString());
    static void writeString(const QString &appName, const QString &key, const QString &value);
};
