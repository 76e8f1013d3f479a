// The confirmation after an export: "✔  DXF zapisano: path   (12 konturów, łuki: 340)".
#pragma once

#include "geometry/bulge_polyline.h"
#include "export/export_check.h"
#include "geometry/export_profile.h"
#include "vectorize/vector_params.h"

#include <QString>

#include <vector>

namespace velmora {

long long count_arcs(const std::vector<BulgePolyline>& polylines);
// saved_word: the label table's "ok_saved" ("Zapisano" / "Saved"), shown in lower case. A profile
// other than the standard one is named, as it applies to the format of the tag (R12 to DXF only); a checked export adds its largest deviation, and starts
// with a warning sign instead of the tick when the deviation is beyond what was allowed or the file
// could not be read back.
QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, PathMode mode,
                            const std::vector<BulgePolyline>& polylines,
                            ExportProfile profile = ExportProfile::Standard,
                            const std::optional<ExportCheck>& check = std::nullopt);

}  // namespace velmora
