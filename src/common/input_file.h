// Reading a file the user names: only a regular file is opened. A FIFO blocks in open() until
// someone writes to it, and a device such as /dev/zero never ends: MuPDF spent over 60 s
// repairing one, and presets.json read from it took 2.1 GB before bad_alloc.
#pragma once

#include "common/outcome.h"

#include <QByteArray>
#include <QString>

namespace velmora {

// What a path names, through any links; Absent also when it cannot be looked at.
enum class FileNode { Absent, Regular, Device, Fifo, Socket, Folder, Other };
FileNode file_node(const QString& path);

// Sound when path does not exist or is a regular file (through any links): the caller opens it
// and reports what opening says. Otherwise a failure saying why it is not read (a device, a FIFO,
// a socket, a folder), without opening it.
Outcome<void> check_regular_input(const QString& path);

// The bytes of a file the user names: refused when it is no regular file (check_regular_input),
// cannot be opened, or holds more than max_bytes (read to one byte past the limit, since the file
// may grow while it is read).
Outcome<QByteArray> read_regular_file(const QString& path, qint64 max_bytes);

}  // namespace velmora
