// config.ini as someone may have edited it: every getter must return without crashing, and the interface
// language written into it changes nothing but its own line (applying the same change again changes
// nothing at all).
// Seeds: corpus/configini/ (the shipped template and edited variants). Run with a scratch folder first, so
// that new inputs do not land in the tree:
//   build-fuzz/bin/fuzz_configini -max_total_time=60 /tmp/configini tests/fuzz/app/corpus/configini
#include "../../common/logcatcher.h"
#include "config.h"
#include "inifileedit.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static bool once = [] {
        static LogCatcher quiet(LogCatcher::Silent);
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
    Config::GetAPIWebsocketURL();
    Config::GetDefaultLanguage();
    Config::GetHighDpiScalingEnable(QString());
    Config::GetKeySource();
    Config::GetRecognizingEnable();
    Config::GetReservationWebURL();
    Config::GetSegmentationStrategy();
    Config::GetSpeechMaxReConnectNum();
    Config::GetSpeechMediaSource();
    Config::GetSpeechPhraseWeight();
    Config::GetSpeechProfanityOption();
    Config::GetSpeechTarLangsIncrementEnable();
    Config::GetSpeechWasMediaEnable();
    Config::GetStuWebCodeURL();
    Config::GetUnSupportDetectLangs();
    Config::IsUnSupportDetectLang(57);
    Config::IsUnSupportDetectLang(0);
    Config::GetVersion();
    Config::GetWebURL();
    Config::GetClearHttpCache();
    Config::GetLogEnable();
    Config::GetLogLevel();
    Config::GetTestEnable();
    Config::GetWebEngineDisableGpu(QString());
    Config::GetWebURLPreLoad();

    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<int>(size));
    const QByteArray edited = IniFileEdit::withValue(text, "app", "defaultLanguage", "2");
    if (IniFileEdit::withValue(edited, "app", "defaultLanguage", "2") != edited)
        __builtin_trap();
    return 0;
}
