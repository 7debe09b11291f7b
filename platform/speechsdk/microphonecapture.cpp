#include "microphonecapture.h"

#include "refusedretry.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <QLoggingCategory>

#include <stdexcept>
#include <string>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcSpeechSdk)

namespace speechsdk {
namespace detail {

MicrophoneCapture::MicrophoneCapture(std::shared_ptr<Audio::PushAudioInputStream> stream)
    : m_stream(std::move(stream))
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = 16000;
    spec.channels = 1;
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = 640; // 20 ms, so results are not delayed by capture buffering
    int error = 0;
    // A busy server refuses a connection for a moment: tried again while the server is there.
    pulse::RefusedRetry retry;
    do {
        // NULL, not "", names the default source.
        m_pa = pa_simple_new(nullptr, "varnolt-speech", PA_STREAM_RECORD, nullptr, "speech", &spec, nullptr, &attr,
                             &error);
    } while (!m_pa && retry.again(error));
    if (!m_pa)
        throw std::runtime_error(std::string("microphone: cannot open the default source: ") + pa_strerror(error));
    m_thread = std::thread([this] { loop(); });
}

MicrophoneCapture::~MicrophoneCapture()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join(); // a read returns within 20 ms
    if (m_pa)
        pa_simple_free(m_pa);
}

void MicrophoneCapture::loop()
{
    std::vector<uint8_t> buf(640);
    while (!m_stop) {
        int error = 0;
        if (pa_simple_read(m_pa, buf.data(), buf.size(), &error) < 0) {
            qCWarning(lcSpeechSdk) << "microphone: read failed:" << pa_strerror(error);
            break;
        }
        try {
            m_stream->write(buf.data(), static_cast<uint32_t>(buf.size()));
        } catch (const std::exception &e) {
            qCWarning(lcSpeechSdk) << "microphone: audio dropped:" << e.what();
            if (m_stream->isClosed())
                break;
        }
    }
}

} // namespace detail
} // namespace speechsdk
