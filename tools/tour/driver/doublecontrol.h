#pragma once

// The cloud double's control API (/_control/...) over HTTP, for the tour and the guide.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace httplib {
class Client;
}

class DoubleControl
{
public:
    DoubleControl(const QString &host, int port);
    ~DoubleControl();

    // Null when the double does not answer or answers with an error status.
    QJsonValue get(const QString &path);
    bool post(const QString &path, const QJsonObject &body);

    // Conveniences over the journals.
    QJsonArray meetingJournal(const QString &path) { return get("/_control/meeting/journal?path=" + path).toArray(); }
    QJsonArray classes() { return get("/_control/meeting/classes").toArray(); }
    QJsonArray pageLoads() { return get("/_control/page/loads").toArray(); }
    QJsonArray pageEvents() { return get("/_control/page/events").toArray(); }
    QJsonArray speechJournal(const QString &event) { return get("/_control/speech/journal?event=" + event).toArray(); }
    QJsonArray translations() { return get("/_control/im/translations").toArray(); }
    QJsonObject recognizer() { return get("/_control/speech/recognizer").toObject(); }

private:
    std::unique_ptr<httplib::Client> m_http;
};
