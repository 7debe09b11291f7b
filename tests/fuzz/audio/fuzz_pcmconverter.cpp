// Any device format and any byte stream, cut into arbitrary reads: the converter must never read out of
// bounds and must only ever hand out whole 16-bit samples.

#include "pcmconverter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    QAudioFormat f;
    static const int rates[] = {1, 8000, 11025, 16000, 22050, 44100, 48000, 96000, 192000};
    static const int sizes[] = {0, 8, 12, 16, 24, 32, 64};
    f.setSampleRate(rates[data[0] % 9]);
    f.setChannelCount(data[1] % 9);
    f.setSampleSize(sizes[data[2] % 7]);
    f.setSampleType(static_cast<QAudioFormat::SampleType>(data[3] % 4));
    f.setByteOrder(data[4] & 1 ? QAudioFormat::BigEndian : QAudioFormat::LittleEndian);
    f.setCodec(data[4] & 2 ? "audio/pcm" : "");
    const int step = 1 + data[5] % 97;
    PcmConverter c(f);
    for (size_t pos = 6; pos < size; pos += size_t(step)) {
        const size_t n = std::min(size - pos, size_t(step));
        const QByteArray out = c.convert(QByteArray(reinterpret_cast<const char *>(data + pos), int(n)));
        if (out.size() % 2 != 0)
            std::abort();
    }
    return 0;
}
