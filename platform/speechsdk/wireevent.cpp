/*
 * Turns one JSON text frame from the speech service into a WireEvent. The frame must be an object
 * whose "type" is one of a fixed set of names. Every other field is then read with a fallback,
 * empty text or 0, so a field the frame lacks never fails the parse.
 */
#include "wireevent.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace speechsdk {
namespace detail {

namespace {
uint64_t toTicks(const QJsonValue &v)
{
    const double d = v.toDouble(0);
    // Negative, NaN or beyond 2^63 ticks: not a position in any stream.
    return (d > 0 && d < 9.2e18) ? static_cast<uint64_t>(d) : 0;
}

// A missing key or a value that is not a string yields an empty string.
std::string str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString().toStdString();
}
} // namespace

bool parseWireEvent(const std::string &frame, WireEvent &e, std::string &error)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(frame), &err);
    // A frame that fails to parse leaves the document null, so broken JSON, an array or a bare
    // number all end here with the same message.
    if (!doc.isObject()) {
        error = "not a JSON object";
        return false;
    }
    const QJsonObject o = doc.object();
    static const QStringList types{"started",        "stopped",   "sessionStarted", "sessionStopped", "speechStart",
                                   "speechEnd",      "recognizing", "recognized",   "canceled"};
    const QString type = o.value("type").toString();
    if (!types.contains(type)) {
        // The type is cut to 40 characters so that a long bogus value cannot swell the error text.
        // The event is left untouched on failure.
        error = "unknown frame type \"" + type.left(40).toStdString() + "\"";
        return false;
    }
    // Reset so that fields this frame lacks do not keep values from an event parsed earlier into
    // the same object.
    e = WireEvent();
    e.type = type.toStdString();
    e.sessionId = str(o, "sessionId");
    e.resultId = str(o, "resultId");
    e.text = str(o, "text");
    e.language = str(o, "language");
    e.speakerId = str(o, "speakerId");
    e.details = str(o, "details");
    e.offset = toTicks(o.value("offset"));
    e.duration = toTicks(o.value("duration"));
    e.reason = o.value("reason").toInt(0);
    e.errorCode = o.value("errorCode").toInt(0);
    // A missing or non-object "translations" gives an empty object and an empty map. Entries whose
    // value is not a string are skipped.
    const QJsonObject tr = o.value("translations").toObject();
    for (auto it = tr.begin(); it != tr.end(); ++it)
        if (it.value().isString())
            e.translations[it.key().toStdString()] = it.value().toString().toStdString();
    return true;
}

} // namespace detail
} // namespace speechsdk
