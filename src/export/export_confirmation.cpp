/*
 * Builds the one-line status text shown after an export. It counts the outlines, the arc edges
 * and, for a geometry, the circles, then names the profile when it applies to the tag's format.
 * For a checked export it adds the largest deviation, or why the file could not be read back, and
 * starts with a warning sign instead of the tick. Both public overloads lead to the private
 * confirmation(); the polyline overload always passes zero circles.
 */
#include "export/export_confirmation.h"

#include "common/number_text.h"
#include "common/texts.h"
#include "export/export_formats.h"
#include "geometry/outline_shapes.h"

namespace velmora {

// Every vertex with a non-zero bulge counts, including a closing edge and an open path's last
// vertex; bulges {0, 0.4, -0.4} give 2.
long long count_arcs(const std::vector<BulgePolyline>& polylines)
{
    long long arcs = 0;
    for (const BulgePolyline& p : polylines)
        for (const BulgeVertex& v : p) arcs += v.bulge != 0;
    return arcs;
}

// Unlike the polyline overload, this skips outlines written as circles and looks only at the first
// drawn_edges(p, shape) vertices, so bulges on edges the file does not draw are not counted.
long long count_arcs(const ExportGeometry& g)
{
    long long arcs = 0;
    for (std::size_t i = 0; i < g.polylines.size(); ++i) {
        if (written_circle(g, i)) continue;
        const BulgePolyline& p = g.polylines[i];
        const std::size_t edges = drawn_edges(p, g.shape(i));
        for (std::size_t k = 0; k < edges; ++k) arcs += p[k].bulge != 0;
    }
    return arcs;
}

long long count_circles(const ExportGeometry& g)
{
    long long circles = 0;
    // The loop stops at the shorter of shapes and polylines, so an outline with no shape entry is
    // never counted as a circle.
    for (std::size_t i = 0; i < g.shapes.size() && i < g.polylines.size(); ++i) circles += written_circle(g, i).has_value();
    return circles;
}

namespace {

QString confirmation(const QString& tag, const QString& saved_word, const QString& path, PathMode mode, long long outlines,
                     long long arcs, long long circles, ExportProfile profile, const std::optional<ExportCheck>& check,
                     bool centre_lines = false)
{
    // In segment mode the arc count is left out entirely, even when it is non-zero.
    const QString mode_text = mode == PathMode::Arcs ? T("łuki: {n}", {{"n", arcs}}) : T("odcinki");
    const QString count = centre_lines ? T("{n} ścieżek", {{"n", outlines}}) : T("{n} konturów", {{"n", outlines}});
    QString details = count + QStringLiteral(", ") + mode_text;
    if (circles > 0) details += QStringLiteral(", ") + T("okręgi: {n}", {{"n", circles}});
    // Named as it applies to this file: an SVG from the R12 profile is no DXF R12.
    if (const ExportFormat* format = export_format_for(tag)) profile = profile_for_format(profile, *format);
    // The profile was narrowed above, so R12 under an "SVG" tag has already become Standard and is
    // not named here.
    if (profile != ExportProfile::Standard)
        details += QStringLiteral(", ") + T("profil: {name}", {{"name", export_profile_name(profile)}});
    bool warn = false;
    // Without a check, no deviation text is added and the message always gets the tick.
    if (check) {
        // A missing deviation means the read-back failed, so the check's error text is shown
        // instead of a number.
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
    // Layout: sign, tag, saved word in lower case, path, then the details in parentheses.
    return (warn ? QStringLiteral("⚠  ") : QStringLiteral("✔  ")) + tag + u' ' + saved_word.toLower() + QStringLiteral(": ") +
           path + QStringLiteral("   (") + details + u')';
}

}  // namespace

QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, PathMode mode,
                            const std::vector<BulgePolyline>& polylines, ExportProfile profile,
                            const std::optional<ExportCheck>& check)
{
    return confirmation(tag, saved_word, path, mode, static_cast<long long>(polylines.size()), count_arcs(polylines), 0, profile,
                        check);
}

QString export_confirmation(const QString& tag, const QString& saved_word, const QString& path, const ExportGeometry& g,
                            const std::optional<ExportCheck>& check, bool centre_lines)
{
    // Circles are passed apart from the arcs so a circle's two halves are not counted twice.
    return confirmation(tag, saved_word, path, g.mode, static_cast<long long>(g.polylines.size()), count_arcs(g), count_circles(g),
                        g.profile, check, centre_lines);
}

}  // namespace velmora
