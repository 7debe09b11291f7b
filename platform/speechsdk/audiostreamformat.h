#pragma once

#include <cstdint>
#include <memory>

namespace speechsdk {
namespace Audio {

// The layout of PCM given to a push stream. The service takes 16 kHz, 16-bit, mono PCM only; any other
// format raises std::invalid_argument.
class AudioStreamFormat
{
public:
    static std::shared_ptr<AudioStreamFormat> getDefaultInputFormat(); // 16000 Hz, 16 bits, 1 channel
    static std::shared_ptr<AudioStreamFormat> getWaveFormatPCM(uint32_t samplesPerSecond,
                                                               uint8_t bitsPerSample = 16,
                                                               uint8_t channels = 1);
    uint32_t samplesPerSecond() const { return m_rate; }
    uint8_t bitsPerSample() const { return m_bits; }
    uint8_t channels() const { return m_channels; }
    uint32_t bytesPerSecond() const { return m_rate * m_bits / 8 * m_channels; }

private:
    AudioStreamFormat(uint32_t rate, uint8_t bits, uint8_t channels);
    uint32_t m_rate;
    uint8_t m_bits;
    uint8_t m_channels;
};

} // namespace Audio
} // namespace speechsdk
