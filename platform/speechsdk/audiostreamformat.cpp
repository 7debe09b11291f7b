/*
 * Creates stream formats but accepts only 16000 Hz, 16-bit mono PCM; the default format is exactly
 * that one.
 */
#include "audiostreamformat.h"

#include <stdexcept>
#include <string>

namespace speechsdk {
namespace Audio {

AudioStreamFormat::AudioStreamFormat(uint32_t rate, uint8_t bits, uint8_t channels)
    : m_rate(rate)
    , m_bits(bits)
    , m_channels(channels)
{
}

std::shared_ptr<AudioStreamFormat> AudioStreamFormat::getDefaultInputFormat()
{
    return getWaveFormatPCM(16000, 16, 1);
}

std::shared_ptr<AudioStreamFormat> AudioStreamFormat::getWaveFormatPCM(uint32_t samplesPerSecond,
                                                                       uint8_t bitsPerSample, uint8_t channels)
{
    // A mismatch in any field is rejected, and the message names all three values: (44100, 16, 1)
    // throws. Every accepted format therefore has bytesPerSecond 16000*16/8*1 = 32000.
    if (samplesPerSecond != 16000 || bitsPerSample != 16 || channels != 1)
        throw std::invalid_argument("audio format: only 16000 Hz, 16-bit, mono PCM is supported (got " +
                                    std::to_string(samplesPerSecond) + " Hz, " + std::to_string(bitsPerSample) +
                                    " bits, " + std::to_string(channels) + " channels)");
    // The constructor is private and make_shared cannot reach it, so plain new is used.
    return std::shared_ptr<AudioStreamFormat>(new AudioStreamFormat(samplesPerSecond, bitsPerSample, channels));
}

} // namespace Audio
} // namespace speechsdk
