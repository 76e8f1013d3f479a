// A DXF drawing as a picture: its model space drawn in black, 2 px wide, on white, the longer
// side 2048 px with a 40 px margin. The drawing's units play no part: the user sets the real
// width at export.
#pragma once

#include "import/picture_decoder.h"

#include <QByteArray>

namespace velmora {

inline constexpr qint64 MAX_DXF_BYTES = qint64(PICTURE_ALLOCATION_LIMIT_MB / 4) << 20;

Decoded decode_dxf(const QString& path);
Decoded dxf_picture(const QByteArray& bytes);

}  // namespace velmora
