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

// Reading keeps the file's text and the shapes drawn from it (16 bytes a shape and 16 a point,
// within the segment budget). Measured peak of a whole run, as a multiple of the file: 2.5 for
// 250 MB of LINEs (653 MB) and for 180 MB of polyline vertices (476 MB), 1.1 for 497 MB of TEXT;
// 2.3 for 497 MB of LINEs, which the segment budget stops. So a file within a quarter of the
// picture budget peaks within two thirds of it; a larger one is refused before it is read.
inline constexpr qint64 MAX_DXF_BYTES = qint64(PICTURE_ALLOCATION_LIMIT_MB / 4) << 20;

// Lines drawn, in pixels of the picture, at most: the picture holds 4 million pixels, so this
// covers each of them hundreds of times over, and takes about a second to draw. 2 million lines
// across the whole picture (5 billion pixels) took 102 s with OpenCV's lines.
inline constexpr double MAX_DRAWN_PX = 1e9;

Decoded decode_dxf(const QString& path);
Decoded dxf_picture(const QByteArray& bytes);

// "pominięto: 3 × HATCH, 2 × MTEXT" for the kinds a drawing left out; empty when none.
QString skipped_notice(const std::vector<std::pair<QString, long long>>& skipped);

}  // namespace velmora
