#include "export/export_confirmation.h"

#include "common/number_text.h"
#include "common/texts.h"
#include "export/export_formats.h"

namespace velmora {

long long count_arcs(const std::vector<BulgePolyline>& polylines)
{
    long long arcs = 0;
    for (const BulgePolyline& p : polylines)
        for (const BulgeVertex& v : p) arcs += v.bulge != 0;
    return arcs;
}

QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, PathMode mode,
                            const std::vector<BulgePolyline>& polylines, ExportProfile profile,
                            const std::optional<ExportCheck>& check)
{
    const QString mode_text =
        mode == PathMode::Arcs ? T("łuki: {n}", {{"n", count_arcs(polylines)}}) : T("odcinki");
    QString details = T("{n} konturów", {{"n", static_cast<long long>(polylines.size())}}) + QStringLiteral(", ") + mode_text;
    // Named as it applies to this file: an SVG from the R12 profile is no DXF R12.
    if (const ExportFormat* format = export_format_for(tag)) profile = profile_for_format(profile, *format);
    if (profile != ExportProfile::Standard)
        details += QStringLiteral(", ") + T("profil: {name}", {{"name", export_profile_name(profile)}});
    bool warn = false;
    if (check) {
        if (!check->max_deviation_mm) {
            warn = true;
            details += QStringLiteral(", ") + T("pliku nie da się odczytać z powrotem: {why}", {{"why", check->error}});
        } else if (!check->within()) {
            warn = true;
            details += QStringLiteral(", ") + T("odchylenie {mm} mm przekracza tolerancję {tol} mm",
                                                {{"mm", fixed_qtext(*check->max_deviation_mm, 3)},
                                                 {"tol", fixed_qtext(check->allowed_mm, 3)}});
        } else {
            details += QStringLiteral(", ") + T("największe odchylenie {mm} mm", {{"mm", fixed_qtext(*check->max_deviation_mm, 3)}});
        }
    }
    return (warn ? QStringLiteral("⚠  ") : QStringLiteral("✔  ")) + tag + u' ' + saved_word.toLower() + QStringLiteral(": ") +
           path + QStringLiteral("   (") + details + u')';
}

}  // namespace velmora
