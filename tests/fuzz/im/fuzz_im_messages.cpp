// Arbitrary text as a batch of received messages: parsing must never crash or throw, whatever arrives.

#include "../../common/logcatcher.h"
#include "improcessor.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every element logs a line; the fuzzer wants speed, not text.
    static LogCatcher quiet(LogCatcher::Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static IMProcessor im(nullptr, "1", "sig");
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    im.parseMsg("u", "g", text, "0", 2);
    return 0;
}
