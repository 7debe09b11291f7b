// The text helpers that read what the service sends: times, id lists, addresses.
#include "../../common/logcatcher.h"
#include "common.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool once = [] {
        static LogCatcher quiet(LogCatcher::Silent);
        return true;
    }();
    (void)once;
    const std::string raw(reinterpret_cast<const char *>(data), size);
    const QString text = QString::fromUtf8(raw.data(), static_cast<int>(raw.size()));
    Common::stringToSeconds(raw);
    Common::splitToIntVector(text, ",");
    Common::splitToStringVector(text, ",");
    Common::isValidEmail(text);
    const std::string encoded = Common::urlEncode(raw);
    if (encoded.size() < raw.size())
        __builtin_trap(); // encoding never shortens
    return 0;
}
