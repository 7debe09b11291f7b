/*
 * Keeps one mutex-guarded map from each credential value to its kind, subject, expiry and revoked
 * flag, so services on any thread can issue, add, check and revoke values. Entries are never
 * removed: expiry is compared at check time, and expire() only marks entries revoked.
 */
#include "credentials.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace cd {

namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString randomValue()
{
    // 62 letters and digits. bounded(62) draws an index from 0 to 61, so the string's terminating
    // null is never picked.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < 40; ++i)
        out += QChar(alphabet[QRandomGenerator::global()->bounded(62)]);
    return out;
}
} // namespace

QString Credentials::issue(Kind kind, const QString &subject, qint64 ttlMs)
{
    const QString value = randomValue();
    add(kind, value, subject, ttlMs);
    return value;
}

void Credentials::add(Kind kind, const QString &value, const QString &subject, qint64 ttlMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Adding an existing value overwrites its entry, which also clears a revocation. Example:
    // ttlMs 5000 at now 1000 stores 6000. A ttlMs of 0 or less stores 0, which means the value
    // never expires.
    m_entries[value] = Entry{kind, subject, ttlMs > 0 ? nowMs() + ttlMs : 0, false};
}

std::optional<QString> Credentials::check(Kind kind, const QString &value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(value);
    // The kind has to match too, so a value issued as one kind never passes as another.
    if (it == m_entries.end() || it->second.kind != kind || it->second.revoked)
        return std::nullopt;
    // Expiry is inclusive: at exactly expiresAtMs the value is already rejected.
    if (it->second.expiresAtMs != 0 && nowMs() >= it->second.expiresAtMs)
        return std::nullopt;
    return it->second.subject;
}

void Credentials::expire(Kind kind, const QString &subject)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &kv : m_entries)
        if (kv.second.kind == kind && (subject.isEmpty() || kv.second.subject == subject))
            kv.second.revoked = true;
}

QStringList Credentials::values() const
{
    // Returns keys in map order, which is sorted by value, not by issue order.
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList out;
    for (const auto &kv : m_entries)
        out << kv.first;
    return out;
}

} // namespace cd
