/*
 * Reads a whole WAV file into memory, checks its format, extracts the PCM bytes, and feeds them
 * from a background thread into a push stream in 3200-byte pieces. Before each piece the thread
 * waits on the stream, and it retries any piece the stream refuses. After the last piece it closes
 * the stream. The destructor sets a stop flag and wakes the stream, so the thread can leave its
 * wait before being joined.
 */
#include "wavfilesource.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace speechsdk {
namespace detail {

namespace {
// These are little-endian reads, the byte order RIFF uses for its integers; callers make sure the
// bytes exist.
uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}
} // namespace

std::vector<uint8_t> WavFileSource::parse(const std::vector<uint8_t> &file)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("wav file: not a RIFF/WAVE file");
    size_t pos = 12;
    bool haveFormat = false;
    // Walks the chunks by their 8-byte headers, a 4-byte id followed by a 4-byte size; chunks that
    // are neither format nor data are skipped.
    while (pos + 8 <= file.size()) {
        const uint8_t *chunk = file.data() + pos;
        const uint32_t size = le32(chunk + 4);
        const size_t body = pos + 8;
        const size_t available = file.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The 16 required bytes hold tag, channels, rate, byte rate, block align and bit
            // depth, which is why bits is read at offset 14.
            if (size < 16 || available < 16)
                throw std::runtime_error("wav file: truncated format chunk");
            const uint16_t tag = le16(file.data() + body);
            const uint16_t channels = le16(file.data() + body + 2);
            const uint32_t rate = le32(file.data() + body + 4);
            const uint16_t bits = le16(file.data() + body + 14);
            // Tag 1 is plain PCM and 0xFFFE is the extensible form.
            if ((tag != 1 && tag != 0xFFFE) || channels != 1 || rate != 16000 || bits != 16)
                throw std::invalid_argument("wav file: only 16000 Hz, 16-bit, mono PCM is supported");
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                throw std::runtime_error("wav file: data before format");
            // Writers that stream leave the size at 0 or 0xFFFFFFFF: take what is there.
            const size_t n = (size == 0 || size > available) ? available : size;
            // Masking with ~1 drops a trailing odd byte so that only whole 16-bit samples are
            // kept; for example, 3201 available bytes yield 3200.
            return std::vector<uint8_t>(file.begin() + static_cast<long>(body),
                                        file.begin() + static_cast<long>(body + (n & ~size_t(1))));
        }
        // Chunk bodies are padded to an even length; for example, a chunk of size 17 at pos 12
        // moves pos to 20 + 17 + 1 = 38.
        pos = body + size + (size & 1);
    }
    throw std::runtime_error("wav file: no data chunk");
}

WavFileSource::WavFileSource(const std::string &fileName, std::shared_ptr<Audio::PushAudioInputStream> stream)
    : m_stream(std::move(stream))
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw std::runtime_error("wav file: cannot open \"" + fileName + "\"");
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_pcm = parse(file);
    m_thread = std::thread([this] { loop(); });
}

WavFileSource::~WavFileSource()
{
    // The flag is set before the wake-up, so the woken wait sees it through its predicate and
    // returns.
    m_stop = true;
    m_stream->wakeAll();
    if (m_thread.joinable())
        m_thread.join();
}

void WavFileSource::loop()
{
    // 100 ms pieces, ten times faster than real time: the service sees the timing of a live stream
    // without a test waiting for the whole file.
    const size_t piece = 3200;
    size_t pos = 0;
    while (!m_stop && pos < m_pcm.size()) {
        // The predicate lets the destructor's wakeAll end this wait even while forwarding is
        // paused.
        m_stream->waitForForwarding([this] { return m_stop.load(); });
        // A stream that was closed elsewhere ends the thread without closing it a second time.
        if (m_stop || m_stream->isClosed())
            return;
        // The last piece may be shorter; for example, 5000 bytes are sent as 3200 and then 1800.
        const size_t n = std::min(piece, m_pcm.size() - pos);
        try {
            m_stream->write(m_pcm.data() + pos, static_cast<uint32_t>(n));
        } catch (const std::exception &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue; // refused while the service catches up: try the same piece again
        }
        pos += n;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The stream is closed only after every piece was written; a source stopped by its destructor
    // leaves the stream open.
    if (!m_stop)
        m_stream->close();
}

} // namespace detail
} // namespace speechsdk
