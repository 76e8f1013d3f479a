// A DXF drawing as a picture: its model space drawn in black, 2 px wide, on white, the longer
// side 2048 px with a 40 px margin. The drawing's units play no part: the user sets the real
// width at export.
#pragma once

#include "import/picture_decoder.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace velmora {

// Reading keeps the file's text and the shapes drawn from it: 16 bytes a shape and 16 a point,
// at most what the segment budget allows. Measured peak: about 2.6 times the file for a file of
// LINE entities only, the densest kind (README); a file beyond a quarter of the picture budget
// is refused before it is read.
inline constexpr qint64 MAX_DXF_BYTES = qint64(PICTURE_ALLOCATION_LIMIT_MB / 4) << 20;

// Lines drawn, in pixels of the picture, at most: the picture holds 4 million pixels, so this
// covers each of them a few hundred times over; 2 million lines across the whole picture would
// take over a minute to draw.
inline constexpr double MAX_DRAWN_PX = 1e9;

Decoded decode_dxf(const QString& path);
Decoded dxf_picture(const QByteArray& bytes);

// "pominięto: 3 × HATCH, 2 × MTEXT" for the kinds a drawing left out; empty when none.
QString skipped_notice(const std::vector<std::pair<QString, long long>>& skipped);

}  // namespace velmora
