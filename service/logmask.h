#pragma once

#include <QByteArray>
#include <QString>

// Hides secrets (tokens, passwords, signatures) in the service client's log lines while keeping a few
// characters, so that two values can still be told apart when reading a log.
class LogMask
{
public:
    static QString maskSecret(const QString &secret);
    // Form parameters or a URL with a query: masks the values of the secret keys.
    static QString maskParams(const QString &text);
    // JSON text: masks the string values of the secret keys.
    static QString maskJson(const QString &text);
    // Either form, whichever it holds.
    static QString mask(const QString &text);
    static QString mask(const QByteArray &text);
};
