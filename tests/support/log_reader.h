// Reading what the diagnostics wrote, for assertions.
#pragma once

#include "diagnostics/log.h"

#include <QFile>
#include <QString>

namespace velmora::test {

inline QString read_text_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline QString read_error_log()
{
    return read_text_file(error_log_path());
}

// What the error log gained while fn ran.
template <typename Fn>
QString log_appended_by(Fn fn)
{
    const qsizetype before = read_error_log().size();
    fn();
    return read_error_log().mid(before);
}

}  // namespace velmora::test
