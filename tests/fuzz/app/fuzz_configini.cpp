// config.ini as someone may have edited it: every getter must return without crashing.
#include "config.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static bool once = [] {
        qInstallMessageHandler(quiet);
        Config::setPathOverride(dir.filePath("config.ini"));
        return true;
    }();
    (void)once;
    {
        QFile f(dir.filePath("config.ini"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    Config::GetAPIHost();
    Config::GetAPITimeout();
    Config::GetKeySource();
    Config::GetLogLevel();
    Config::GetLogEnable();
    Config::GetVersion();
    Config::GetUnSupportDetectLangs();
    Config::IsUnSupportDetectLang(57);
    Config::GetHighDpiScalingEnable(QString());
    return 0;
}
