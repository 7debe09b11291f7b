#pragma once

#include <QByteArray>
#include <QString>

// Hides secrets in the service client's log lines. Tokens, keys and signatures keep a few characters, so
// that two values can still be told apart when reading a log; a password keeps nothing at all, not even its
// length, because a few known characters of a password already help whoever guesses it.
class LogMask
{
public:
    // A token, key or signature: its first and last few characters and its length.
    static QString maskSecret(const QString &secret);
    // A password: "***" (an empty one stays empty).
    static QString maskPassword(const QString &password);
    // Whether a key (of a form, a query, a JSON object or a header) names a secret: its name holds "token",
    // "sig", "key", "password", "passwd" or "pwd", in any case.
    static bool isSecretKey(const QString &key);
    // Whether the key names a password: "password", "passwd" or "pwd" in its name, in any case.
    static bool isPasswordKey(const QString &key);
    // The value of a secret key as the log shows it: maskPassword for a password, maskSecret otherwise.
    static QString maskValue(const QString &key, const QString &value);
    // Form parameters, or a URL with a query also inside a longer text: masks the values of the secret keys,
    // also in a query percent-encoded as a whole ("%26access_token%3d..."), once or more.
    static QString maskParams(const QString &text);
    // JSON text: masks the string values of the secret keys.
    static QString maskJson(const QString &text);
    // Either form, whichever it holds.
    static QString mask(const QString &text);
    static QString mask(const QByteArray &text);
};
