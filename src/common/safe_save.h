// Writing a file without ever leaving a broken one behind (exports, presets): the bytes go to a
// temporary file in the target folder, which replaces the target only after a complete write.
#pragma once

#include "common/outcome.h"

#include <QByteArray>
#include <QString>

namespace velmora {

// Success, or the reason it failed; an existing file stays untouched on failure. A
// target that exists and is not a regular file (a device, a FIFO, a socket, a folder, or a link
// to one) is refused: renaming over it would put an ordinary file in its place. A link to a
// regular file is written through; the link stays.
Outcome<void> save_file_atomically(const QString& path, const QByteArray& bytes);

// Why a write failed, from its errno: the common causes named (a full disk, a size limit), the
// system's own text otherwise.
QString write_failure_text(int error);

// Tests: called after the temporary file is complete and before it replaces the target, as a
// program killed at that moment would stop.
void set_before_replace_hook(void (*hook)());

}  // namespace velmora
