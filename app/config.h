#pragma once

#include <QString>

// Read access to config.ini beside the executable. Every getter opens the file afresh, so an edit takes
// effect at the next read of that key; nothing is cached.
class Config
{
public:
    static QString GetConfigPath();
    // The path for the getters that run before the application object exists: the application's folder
    // is not known yet, so the caller names the executable's folder (used when the application's is empty).
    static QString GetConfigPathIn(const QString &appDir);

    // Why the file at path cannot serve as config.ini: "missing", "unreadable (...)" or "not parsed
    // (...)"; empty when it can. The getters still read such a file as best they can (defaults for what
    // is not there); this only lets start-up say so.
    static QString fileProblem(const QString &path);
    // The one line start-up writes when config.ini cannot be used: the path looked for and why. Empty
    // when the file is fine.
    static QString fileProblemLine();

    static QString GetAPIHost();
    static int GetAPITimeout();
    static QString GetAPIWebsocketURL();
    static QString GetDefaultLanguage();
    static int SetDefaultLanguage(const QString &value);
    static bool GetHighDpiScalingEnable(const QString &appDir);
    static int GetKeySource();
    static bool GetRecognizingEnable();
    static QString GetReservationWebURL();
    static QString GetSegmentationStrategy();
    static int GetSpeechMaxReConnectNum();
    static QString GetSpeechMediaSource();
    static int GetSpeechPhraseWeight();
    static QString GetSpeechProfanityOption();
    static bool GetSpeechTarLangsIncrementEnable();
    static bool GetSpeechWasMediaEnable();
    static QString GetStuWebCodeURL();
    static QString GetUnSupportDetectLangs();
    static bool IsUnSupportDetectLang(int langId);
    static QString GetVersion();
    static QString GetWebURL();
    static bool GetClearHttpCache();
    static bool GetLogEnable();
    static int GetLogLevel();
    static bool GetTestEnable();
    static bool GetWebEngineDisableGpu();
    // Start-up reads it before the application object exists, from the executable's folder.
    static bool GetWebEngineDisableGpu(const QString &appDir);
    static bool GetWebURLPreLoad();

    // For tests and for running several copies from one build: a config.ini elsewhere than beside the
    // executable. The environment variable VARNOLT_CONFIG does the same for a whole process.
    static void setPathOverride(const QString &path);
};
