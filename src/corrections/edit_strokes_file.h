// Correction strokes saved as JSON, so that a corrected job can be traced again in a batch:
//   [{"tool": "bridge", "pts": [[x, y], ...], "w_mm": 1.5}, ...]
// tool is "bridge", "cut" or "erase"; points in picture pixels (pixel (i, j) covers [i, i+1) ×
// [j, j+1)); w_mm the width in millimetres of the export, 0.1 to 50.
#pragma once

#include "common/outcome.h"
#include "corrections/mask_edit.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace velmora {

// The strokes, or what is wrong and where ("stroke 2: w_mm must be …").
Outcome<std::vector<EditStroke>> parse_edit_strokes(const QByteArray& json);

}  // namespace velmora
