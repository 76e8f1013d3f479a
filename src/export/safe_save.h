// Writing an export without ever leaving a broken file behind: the bytes go to a temporary file in
// the target folder, which replaces the target only after a complete write.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Empty text on success, otherwise the reason; an existing file stays untouched on failure.
QString save_file_atomically(const QString& path, const QByteArray& bytes);

}  // namespace velmora
