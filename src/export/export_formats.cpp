/*
 * Keeps the three export formats as a constant table and looks them up. Each row pairs the dialog
 * texts and failure wording with a function that makes the file's bytes. The DXF row picks its
 * writer by the geometry's profile, and the other two call their writers directly.
 */
#include "export/export_formats.h"

#include "dxf/dxf_document.h"
#include "dxf/dxf_r12_document.h"
#include "export/plt_writer.h"
#include "export/svg_writer.h"
#include "common/language.h"
#include "common/texts.h"

#include <array>
#include <cstring>

namespace velmora {

namespace {
std::optional<QByteArray> dxf_bytes(const ExportGeometry& g, int jobs)
{
    // Only the R12 profile selects the R12 writer; every other profile gets the regular DXF
    // document.
    if (g.profile == ExportProfile::R12) return dxf_r12_document(g, jobs);
    return dxf_document(g, jobs);
}

std::optional<QByteArray> svg_bytes(const ExportGeometry& g, int jobs)
{
    return svg_document(g, jobs);
}

std::optional<QByteArray> plt_bytes(const ExportGeometry& g, int jobs)
{
    return plt_document(g, jobs);
}

// The row order is the order export_formats() returns, matching the window's buttons.
const std::array<ExportFormat, 3> FORMATS = {{
    {"DXF", "dxf", "laser_export.dxf", "DXF (*.dxf)", [] { return T("Zapisz DXF"); },
     [](const QString& why) { return get_strings().value(QStringLiteral("err_export")) + QStringLiteral(": ") + why; }, dxf_bytes},
    {"SVG", "svg", "laser_export.svg", "SVG (*.svg)", [] { return T("Zapisz SVG"); },
     [](const QString& why) { return T("Błąd eksportu SVG: {e}", {{"e", why}}); }, svg_bytes},
    {"PLT", "plt", "laser_export.plt", "PLT HPGL (*.plt)", [] { return T("Zapisz PLT (HPGL)"); },
     [](const QString& why) { return T("Błąd eksportu PLT: {e}", {{"e", why}}); }, plt_bytes},
}};
}  // namespace

std::span<const ExportFormat> export_formats()
{
    return FORMATS;
}

ExportProfile profile_for_format(ExportProfile profile, const ExportFormat& format)
{
    // Compared case-sensitively against the table's lower-case extension, so only the "dxf" row
    // keeps R12.
    return profile == ExportProfile::R12 && std::strcmp(format.extension, "dxf") != 0 ? ExportProfile::Standard : profile;
}

const ExportFormat* export_format_for(const QString& extension)
{
    for (const ExportFormat& f : FORMATS) {
        // Case-insensitive, so "DXF" and "Dxf" both find the first row; ".dxf" with its dot finds
        // none and returns null.
        if (extension.compare(QLatin1String(f.extension), Qt::CaseInsensitive) == 0) return &f;
    }
    return nullptr;
}

}  // namespace velmora
