#pragma once

// The driver's side of the client's tour probe (tools/tour/tourprobe.h): one request, one answer.

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRect>
#include <QString>

#include <optional>

struct ProbeQuery
{
    QString name;
    QString className;
    QString under;
    QString window; // only widgets whose window is of this class
    bool deep = false;
};

class ProbeClient
{
public:
    explicit ProbeClient(QString socketPath);

    // Connects when needed; an empty object when the client does not answer.
    QJsonObject ask(const QJsonObject &request, int timeoutMs = 5000);
    QJsonArray find(const ProbeQuery &q);
    // The first shown widget that matches.
    std::optional<QJsonObject> shown(const ProbeQuery &q);
    QJsonArray windows();

    static QRect rectOf(const QJsonObject &widget);
    static QPoint centreOf(const QJsonObject &widget) { return rectOf(widget).center(); }
    // The texts a deep query found in a widget, joined by new lines.
    static QString textsOf(const QJsonObject &widget);

private:
    QString m_path;
    QLocalSocket m_socket;
};
