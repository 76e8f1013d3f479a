/*
 * Maps each export profile to its settings key and Polish display name through one fixed table,
 * whose order is also the Output tab's list order; lookups by profile or by key scan that table.
 */
#include "geometry/export_profile.h"

#include "common/texts.h"

#include <array>

namespace velmora {

namespace {
const std::array<ExportProfileInfo, 4> PROFILES = {{
    {ExportProfile::Standard, "standard", "Standardowy"},
    {ExportProfile::R12, "r12", "DXF R12"},
    {ExportProfile::Lines, "lines", "Tylko odcinki"},
    {ExportProfile::Refined, "refined", "Scalone łuki"},
}};

const ExportProfileInfo& info(ExportProfile profile)
{
    for (const ExportProfileInfo& p : PROFILES)
        if (p.profile == profile) return p;
    // A profile value outside the table falls back to the first entry, Standard.
    return PROFILES.front();
}
}  // namespace

std::span<const ExportProfileInfo> export_profiles()
{
    return PROFILES;
}

std::optional<ExportProfile> export_profile_for_key(const QString& key)
{
    // Keys match exactly and case-sensitively; an unknown key gives nullopt instead of a default.
    for (const ExportProfileInfo& p : PROFILES)
        if (key == QLatin1String(p.key)) return p.profile;
    return std::nullopt;
}

QString export_profile_key(ExportProfile profile)
{
    return QString::fromLatin1(info(profile).key);
}

QString export_profile_name(ExportProfile profile)
{
    return T(info(profile).name);
}

}  // namespace velmora
