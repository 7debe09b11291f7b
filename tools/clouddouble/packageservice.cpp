/*
 * Serves a download under /download/ whose bytes and failure behaviour tests choose through
 * /_control/package/. Control requests or in-process calls replace the settings and the content
 * under one mutex, and each download takes a snapshot of both when it starts, so later changes
 * affect only later downloads. Each download is journalled before it is answered, and its content
 * provider adds the bytes it writes to that entry, which waitForSent and the requests list read
 * back. shutdownHttp only releases a stalled download's hold.
 */
#include "packageservice.h"

#include <httplib.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace cd {

namespace {

// The names accepted by the mode control request and reported in the journal; modeFromName and
// modeName both search this table linearly.
const struct
{
    PackageService::Mode mode;
    const char *name;
} kModes[] = {
    {PackageService::Mode::Normal, "normal"}, {PackageService::Mode::NoLength, "nolength"},
    {PackageService::Mode::Stall, "stall"},   {PackageService::Mode::NotFound, "404"},
    {PackageService::Mode::Redirect, "302"},  {PackageService::Mode::Reset, "reset"},
    {PackageService::Mode::Slow, "slow"},     {PackageService::Mode::Short, "short"},
    {PackageService::Mode::Wrong, "wrong"},
};

// Journal cap: once 1000 entries are held, record drops the oldest before appending.
const size_t kRequestLimit = 1000;
const char *const kPackageType = "application/octet-stream";

} // namespace

QJsonObject PackageService::Request::toJson() const
{
    QJsonArray h;
    for (const auto &p : headers)
        h.append(QJsonArray{p.first, p.second});
    return QJsonObject{{"path", path}, {"headers", h}, {"mode", mode}, {"sentBytes", sentBytes},
                       {"completed", completed}};
}

// Leaves mode untouched and returns false for a name not in kModes, so the caller keeps its
// default.
bool PackageService::modeFromName(const QString &name, Mode &mode)
{
    for (const auto &m : kModes) {
        if (name == QLatin1String(m.name)) {
            mode = m.mode;
            return true;
        }
    }
    return false;
}

QString PackageService::modeName(Mode mode)
{
    for (const auto &m : kModes)
        if (m.mode == mode)
            return QString::fromLatin1(m.name);
    return QString();
}

// Negative sizes give an empty array. As a worked example, i=0 gives 0, i=1 gives 7, and i=251
// gives 1 rather than 0, because i/251 adds one for each block.
QByteArray PackageService::pattern(qint64 size)
{
    QByteArray bytes(static_cast<int>(qMax<qint64>(0, size)), Qt::Uninitialized);
    // A pattern that repeats only every 251 bytes, so that a shifted or repeated block shows in a compare.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 251);
    return bytes;
}

void PackageService::install(CloudDouble &cd)
{
    m_cd = &cd;
    m_content = std::make_shared<const QByteArray>(pattern(kDefaultSize));
    auto &http = cd.http();
    http.Get(R"(/download/.*)", [this](const httplib::Request &req, httplib::Response &res) { serve(req, res); });

    auto json = [](httplib::Response &res, const QJsonValue &v) { setJsonReply(res, v); };
    auto body = [](const httplib::Request &req) { return jsonBody(req); };
    cd.controlPost("/_control/package/mode", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req);
        // A fresh Settings, not the current one: every field the request omits falls back to its
        // default, so each mode request replaces the whole configuration.
        Settings s;
        if (!modeFromName(o.value("mode").toString("normal"), s.mode)) {
            res.status = 400;
            json(res, QJsonObject{{"ok", false}, {"error", "unknown mode"}});
            return;
        }
        // The values are clamped here so that a bad request cannot set a zero chunk or an
        // unbounded delay; chunkBytes is kept between 1 and 16 MiB, delayMs between 0 and 10000,
        // and holdMs between 0 and kMaxHoldMs.
        s.afterBytes = static_cast<qint64>(o.value("afterBytes").toDouble(double(s.afterBytes)));
        s.chunkBytes = qBound(1, o.value("chunkBytes").toInt(s.chunkBytes), 16 * 1024 * 1024);
        s.delayMs = qBound(0, o.value("delayMs").toInt(s.delayMs), 10000);
        s.holdMs = qBound(0, o.value("holdMs").toInt(s.holdMs), kMaxHoldMs);
        setSettings(s);
        json(res, QJsonObject{{"ok", true}});
    });
    cd.controlPost("/_control/package/content", [this, json, body](const httplib::Request &req, httplib::Response &res) {
        const QJsonObject o = body(req);
        // "file" wins over "size"; without either, the content returns to kDefaultSize pattern
        // bytes. The reply carries the resulting size.
        if (o.contains("file")) {
            if (!setFile(o.value("file").toString())) {
                res.status = 404;
                json(res, QJsonObject{{"ok", false}, {"error", "cannot read the file"}});
                return;
            }
        } else {
            setSize(static_cast<qint64>(o.value("size").toDouble(double(kDefaultSize))));
        }
        json(res, QJsonObject{{"ok", true}, {"size", size()}});
    });
    // Registered as a plain GET on the HTTP server rather than through controlPost.
    http.Get("/_control/package/requests", [this, json](const httplib::Request &, httplib::Response &res) {
        QJsonArray a;
        for (const Request &r : requests())
            a.append(r.toJson());
        json(res, a);
    });
    // Restores default settings and default content, and empties the journal.
    cd.controlPost("/_control/package/reset", [this, json](const httplib::Request &, httplib::Response &res) {
        setSettings(Settings());
        setSize(kDefaultSize);
        clearRequests();
        json(res, QJsonObject{{"ok", true}});
    });
    cd.controlPost("/_control/package/requests/clear", [this, json](const httplib::Request &, httplib::Response &res) {
        clearRequests();
        json(res, QJsonObject{{"ok", true}});
    });
}

// Only makes a Stall hold loop stop waiting early.
void PackageService::shutdownHttp()
{
    m_stopping = true;
}

// Clamps again because in-process callers bypass the control request's bounds.
void PackageService::setSettings(const Settings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
    m_settings.holdMs = qBound(0, m_settings.holdMs, kMaxHoldMs);
    m_settings.chunkBytes = qMax(1, m_settings.chunkBytes);
}

PackageService::Settings PackageService::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

// The pattern is built outside the lock; downloads already running keep the old buffer through
// their own shared pointer.
void PackageService::setSize(qint64 size)
{
    auto content = std::make_shared<const QByteArray>(pattern(size));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_content = std::move(content);
}

bool PackageService::setFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    auto content = std::make_shared<const QByteArray>(f.readAll());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_content = std::move(content);
    return true;
}

// 0 when no content has been set, as before install.
qint64 PackageService::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_content ? m_content->size() : 0;
}

QByteArray PackageService::content() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_content ? *m_content : QByteArray();
}

std::vector<PackageService::Request> PackageService::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void PackageService::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

// Polls every 5 ms and looks only at the most recent request, so an older download's progress
// never satisfies it.
bool PackageService::waitForSent(qint64 bytes, int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_requests.empty() && m_requests.back().sentBytes >= bytes)
                return true;
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The returned index is where addSent later counts this request's bytes.
size_t PackageService::record(Request request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_requests.size() >= kRequestLimit)
        m_requests.erase(m_requests.begin());
    m_requests.push_back(std::move(request));
    return m_requests.size() - 1;
}

// An index past the end means the journal was cleared while the download ran; its bytes are then
// dropped.
void PackageService::addSent(size_t index, qint64 bytes, bool completed)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index >= m_requests.size())
        return; // forgotten by a reset meanwhile
    m_requests[index].sentBytes += bytes;
    if (completed)
        m_requests[index].completed = true;
}

void PackageService::serve(const httplib::Request &req, httplib::Response &res)
{
    Settings s;
    std::shared_ptr<const QByteArray> content;
    {
        // Settings and content are copied together under the lock so that one download sees a
        // consistent pair.
        std::lock_guard<std::mutex> lock(m_mutex);
        s = m_settings;
        content = m_content;
    }
    Request entry;
    entry.path = QString::fromStdString(req.path);
    for (const auto &h : req.headers)
        entry.headers.append({QString::fromStdString(h.first), QString::fromStdString(h.second)});
    entry.mode = modeName(s.mode);
    const size_t index = record(entry);

    if (s.mode == Mode::NotFound) {
        res.status = 404;
        res.set_content("no such package\n", "text/plain");
        // 16 is the length of the text body, so sentBytes matches what was written.
        addSent(index, 16, true);
        return;
    }
    if (s.mode == Mode::Redirect) {
        res.status = 302;
        res.set_header("Location", "/download/moved");
        res.set_content("the package has moved\n", "text/plain");
        // 22 is the length of "the package has moved\n".
        addSent(index, 22, true);
        return;
    }

    std::shared_ptr<const QByteArray> body = content;
    if (s.mode == Mode::Short) {
        // Drops max(1, afterBytes) bytes from the end: with 1000 bytes, afterBytes 0 keeps 999 and
        // afterBytes 300 keeps 700, while the length header still matches the shortened body.
        const qint64 keep = qMax<qint64>(0, content->size() - qMax<qint64>(1, s.afterBytes));
        body = std::make_shared<const QByteArray>(content->left(static_cast<int>(keep)));
    } else if (s.mode == Mode::Wrong) {
        // Every byte is bit-inverted, so the length is right and only the content is wrong.
        QByteArray inverted = *content;
        for (char &c : inverted)
            c = static_cast<char>(~c);
        body = std::make_shared<const QByteArray>(std::move(inverted));
    }
    const size_t total = static_cast<size_t>(body->size());

    // Without a declared length the provider sends 64 KiB pieces, and the entry is marked complete
    // only when the end is reached.
    if (s.mode == Mode::NoLength) {
        res.set_content_provider(kPackageType, [this, body, index, total](size_t offset, httplib::DataSink &sink) {
            if (offset >= total) {
                // Without a length the body ends where the connection does: it is closed now rather than
                // kept alive for another request (which would hold the client until the keep-alive ends).
                addSent(index, 0, true);
                return false;
            }
            const size_t n = std::min<size_t>(65536, total - offset);
            if (!sink.write(body->constData() + offset, n))
                return false;
            addSent(index, static_cast<qint64>(n), false);
            return true;
        });
        return;
    }

    // Here httplib announces total as the length and calls again at each new offset with the
    // remaining length, until total bytes are written or the provider returns false.
    res.set_content_provider(total, kPackageType, [this, s, body, index, total](size_t offset, size_t length,
                                                                               httplib::DataSink &sink) {
        size_t n = std::min<size_t>(length, 65536);
        // Slow sends chunkBytes per call and sleeps delayMs before every chunk but the first.
        if (s.mode == Mode::Slow) {
            n = std::min<size_t>(length, static_cast<size_t>(s.chunkBytes));
            if (offset > 0 && s.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(s.delayMs));
        }
        if (s.mode == Mode::Stall || s.mode == Mode::Reset) {
            // afterBytes is clamped to [0, total]. With total 1000 and afterBytes 400, the first
            // call is clipped to 400 bytes and the next call, at offset 400, cuts or holds. An
            // afterBytes at or beyond total lets the whole body through.
            const size_t cut = static_cast<size_t>(qBound<qint64>(0, s.afterBytes, static_cast<qint64>(total)));
            if (offset >= cut) {
                if (s.mode == Mode::Reset)
                    return false; // the connection is cut mid-body
                // Held: nothing more is sent until the client gives up, the hold ends or the double stops.
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.holdMs);
                while (!m_stopping && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return false;
            }
            // Keeps the piece from passing the cut point.
            n = std::min(n, cut - offset);
        }
        if (!sink.write(body->constData() + offset, n))
            return false;
        // The entry is marked complete on the piece that reaches the end of the body.
        addSent(index, static_cast<qint64>(n), offset + n >= total);
        return true;
    });
}

} // namespace cd
