// The confirmation after an export: "✔  DXF zapisano: path   (12 konturów, łuki: 340)".
#pragma once

#include "export/bulge_polyline.h"

#include <QString>

#include <vector>

namespace velmora {

long long count_arcs(const std::vector<BulgePolyline>& polylines);
// saved_word: the label table's "ok_saved" ("Zapisano" / "Saved"), shown in lower case.
QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, const QString& mode,
                            const std::vector<BulgePolyline>& polylines);

}  // namespace velmora
