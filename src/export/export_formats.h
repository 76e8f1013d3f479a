// The export formats, one row each: what the window's export buttons and velmora-trace share.
#pragma once

#include "geometry/export_geometry.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

namespace velmora {

struct ExportFormat {
    const char* tag;           // "DXF": in confirmations and crumbs
    const char* extension;     // "dxf": lower case, no dot
    const char* default_name;  // proposed by the save dialog
    const char* filter;        // the save dialog's filter
    QString (*dialog_title)();                    // the save dialog's title, in the interface's language
    QString (*failure_text)(const QString& why);  // the window's word when the file cannot be made or written
    // The file's bytes, or nullopt when there is nothing to write; written on up to `jobs` threads,
    // the same bytes for any number.
    std::optional<QByteArray> (*document)(const ExportGeometry&, int jobs);
};

// DXF, SVG and PLT, in the order of the window's buttons.
std::span<const ExportFormat> export_formats();
// The format of an extension (any case, without the dot), or null.
const ExportFormat* export_format_for(const QString& extension);

// The profile a file of this format is written with: R12 is a DXF version, so an SVG or PLT
// exported under it is standard output.
ExportProfile profile_for_format(ExportProfile profile, const ExportFormat& format);

}  // namespace velmora
