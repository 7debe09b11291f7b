#include "config.h"

#include "inifileedit.h"
#include "privatefiles.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace {

QString &pathOverride()
{
    static QString path;
    return path;
}

QString overridePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    return QString::fromLocal8Bit(qgetenv("VARNOLT_CONFIG"));
}

// The settings object lives only for the read: pool and recognition threads run no event loop, so a
// deferred delete would keep one object per call until the thread ends.
QVariant readValue(const QString &path, const QString &key, const QVariant &def = QVariant())
{
    QSettings settings(path, QSettings::IniFormat);
    return settings.value(key, def);
}

QVariant readKey(const QString &key, const QVariant &def = QVariant())
{
    return readValue(Config::GetConfigPath(), key, def);
}

// QSettings reads an unquoted value with commas ("57,92,98,104") as a string list, which QVariant turns
// into an empty text; such values are read back as the comma-joined text they were written as.
QString readText(const QString &key, const QVariant &def = QVariant())
{
    const QVariant v = readKey(key, def);
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(",");
    return v.toString();
}

} // namespace

QString Config::fileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("missing");
    if (info.isDir())
        return QStringLiteral("unreadable (a folder, not a file)");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable (" + file.errorString() + ")";
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return "unreadable (" + file.errorString() + ")";
    file.close();

    // The one format error Qt's reader knows, found here too: it reports it only on the first read of a
    // file in the process, and start-up has read a key before it asks.
    const QList<QByteArray> lines = content.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('[') && !line.contains(']'))
            return QString("not parsed (line %1: a section header without its closing \"]\")").arg(i + 1);
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() == QSettings::AccessError)
        return QStringLiteral("unreadable");
    if (settings.status() == QSettings::FormatError)
        return QStringLiteral("not parsed (not in the INI format)");
    // Qt's reader passes over what it does not understand, so a file in another encoding (UTF-16 from a
    // Windows editor) or of another kind gives no usable key without a word. Blank lines, comments and
    // section headers alone make a file without settings, which is fine.
    if (content.contains('\0'))
        return QStringLiteral("not parsed (not text: it holds NUL bytes, as a UTF-16 file does)");
    if (settings.allKeys().isEmpty()) {
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.trimmed();
            if (!line.isEmpty() && !line.startsWith(';') && !line.startsWith('#') && !line.startsWith('['))
                return QStringLiteral("not parsed (no \"key=value\" line could be read)");
        }
    }
    return QString();
}

QString Config::fileProblemLine()
{
    const QString path = GetConfigPath();
    const QString problem = fileProblem(path);
    if (problem.isEmpty())
        return QString();
    return "config.ini cannot be used: " + QDir::toNativeSeparators(path) + " is " + problem
           + "; settings that cannot be read take their defaults";
}

void Config::setPathOverride(const QString &path)
{
    pathOverride() = path;
}

QString Config::GetConfigPath()
{
    const QString o = overridePath();
    if (!o.isEmpty())
        return o;
    return QCoreApplication::applicationDirPath() + "/config.ini";
}

QString Config::GetAPIHost()
{
    return readText("api/host");
}

int Config::GetAPITimeout()
{
    return readKey("api/timeout", 0).toInt();
}

QString Config::GetAPIWebsocketURL()
{
    const QString v = readText("api/websocketurl");
    qDebug() << "Config::GetAPIWebsocketURL:" << v;
    return v;
}

namespace {
// The interface language chosen while config.ini could not be written (an installed, read-only copy) is
// kept per user, beside the user's other version-wide settings.
constexpr const char *kStoreOrganisation = "zembrin";
constexpr const char *kStoredLanguageKey = "defaultLanguage";

QString storeAppName()
{
    return "Varnolt_" + readText("app/version");
}
} // namespace

QString Config::GetDefaultLanguage()
{
    QString v = readText("app/defaultLanguage");
    // The user's choice stands only while the file still cannot take it: once it can, the file is the
    // installation's word again (the next choice is written there and the kept one dropped).
    const QString kept = QSettings(kStoreOrganisation, storeAppName()).value(kStoredLanguageKey).toString();
    if (!kept.isEmpty() && !IniFileEdit::isWritable(GetConfigPath()))
        v = kept;
    qDebug() << "Config::GetDefaultLanguage:" << v;
    return v;
}

int Config::SetDefaultLanguage(const QString &value)
{
    const QString path = GetConfigPath();
    QString why;
    QSettings store(kStoreOrganisation, storeAppName());
    if (IniFileEdit::setValue(path, "app", "defaultLanguage", value, &why)) {
        store.remove(kStoredLanguageKey);
    } else {
        store.setValue(kStoredLanguageKey, value);
        platform::keepSettingsPrivate(store);
        qWarning().noquote() << "Config::SetDefaultLanguage, config.ini cannot be written (" + why
                                    + "), the choice is kept for this user, path:" + path + ", value:" + value;
    }
    qDebug() << "Config::SetDefaultLanguage:" << value;
    return 0;
}

QString Config::GetConfigPathIn(const QString &appDir)
{
    const QString o = overridePath();
    if (!o.isEmpty())
        return o;
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())
        dir = appDir;
    return dir + "/config.ini";
}

bool Config::GetHighDpiScalingEnable(const QString &appDir)
{
    const bool v = readValue(GetConfigPathIn(appDir), "app/highDpiScalingEnable", true).toBool();
    qDebug() << "Config::GetHighDpiScalingEnable:" << v;
    return v;
}

int Config::GetKeySource()
{
    const int v = readKey("app/keysource", 1).toInt();
    qDebug() << "Config::GetKeySource:" << v;
    return v;
}

bool Config::GetRecognizingEnable()
{
    const bool v = readKey("app/recognizingEnable", true).toBool();
    qDebug() << "Config::GetRecognizingEnable:" << v;
    return v;
}

QString Config::GetReservationWebURL()
{
    const QString v = readText("app/reservationurl");
    qDebug() << "Config::GetReservationWebURL:" << v;
    return v;
}

QString Config::GetSegmentationStrategy()
{
    const QString v = readText("app/segmentationStrategy");
    qDebug() << "Config::GetSegmentationStrategy:" << v;
    return v;
}

int Config::GetSpeechMaxReConnectNum()
{
    const int v = readKey("app/speechmaxreconnectnum", 0).toInt();
    qDebug() << "Config::GetSpeechMaxReConnectNum:" << v;
    return v;
}

QString Config::GetSpeechMediaSource()
{
    const QString v = readText("app/speechMediaSource");
    qDebug() << "Config::GetSpeechMediaSource:" << v;
    return v;
}

int Config::GetSpeechPhraseWeight()
{
    const int v = readKey("app/speechPhraseWeight", 2).toInt();
    qDebug() << "Config::GetSpeechPhraseWeight:" << v;
    return v;
}

QString Config::GetSpeechProfanityOption()
{
    const QString v = readText("app/speechProfanityOption");
    qDebug() << "Config::GetSpeechProfanityOption:" << v;
    return v;
}

bool Config::GetSpeechTarLangsIncrementEnable()
{
    const bool v = readKey("app/speechTarLangsIncrementEnable", false).toBool();
    qDebug() << "Config::GetSpeechTarLangsIncrementEnable:" << v;
    return v;
}

bool Config::GetSpeechWasMediaEnable()
{
    const bool v = readKey("app/speechWasMediaEnable", true).toBool();
    qDebug() << "Config::GetSpeechWasMediaEnable:" << v;
    return v;
}

QString Config::GetStuWebCodeURL()
{
    const QString v = readText("app/stuwebcodeurl");
    qDebug() << "Config::GetStuWebCodeURL:" << v;
    return v;
}

QString Config::GetUnSupportDetectLangs()
{
    const QString v = readText("app/unsupportDetectLangs", "57,92,98,104");
    qDebug() << "Config::GetUnSupportDetectLangs:" << v;
    return v;
}

bool Config::IsUnSupportDetectLang(int langId)
{
    const QStringList parts = GetUnSupportDetectLangs().split(",", Qt::KeepEmptyParts, Qt::CaseSensitive);
    for (const QString &part : parts) {
        const QString t = part.trimmed();
        if (!t.isEmpty() && t.toInt(nullptr, 10) == langId)
            return true;
    }
    return false;
}

QString Config::GetVersion()
{
    const QString v = readText("app/version");
    qDebug() << "Config::GetVersion:" << v;
    return v;
}

QString Config::GetWebURL()
{
    const QString v = readText("app/weburl");
    qDebug() << "Config::GetWebURL:" << v;
    return v;
}

bool Config::GetClearHttpCache()
{
    const bool v = readKey("debug/clearHttpCache", true).toBool();
    qDebug() << "Config::GetClearHttpCache:" << v;
    return v;
}

bool Config::GetLogEnable()
{
    const bool v = readKey("debug/log", false).toBool();
    qDebug() << "Config::GetLogEnable:" << v;
    return v;
}

int Config::GetLogLevel()
{
    const int v = readKey("debug/logLevel", 0).toInt();
    qDebug() << "Config::GetLogLevel:" << v;
    return v;
}

bool Config::GetTestEnable()
{
    const bool v = readKey("debug/test", false).toBool();
    qDebug() << "Config::GetTestEnable:" << v;
    return v;
}

bool Config::GetWebEngineDisableGpu()
{
    return GetWebEngineDisableGpu(QString());
}

bool Config::GetWebEngineDisableGpu(const QString &appDir)
{
    const bool v = readValue(GetConfigPathIn(appDir), "debug/webEngineDisableGpu", false).toBool();
    qDebug() << "Config::GetWebEngineDisableGpu:" << v;
    return v;
}

bool Config::GetWebURLPreLoad()
{
    const bool v = readKey("debug/weburlpreload", true).toBool();
    qDebug() << "Config::GetWebURLPreLoad:" << v;
    return v;
}
