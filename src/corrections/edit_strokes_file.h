// Correction strokes saved as JSON, so that a corrected job can be traced again in a batch:
//   [{"tool": "bridge", "pts": [[x, y], ...], "w_mm": 1.5}, ...]
// tool is "bridge", "cut" or "erase"; points in picture pixels (pixel (i, j) covers [i, i+1) ×
// [j, j+1)); w_mm the width in millimetres of the export, 0.1 to 50.
#pragma once

#include "common/outcome.h"
#include "corrections/mask_edit.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <vector>

namespace velmora {

// The largest strokes file read. A freehand stroke takes about 25 bytes a point; 10 000 strokes
// of 200 points come to 50 MB. Past this the file is refused before it is parsed: a file of
// many gigabytes took all the memory while Qt's parser held it twice.
inline constexpr qint64 EDIT_STROKES_FILE_MAX_BYTES = qint64(64) << 20;

// The strokes, or what is wrong and where ("stroke 2: w_mm must be …").
Outcome<std::vector<EditStroke>> parse_edit_strokes(const QByteArray& json);
// The same from a value already parsed (the strokes of a job file).
Outcome<std::vector<EditStroke>> edit_strokes_from_json(const QJsonValue& list);

// The file's text: one stroke a line, members in the order above, every number written in the
// fewest digits that read back as the same double, so parse_edit_strokes gives the same strokes.
QByteArray edit_strokes_text(const std::vector<EditStroke>& strokes);

// A file the user names, read through check_regular_input and the size limit, then parsed.
Outcome<std::vector<EditStroke>> read_edit_strokes_file(const QString& path);
// Written whole or not at all (save_file_atomically).
Outcome<void> save_edit_strokes_file(const QString& path, const std::vector<EditStroke>& strokes);

}  // namespace velmora
