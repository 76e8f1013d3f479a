// A DXF drawing as a picture: its model space drawn in black, 2 px wide, on white, the longer
// side 2048 px with a 40 px margin. The picture's scale comes from the drawing's $INSUNITS
// (unitless counts as millimetres), so that 1:1 gives the drawing its own size.
#pragma once

#include "dxf/dxf_drawing.h"
#include "import/picture_decoder.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace velmora {

// The largest DXF file read (dxf/dxf_drawing.h) is a quarter of the picture budget.
using dxf::MAX_DXF_BYTES;
static_assert(MAX_DXF_BYTES == qint64(PICTURE_ALLOCATION_LIMIT_MB / 4) << 20);

// Lines drawn, in pixels of the picture, at most: the picture holds 4 million pixels, so this
// covers each of them hundreds of times over, and takes about a second to draw. 2 million lines
// across the whole picture (5 billion pixels) took 102 s with OpenCV's lines.
inline constexpr double MAX_DRAWN_PX = 1e9;

Outcome<Decoded> decode_dxf(const QString& path);
Outcome<Decoded> dxf_picture(const QByteArray& bytes);

// "pominięto: 3 × HATCH, 2 × MTEXT" for the kinds a drawing left out; empty when none.
QString skipped_notice(const std::vector<std::pair<QString, long long>>& skipped);

}  // namespace velmora
