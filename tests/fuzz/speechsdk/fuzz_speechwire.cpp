// Outside input of the speech path: the service's frames as the layer reads them, WAV files, and the
// test script the double reads. The first byte picks the parser.

#include "speechscript.h"
#include "wavfilesource.h"
#include "wireevent.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t which = data[0] % 3;
    ++data;
    --size;
    if (which == 0) {
        speechsdk::detail::WireEvent e;
        std::string error;
        speechsdk::detail::parseWireEvent(std::string(reinterpret_cast<const char *>(data), size), e, error);
    } else if (which == 1) {
        try {
            speechsdk::detail::WavFileSource::parse(std::vector<uint8_t>(data, data + size));
        } catch (const std::exception &) {
        }
    } else {
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), int(size)));
        int bad = 0;
        cd::SpeechScript::fromJson(doc.array(), &bad);
    }
    return 0;
}
