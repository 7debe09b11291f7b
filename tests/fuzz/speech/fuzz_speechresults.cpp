// Feeds arbitrary SDK results (speaker ids, language codes, offsets, durations, reasons, translations) and
// arbitrary cut ranges through the speech driver's result rules and its PCM cache.

#include "../../common/logcatcher.h"
#include "config.h"
#include "speechtrans.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Cursor over the fuzzer input. Reads past the end yield zero bytes instead of failing, so every
// field gets a value however short the input.
class Reader
{
public:
    Reader(const uint8_t *d, size_t n)
        : m_d(d)
        , m_n(n)
    {
    }
    // Eight bytes, most significant first: 01 02 … 08 gives 0x0102030405060708. If only 0xFF is
    // left, the missing bytes read as zero and give 0xFF00000000000000.
    uint64_t u64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | byte();
        return v;
    }
    uint8_t byte() { return m_pos < m_n ? m_d[m_pos++] : 0; }
    std::string str()
    {
        // Length is 0 to 23, taken from one byte; for example, 30 gives 6.
        const size_t len = byte() % 24;
        std::string s;
        for (size_t i = 0; i < len; ++i)
            s.push_back(static_cast<char>(byte()));
        return s;
    }

private:
    const uint8_t *m_d;
    size_t m_n;
    size_t m_pos = 0;
};

// Built once and never deleted, so the driver's state carries from one input to the next. The 200
// pushed chunks of 640 bytes (128,000 bytes) give the PCM cache audio for the range reads.
SpeechTrans *driver()
{
    static SpeechTrans *st = [] {
        static int argc = 1;
        static char name[] = "fuzz";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        static LogCatcher quiet(LogCatcher::Silent);
        Config::setPathOverride("/nonexistent/config.ini");
        auto *s = new SpeechTrans(SpeechInputSType_STREAM, "", "", nullptr, true);
        s->setTargetLanguages({{"de", 4}, {"en", 2}});
        for (int i = 0; i < 200; ++i)
            s->slot_pushStream(QByteArray(640, static_cast<char>(i)));
        return s;
    }();
    return st;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SpeechTrans *st = driver();
    Reader r(data, size);

    SpeechResultData d;
    d.speakerId = r.str();
    d.langCode = r.str();
    d.text = QString::fromUtf8(QByteArray::fromStdString(r.str()));
    d.offset = r.u64();
    d.duration = r.u64();
    d.reason = static_cast<int8_t>(r.byte());
    d.translations.emplace_back(r.str(), r.str());

    SpeechTrans::TranslationHandlerContext tctx;
    tctx.fromLanguages.insert(QString::fromStdString(r.str()), static_cast<int8_t>(r.byte()));
    SpeechTrans::DiarizationHandlerContext dctx;
    // Kept below 1,000,000.
    dctx.streamBaseByte = r.u64() % 1000000;

    // The same record passes through all four result handlers in turn.
    st->onRecognizing(d, tctx);
    st->onRecognized(d, tctx);
    st->onTranscribing(d, dctx);
    st->onTranscribed(d, dctx);
    // Full 64-bit values cast to qint64 can be negative or huge, so out-of-range cuts reach the
    // cache.
    const QByteArray pcm = st->getPcmAudioByStreamRange(static_cast<qint64>(r.u64()), static_cast<qint64>(r.u64()),
                                                        r.u64());
    // A result over 12,800,000 bytes traps, which the fuzzer reports as a crash.
    if (pcm.size() > 12800000)
        __builtin_trap();
    // On an odd byte, pushes 0 to 1,785 bytes (255 × 7), growing the cache for later inputs.
    if (r.byte() & 1)
        st->slot_pushStream(QByteArray(r.byte() * 7, 'x'));
    return 0;
}
