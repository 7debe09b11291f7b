#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>

namespace cd {

// Every credential the double hands out (access tokens, user signatures, speech tokens, upload tokens),
// so that each service can check what another issued. Thread-safe.
class Credentials
{
public:
    enum Kind { AccessToken, UserSig, SpeechToken, UploadToken };

    // A fresh random value for the subject (a user id, for instance); ttlMs <= 0 never expires.
    QString issue(Kind kind, const QString &subject, qint64 ttlMs = 0);
    // The subject the value was issued to, when it is known, not revoked and not expired.
    std::optional<QString> check(Kind kind, const QString &value) const;
    // Revokes every value of that kind issued to the subject (an empty subject revokes them all).
    void expire(Kind kind, const QString &subject = QString());
    // A value the test chooses, e.g. a fixed token from the fixtures.
    void add(Kind kind, const QString &value, const QString &subject, qint64 ttlMs = 0);
    // Every value issued or added so far, revoked and expired ones included (tests search logs for them).
    QStringList values() const;

private:
    struct Entry
    {
        Kind kind;
        QString subject;
        qint64 expiresAtMs; // 0: never
        bool revoked = false;
    };
    mutable std::mutex m_mutex;
    std::map<QString, Entry> m_entries; // by value
};

} // namespace cd
