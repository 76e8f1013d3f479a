/*
 * Writes an ExportGeometry as R12 DXF text: a fixed header holding the extent box, fixed LTYPE,
 * LAYER and STYLE tables, an empty BLOCKS section, then one entity per outline. The entity text is
 * made by in_chunks, with each chunk writing into its own TagWriter sized from its vertex count.
 * The chunk texts are appended in the order in_chunks returns them. Coordinates are always written
 * as three tags with z set to 0.
 */
#include "dxf/dxf_r12_document.h"

#include "common/parallel_chunks.h"
#include "dxf/dxf_document.h"
#include "dxf/dxf_tag_writer.h"
#include "geometry/bulge_arc.h"
#include "geometry/outline_shapes.h"

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

using dxf::TagWriter;

// Fewer outlines than this are written on one thread.
constexpr std::size_t ENTITY_MIN_CHUNK = 2000;

// Writes x, y and a zero z under code, code + 10 and code + 20 (10, 20 and 30 for code 10);
// decimals applies to x and y only, and z always gets one decimal.
void point(TagWriter& w, int code, double x, double y, int decimals = 1)
{
    w.real(code, x, decimals);
    w.real(code + 10, y, decimals);
    w.real(code + 20, 0, 1);
}

void polyline(TagWriter& w, const BulgePolyline& poly, bool closed)
{
    w.tag(0, "POLYLINE");
    w.tag(8, "0");
    w.tag(62, 7);
    w.tag(66, 1);
    point(w, 10, 0, 0);
    w.tag(70, closed ? 1 : 0);
    // An open path's last bulge shapes no edge, so it is left out.
    const std::size_t shaped = closed ? poly.size() : poly.size() - 1;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const BulgeVertex& v = poly[i];
        w.tag(0, "VERTEX");
        w.tag(8, "0");
        point(w, 10, v.x, v.y, COORD_DECIMALS);
        // Zero bulges are left out; on an open path of 3 vertices, shaped is 2, so only vertices 0
        // and 1 can carry a code 42.
        if (v.bulge != 0 && i < shaped) w.real(42, v.bulge, BULGE_DECIMALS);
    }
    w.tag(0, "SEQEND");
    w.tag(8, "0");
}

void circle(TagWriter& w, const CircleOutline& c)
{
    w.tag(0, "CIRCLE");
    w.tag(8, "0");
    w.tag(62, 7);
    point(w, 10, c.cx, c.cy, COORD_DECIMALS);
    w.real(40, c.r, COORD_DECIMALS);
}

void outline(TagWriter& w, const ExportGeometry& g, std::size_t i)
{
    // The same index i picks both the polyline and its shape, so the two sequences must stay
    // aligned; written_circle decides whether that outline goes out as a CIRCLE instead.
    if (const std::optional<CircleOutline> c = written_circle(g, i)) circle(w, *c);
    else polyline(w, g.polylines[i], closes(g.shape(i)));
}

// Only opens the table with its entry count in code 70; the caller writes that many entries and
// then ENDTAB.
void table(TagWriter& w, const char* name, int count)
{
    w.tag(0, "TABLE");
    w.tag(2, name);
    w.tag(70, count);
}

}  // namespace

QByteArray dxf_r12_document(const ExportGeometry& g, int jobs)
{
    std::size_t vertices = 0;
    for (const BulgePolyline& poly : g.polylines) vertices += poly.size();
    OutlineBox box = geometry_box(g);
    // With no vertices at all, the extent is written as zeros rather than taken from geometry_box.
    if (vertices == 0) box = {0, 0, 0, 0};
    const double min_x = box.min_x, max_x = box.max_x, min_y = box.min_y, max_y = box.max_y;
    // Reserves about 80 bytes a vertex, 120 an outline and 4096 for header and tables: 10 outlines
    // of 50 vertices reserve 500·80 + 10·120 + 4096 = 45 296 bytes.
    TagWriter w(static_cast<qsizetype>(vertices * 80 + g.polylines.size() * 120 + 4096));
    w.tag(0, "SECTION");
    w.tag(2, "HEADER");
    w.tag(9, "$ACADVER");
    w.tag(1, "AC1009");
    w.tag(9, "$INSBASE");
    point(w, 10, 0, 0);
    w.tag(9, "$EXTMIN");
    point(w, 10, min_x, min_y, COORD_DECIMALS);
    w.tag(9, "$EXTMAX");
    point(w, 10, max_x, max_y, COORD_DECIMALS);
    w.tag(0, "ENDSEC");

    w.tag(0, "SECTION");
    w.tag(2, "TABLES");
    table(w, "LTYPE", 1);
    w.tag(0, "LTYPE");
    w.tag(2, "CONTINUOUS");
    w.tag(70, 0);
    w.tag(3, "Solid line");
    w.tag(72, 65);
    w.tag(73, 0);
    w.real(40, 0, 1);
    w.tag(0, "ENDTAB");
    table(w, "LAYER", 1);
    w.tag(0, "LAYER");
    w.tag(2, "0");
    w.tag(70, 0);
    w.tag(62, 7);
    w.tag(6, "CONTINUOUS");
    w.tag(0, "ENDTAB");
    table(w, "STYLE", 1);
    w.tag(0, "STYLE");
    w.tag(2, "STANDARD");
    w.tag(70, 0);
    w.real(40, 0, 1);
    w.real(41, 1, 1);
    w.real(50, 0, 1);
    w.tag(71, 0);
    w.real(42, 2.5, 1);
    w.tag(3, "txt");
    w.tag(4, "");
    w.tag(0, "ENDTAB");
    w.tag(0, "ENDSEC");

    w.tag(0, "SECTION");
    w.tag(2, "BLOCKS");
    w.tag(0, "ENDSEC");

    w.tag(0, "SECTION");
    w.tag(2, "ENTITIES");
    // jobs and ENTITY_MIN_CHUNK decide how the outlines are split into ranges [b, e); each range
    // writes into its own TagWriter, so the workers share only the geometry, which they only read.
    const auto parts = in_chunks(g.polylines.size(), jobs, ENTITY_MIN_CHUNK, [&](std::size_t b, std::size_t e) {
        std::size_t n = 0;
        for (std::size_t i = b; i < e; ++i) n += g.polylines[i].size();
        TagWriter part(static_cast<qsizetype>(n * 80 + (e - b) * 120));
        for (std::size_t i = b; i < e; ++i) outline(part, g, i);
        return part.take_text();
    });
    // No entity here writes a handle, so the chunk texts join as they are, with nothing to
    // renumber.
    for (const QByteArray& part : parts) w.append_tags(part);
    w.tag(0, "ENDSEC");
    w.tag(0, "EOF");
    return w.take_text();
}

}  // namespace velmora
