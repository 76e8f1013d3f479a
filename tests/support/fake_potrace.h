// Stand-ins for the potrace program, as small shell scripts: missing, failing, slow, garbled, or
// recording its arguments before running the real one.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace velmora::test {

// Writes an executable script named `name` into dir with the given body (after #!/bin/sh).
// The script sees potrace's arguments: $1 the bitmap, $4 the SVG to write.
inline QString fake_potrace(const QString& dir, const QString& name, const QByteArray& body)
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace velmora::test
