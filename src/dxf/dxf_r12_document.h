// A DXF R12 (AC1009) drawing, for controllers and programs that read nothing newer: each outline a
// POLYLINE of VERTEX entities with their bulges, ended by SEQEND (closed, or open for an open
// path), in millimetres; a circle outline a CIRCLE entity (the geometry has circles only when
// they were asked for).
#pragma once

#include "geometry/export_geometry.h"

#include <QByteArray>

namespace velmora {

// Header ($ACADVER AC1009, $INSBASE, $EXTMIN/$EXTMAX), the LTYPE, LAYER and STYLE tables, an empty
// BLOCKS section and the entities on layer "0", colour 7. No handles: R12 readers need none.
QByteArray dxf_r12_document(const ExportGeometry& geometry, int jobs = 1);

}  // namespace velmora
