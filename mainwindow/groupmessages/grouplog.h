#pragma once

// Log lines of the group traffic read exactly as written: no quotes, no spaces added.

#include <QDebug>
#include <QStringList>
#include <QVector>

namespace grouplog {

inline QDebug debug() { return qDebug().noquote().nospace(); }
inline QDebug info() { return qInfo().noquote().nospace(); }
inline QDebug warning() { return qWarning().noquote().nospace(); }
inline QDebug critical() { return qCritical().noquote().nospace(); }

inline QString joinIds(const QVector<int> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(',');
}

} // namespace grouplog
