// A complete R2000 (AC1015) drawing in millimetres with one LWPOLYLINE per outline (closed, or open
// for an open path) and one CIRCLE per circle outline.
#pragma once

#include "geometry/export_geometry.h"

#include <QByteArray>

namespace velmora {

inline constexpr int COORD_DECIMALS = 4;
inline constexpr int BULGE_DECIMALS = 6;

// The whole file: header ($INSUNITS 4, $HANDSEED), tables, model and paper space blocks and
// block records, entities (layer "0", colour 7), objects (dictionaries and layouts).
// Up to `jobs` threads write the entities; the bytes are the same for any number.
QByteArray dxf_document(const ExportGeometry& geometry, int jobs = 1);

}  // namespace velmora
