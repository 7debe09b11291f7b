#pragma once

#include <QByteArray>
#include <QString>

// Hides secrets (tokens, passwords, signatures) in the service client's log lines while keeping a few
// characters, so that two values can still be told apart when reading a log.
class LogMask
{
public:
    static QString maskSecret(const QString &secret);
    // Whether a key (of a form, a query, a JSON object or a header) names a secret: its name holds "token",
    // "sig", "password", "passwd" or "key", in any case.
    static bool isSecretKey(const QString &key);
    // Form parameters, or a URL with a query also inside a longer text: masks the values of the secret keys,
    // also in a query percent-encoded as a whole ("%26access_token%3d...").
    static QString maskParams(const QString &text);
    // JSON text: masks the string values of the secret keys.
    static QString maskJson(const QString &text);
    // Either form, whichever it holds.
    static QString mask(const QString &text);
    static QString mask(const QByteArray &text);
};
