// The last session's settings as the settings store keeps them: one line of JSON.
#pragma once

#include "vectorize/vector_params.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

struct SessionRecord {
    VectorParams params;
    double mm_width = DEFAULT_MM_WIDTH;
    std::vector<ClampedSetting> clamped;  // values that were outside their ranges, as found
};

// {"blur": 0, …, "path_mode": "arcs", "mm_width": 500.0}: the 16 parameters in their order, then
// the width with a fraction; ", " and ": " between members, on one line.
QString session_state_text(const VectorParams& params, double mm_width);

// A stored record read back: parameters repaired by normalize_params and brought into their
// ranges, a width that is missing or not a number becomes 500.0. Nothing when there is no record
// or it is not a JSON object.
std::optional<SessionRecord> parse_session_state(const QString& raw);
// What reading repaired, as lines for the error log.
QStringList session_log_lines(const SessionRecord& record);

}  // namespace velmora
