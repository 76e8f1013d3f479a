// The process's memory as Linux reports it in /proc/self/status, in MB: the peak (VmHWM; unlike
// getrusage's, not carried over an exec) and what is resident now (VmRSS).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>

namespace velmora::bench {

inline double status_mb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

inline double peak_mb()
{
    return status_mb("VmHWM:");
}

inline double resident_mb()
{
    return status_mb("VmRSS:");
}

}  // namespace velmora::bench
