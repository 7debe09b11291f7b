#pragma once

// The installer download: GET /download/<any file name> serves the current package (by default 1 MiB of a
// fixed byte pattern; a file's bytes or another size on request), in one of several modes for fault
// tests. The version check names it: a "packageUrl" of the version record that starts with "/" is made
// absolute on the double's own address, and without a "packageSize" the record says the served size.
// Control under /_control/package/:
//   POST mode    {"mode", "afterBytes", "chunkBytes", "delayMs", "holdMs"}, modes:
//                normal    200 with Content-Length, the whole package
//                nolength  200 without Content-Length (the body ends when the connection closes)
//                stall     200 with Content-Length, afterBytes bytes, then nothing while the socket is held
//                          (holdMs, at most 60 s, or until the double stops)
//                404       404 with a small body
//                302       302 to /download/moved with a small body
//                reset     200 with Content-Length, afterBytes bytes, then the connection is cut
//                slow      200 with Content-Length, chunkBytes every delayMs
//                short     200 with a consistent Content-Length, but afterBytes fewer bytes than the package
//                wrong     200 with Content-Length, the package's length in other bytes (every byte inverted)
//   POST content {"size": N} N bytes of the pattern, or {"file": "/path"} that file's bytes
//   GET  requests  every download request: path, headers, mode, bytes sent, whether the body was complete
//   POST requests/clear  forgets the requests
//   POST reset   mode normal, the default content, no requests

#include "clouddouble.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}

namespace cd {

class PackageService : public Module
{
public:
    enum class Mode { Normal, NoLength, Stall, NotFound, Redirect, Reset, Slow, Short, Wrong };

    struct Settings
    {
        Mode mode = Mode::Normal;
        qint64 afterBytes = 65536; // stall, reset: bytes sent first; short: bytes left out
        int chunkBytes = 65536;    // slow
        int delayMs = 20;          // slow
        int holdMs = 30000;        // stall
    };

    struct Request
    {
        QString path;
        QList<QPair<QString, QString>> headers;
        QString mode;
        qint64 sentBytes = 0;
        bool completed = false; // the whole body went out
        QJsonObject toJson() const;
    };

    static constexpr qint64 kDefaultSize = 1048576;
    static constexpr int kMaxHoldMs = 60000;

    const char *name() const override { return "package"; }
    void install(CloudDouble &cd) override;
    void shutdownHttp() override;

    void setSettings(const Settings &settings);
    Settings settings() const;
    static bool modeFromName(const QString &name, Mode &mode);
    static QString modeName(Mode mode);

    // The package's bytes: the pattern of a size, or a file's content (false when it cannot be read).
    void setSize(qint64 size);
    bool setFile(const QString &path);
    qint64 size() const;
    QByteArray content() const;
    // The fixed pattern the default package is made of.
    static QByteArray pattern(qint64 size);

    std::vector<Request> requests() const;
    void clearRequests();
    // Waits (polling) until the latest request has sent at least that many bytes. For tests.
    bool waitForSent(qint64 bytes, int timeoutMs) const;

private:
    void serve(const httplib::Request &req, httplib::Response &res);
    size_t record(Request request);
    void addSent(size_t index, qint64 bytes, bool completed);

    CloudDouble *m_cd = nullptr;
    mutable std::mutex m_mutex;
    Settings m_settings;
    std::shared_ptr<const QByteArray> m_content;
    std::vector<Request> m_requests;
    std::atomic<bool> m_stopping{false};
};

} // namespace cd
