// The spline converter: every SPLINE of a drawing's model space becomes an LWPOLYLINE through its
// flattening (within 0.1 drawing units), on the same layer, under the same handle and owner;
// everything else in the file is kept byte for byte. The result is labelled R2004 (AC1018), with
// text of an R2007-or-later file written in R2004's escapes. A file older than R13 cannot hold
// splines and comes back as it was. Splines in blocks or paper space are left alone.
#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::dxf {

struct Conversion {
    QByteArray text;   // the new file; empty on failure
    int converted = 0;
    QString error;     // why the file could not be read
};

Conversion convert_splines(const QByteArray& dxf);

}  // namespace velmora::dxf
