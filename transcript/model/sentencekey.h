#pragma once

#include <QHashFunctions>
#include <QList>
#include <QMetaType>
#include <QString>

// A sentence's place on the speech timeline: offset and duration in 100-ns ticks.
struct SentenceKey
{
    quint64 offset = 0;
    quint64 duration = 0;
    bool operator==(const SentenceKey &o) const { return offset == o.offset && duration == o.duration; }
};

// Another member's sentence, or a row: the speaking user and the sentence's key.
struct UserSentenceKey
{
    quint64 offset = 0;
    quint64 duration = 0;
    QString userId;
    bool operator==(const UserSentenceKey &o) const
    {
        return offset == o.offset && duration == o.duration && userId == o.userId;
    }
};

inline uint qHash(const UserSentenceKey &key, uint seed = 0)
{
    return qHash(key.offset, seed) ^ qHash(key.duration, seed * 31 + 7) ^ qHash(key.userId, seed);
}

Q_DECLARE_METATYPE(UserSentenceKey)
Q_DECLARE_METATYPE(QList<UserSentenceKey>)
