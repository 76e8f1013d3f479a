// The confirmation after an export: "✔  DXF zapisano: path   (12 konturów, łuki: 340)".
#pragma once

#include "geometry/bulge_polyline.h"
#include "export/export_check.h"
#include "geometry/export_geometry.h"
#include "geometry/export_profile.h"
#include "vectorize/vector_params.h"

#include <QString>

#include <vector>

namespace velmora {

long long count_arcs(const std::vector<BulgePolyline>& polylines);
// The arc edges a file holds: non-zero bulges of the edges drawn, a circle's two halves not
// counted (it is one circle, counted by count_circles), nor an open path's unused last bulge.
long long count_arcs(const ExportGeometry& geometry);
// The outlines written as one circle.
long long count_circles(const ExportGeometry& geometry);
// saved_word: the label table's "ok_saved" ("Zapisano" / "Saved"), shown in lower case. A profile
// other than the standard one is named, as it applies to the format of the tag (R12 to DXF only); a checked export adds its largest deviation, and starts
// with a warning sign instead of the tick when the deviation is beyond what was allowed or the file
// could not be read back.
QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, PathMode mode,
                            const std::vector<BulgePolyline>& polylines,
                            ExportProfile profile = ExportProfile::Standard,
                            const std::optional<ExportCheck>& check = std::nullopt);
// The same for a geometry with its profile: the contours count every outline; circles are counted
// apart ("okręgi: {n}", when there are any) and their halves left out of the arcs. Centre lines
// are counted as paths ("{n} ścieżek").
QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, const ExportGeometry& geometry,
                            const std::optional<ExportCheck>& check = std::nullopt, bool centre_lines = false);

}  // namespace velmora
