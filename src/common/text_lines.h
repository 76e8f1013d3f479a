// Text files end their lines as the platform does: CR LF on Windows, LF elsewhere.
#pragma once

#include <QByteArray>
#include <QList>

namespace velmora {

#ifdef Q_OS_WIN
inline constexpr const char* LINE_BREAK = "\r\n";
#else
inline constexpr const char* LINE_BREAK = "\n";
#endif

// The lines joined by line breaks, without one after the last.
inline QByteArray join_lines(const QList<QByteArray>& lines)
{
    return lines.join(QByteArray(LINE_BREAK));
}

}  // namespace velmora
