// Export profiles: what kind of file the controller at hand reads. "Standard" is the program's own
// output; the others are options beside it.
#pragma once

#include <QString>

#include <optional>
#include <span>

namespace velmora {

enum class ExportProfile {
    Standard,  // arcs or segments as the path mode says; DXF R2000
    R12,       // the same outlines in a DXF R12 file (POLYLINE/VERTEX with bulges)
    Lines,     // straight edges only, in every format, within a chord tolerance in millimetres
    Refined,   // the fewest arcs and lines within the arc tolerance: circles of their true radius
};

inline constexpr double DEFAULT_CHORD_TOL_MM = 0.01;
inline constexpr double MIN_CHORD_TOL_MM = 0.001;
inline constexpr double MAX_CHORD_TOL_MM = 1.0;

struct ExportProfileInfo {
    ExportProfile profile;
    const char* key;   // settings and --profile: "standard", "r12", "lines", "refined"
    const char* name;  // the Polish name, translated by T()
};

// In the order of the Output tab's list.
std::span<const ExportProfileInfo> export_profiles();
std::optional<ExportProfile> export_profile_for_key(const QString& key);
QString export_profile_key(ExportProfile profile);
// The name in the interface language.
QString export_profile_name(ExportProfile profile);

}  // namespace velmora
