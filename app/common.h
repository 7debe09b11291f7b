#pragma once

#include <QFont>
#include <QString>
#include <QVector>

#include <string>

class QWidget;
struct DeskShow2SettingInfo;

enum LanguageType { LanguageTypeZh = 1, LanguageTypeEn = 2 };

// The interface language as an int that only ever holds 1 or 2: whatever is stored (0 from an absent
// app/defaultLanguage, a stray value from an edited file) reads back as Chinese unless it is 2, so
// every window agrees on what it shows.
class LanguageTypeValue
{
public:
    constexpr LanguageTypeValue(int value = LanguageTypeZh)
        : m_value(value == LanguageTypeEn ? LanguageTypeEn : LanguageTypeZh)
    {
    }
    LanguageTypeValue &operator=(int value)
    {
        m_value = value == LanguageTypeEn ? LanguageTypeEn : LanguageTypeZh;
        return *this;
    }
    constexpr operator int() const { return m_value; }

private:
    int m_value;
};

// Process-wide values shared by several windows (GUI thread only).
extern QVector<int> g_recentlyUsedLangs;
extern LanguageTypeValue g_languageType; // LanguageType: 1 Chinese, 2 English

// Small shared services: data folder, fonts, list and text helpers, time, network, process, scale.
class Common
{
public:
    // Files and folders
    static QString getAppDataPath();
    static bool ensureDirExists(const QString &path);
    static QVector<QString> readAllLines(const QString &path);
    static QString readFirstLine(const QString &path);
    static QString getCurrentLogoPath(bool full);
    static QString getTmpLogoPath(bool full);
    static QString getDefaultLogoPath(bool full);

    // The default style record of the compact (false) or full-screen (true) subtitle window. Makes the
    // data folder's "logo" folder when it is missing; reads the refined-translation switch of g_userInfo
    // as it stands at the call.
    static DeskShow2SettingInfo getDefaultSettingInfo(bool isFull);

    // Time
    static qint64 getCurrentSeconds();
    static qint64 getCurrentMilliseconds();
    // Milliseconds of a monotonic clock with an arbitrary origin: for intervals that a step of the wall
    // clock (a time sync) must not stretch or reverse. Never compare them with wall-clock times.
    static qint64 getSteadyMilliseconds();
    static std::string formatDuration(qint64 seconds, int type);
    static std::string formatDate(qint64 seconds);
    static qint64 stringToSeconds(const std::string &text);
    static qint64 waitWithEvents(int milliseconds);

    // Lists and text
    static bool containsInt(const QVector<int> &list, int value);
    static bool containsString(const QVector<QString> &list, const QString &value);
    static bool isSameIntList(const QVector<int> &a, const QVector<int> &b);
    static bool isSameStringList(const QVector<QString> &a, const QVector<QString> &b);
    static QString joinIntVector(const QVector<int> &list, const QString &separator);
    static QString joinStringVector(const QVector<QString> &list, const QString &separator);
    static QVector<QString> splitToStringVector(const QString &text, const QString &separator);
    static QVector<int> splitToIntVector(const QString &text, const QString &separator);
    static std::string urlEncode(const std::string &text);
    static bool isValidEmail(const QString &address);
    static QString getRandomDigits(int count);

    // Keeps the first and last few characters of a token, key or signature so that a log line still tells
    // two values apart without giving either away. Never for a password: LogMask::maskPassword.
    static QString maskSecret(const QString &secret);

    // Fonts
    static QString getDefaultFontFamily();
    static void setWidgetFont(QWidget *widget, const QFont &font);
    static QFont getLangFont(int langId);
    // The first family of a font file, registered with the application; the interface's family when the
    // file is missing or holds no font.
    static QString fontFamilyFromFile(const QString &path);
    static QString getLangFontName(int langId, int languageType);

    // System
    static void getLocalMacAndIp(QString &mac, QString &ip);
    static bool isProcessRunning(const QString &exeName);

    // Scale factors of the main window's screen
    static double getCurScaleFactor();
    static void setCurScaleFactor(double factor);
    static double getCurCeilScaleFactor();
    static void setCurCeilScaleFactor(double factor);

    // Languages
    static bool isUnSupportDetectLang(int langId);
    // Milliseconds between two typed tokens of a subtitle in a language; the spoken language (source)
    // types a little slower than its translations.
    static int getTypingInterval(int langId, bool isSourceLang);
    // The interface language as every window must read it: 2 is English, anything else (0 from an absent
    // app/defaultLanguage, or garbage) is Chinese, 1.
    static int normalizeLanguageType(int value);
    // app/defaultLanguage read and normalised.
    static int readLanguageType();
};
