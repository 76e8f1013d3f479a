// The spline converter: every SPLINE of a drawing's model space becomes an LWPOLYLINE through its
// flattening (within 0.1 drawing units), on the same layer, under the same handle and owner;
// everything else in the file is kept byte for byte. The result is labelled R2004 (AC1018), with
// text of an R2007-or-later file written in R2004's escapes (bytes that are no UTF-8 kept as they
// are). A file without a header, or labelled R12 or older, gets the header it then needs when it
// holds a spline to convert, and comes back as it was when it holds none. Splines in blocks or
// paper space are left alone.
#pragma once

#include "common/outcome.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace velmora::dxf {

struct Conversion {
    QByteArray text;    // the new file; empty when too_large
    int converted = 0;  // splines that became polylines; 0 when too_large
    // The file was read and converted, but the new file would pass the output budget, so it was
    // not made: no fault of the input, a file that cannot be written (too_large_message()).
    bool too_large = false;
};

// The largest converted file made: what the importer reads back. Escaping the text of an
// R2007-or-later file makes up to 7 bytes of each character (a 201 MB file of Polish text would
// need 2.96 GB to convert at once).
qint64 max_converted_bytes();
// The import's budget of spline evaluations (MAX_SPLINE_EVALUATIONS).
std::size_t default_spline_work();

// The conversion, or why the drawing cannot be read or converted: refused, with the import's
// message, when the splines need more than max_work evaluations of their curves (the import's
// budget).
Outcome<Conversion> convert_splines(const QByteArray& dxf, qint64 max_output = max_converted_bytes(), std::size_t max_work = default_spline_work());

// The file at path, refused beyond the importer's file-size gate before it is read: its
// conversion, or why it could not be read or converted.
Outcome<Conversion> convert_spline_file(const QString& path);

// Why a conversion beyond the output budget is not written.
QString too_large_message(qint64 max_output = max_converted_bytes());

// "Zapisano: part.dxf — zamieniono 2 spline'y na LWPOLYLINE", in the interface's language.
QString conversion_message(const QString& file_name, int converted);

}  // namespace velmora::dxf
