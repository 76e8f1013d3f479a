// Writing a file without ever leaving a broken one behind (exports, presets): the bytes go to a
// temporary file in the target folder, which replaces the target only after a complete write.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Empty text on success, otherwise the reason; an existing file stays untouched on failure.
QString save_file_atomically(const QString& path, const QByteArray& bytes);

// Tests: called after the temporary file is complete and before it replaces the target, as a
// program killed at that moment would stop.
void set_before_replace_hook(void (*hook)());

}  // namespace velmora
