// The real size a file states for its picture: a scan's resolution, a PDF page's size, a DXF
// drawing's units. Read from the file's own header fields, never from a reader's defaults (Qt
// gives a picture without a resolution 72 or 96 dpi, which would look like a stated one).
#pragma once

#include "common/key_table.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

class QIODevice;

namespace velmora {

// Where a picture's real size came from.
enum class SizeSource { Png, Jpeg, Tiff, Bmp, Pdf, Dxf };

// The keys of --json's width_source.
inline constexpr std::array<KeyedValue<SizeSource>, 6> SIZE_SOURCE_KEYS{{{SizeSource::Png, "png"},
                                                                         {SizeSource::Jpeg, "jpeg"},
                                                                         {SizeSource::Tiff, "tiff"},
                                                                         {SizeSource::Bmp, "bmp"},
                                                                         {SizeSource::Pdf, "pdf"},
                                                                         {SizeSource::Dxf, "dxf"}}};
QString size_source_key(SizeSource source);

// Pixels of the picture per millimetre across, and where that was stated.
struct PictureScale {
    double px_per_mm = 0;
    SizeSource source = SizeSource::Png;
};

// The resolution stated by a PNG (pHYs in pixels per metre), a JPEG (the JFIF density in dpi or
// dots per cm; else the EXIF XResolution with its unit), a TIFF (XResolution with its unit, inch
// when none is given) or a BMP (its pixels per metre), read from the device's start. Nothing for
// other formats, and when the file states none, only an aspect ratio (PNG unit 0, JFIF units 0,
// TIFF unit 1), or zero. The horizontal resolution: the export keeps the picture's proportions.
std::optional<PictureScale> stored_resolution(QIODevice& file);
std::optional<PictureScale> stored_resolution(const QByteArray& bytes);

// 72 or 96 when a picture's file states (to within half a dpi) one of these resolutions, which
// cameras, phones and drawing programs write whatever the picture's size: the value is used, yet
// it is often a placeholder (4032 px at 72 dpi would be 1422 mm). Nothing for other resolutions,
// and for a PDF page or a DXF drawing, whose sizes are their own.
std::optional<int> placeholder_dpi(const PictureScale& scale);

// Millimetres a unit of a DXF drawing whose $INSUNITS is `code`: unitless (0) and an absent
// header variable count as millimetres; nothing for a code that names no length.
std::optional<double> dxf_unit_mm(std::optional<int> code);

// Millimetres a PDF point (1/72 inch).
inline constexpr double MM_PER_POINT = 25.4 / 72.0;

}  // namespace velmora
