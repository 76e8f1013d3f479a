// For readers that take a file: the fuzzer's bytes written to one file in the process's own
// temporary folder, rewritten for every input.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace velmora::fuzz {

inline QString input_file(const std::uint8_t* data, std::size_t size, const char* name)
{
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("velmora-fuzz-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(d);
        return d;
    }();
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}

}  // namespace velmora::fuzz
