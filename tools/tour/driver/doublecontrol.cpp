/*
 * Wraps an HTTP client for the double's control endpoints, returning parsed JSON or a success
 * flag, and turns any failure into a null value or false.
 */
#include "doublecontrol.h"

#include <httplib.h>

#include <QJsonDocument>

DoubleControl::DoubleControl(const QString &host, int port)
    : m_http(std::make_unique<httplib::Client>(host.toStdString(), port))
{
    // Short limits (two seconds to connect, five to read) keep a silent double from stalling a
    // caller for long.
    m_http->set_connection_timeout(2, 0);
    m_http->set_read_timeout(5, 0);
}

DoubleControl::~DoubleControl() = default;

QJsonValue DoubleControl::get(const QString &path)
{
    const auto r = m_http->Get(path.toStdString().c_str());
    if (!r || r->status != 200)
        return QJsonValue();
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r->body));
    // Bodies that fail to parse or hold a bare scalar also give a null value, which the header's
    // helpers turn into an empty array or object.
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue();
}

bool DoubleControl::post(const QString &path, const QJsonObject &body)
{
    const auto r = m_http->Post(path.toStdString().c_str(), QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(),
                                "application/json");
    return r && r->status == 200;
}
