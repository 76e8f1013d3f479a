/*
 * Turns export geometry into the text of a DXF drawing. Every handle that more than one section
 * refers to is taken up front into a Handles record, so that tables, blocks, entities and objects
 * can name each other before those objects are written. The sections are written in a fixed order
 * into one TagWriter: CLASSES, TABLES, BLOCKS, ENTITIES, OBJECTS, then EOF. The entities are split
 * into chunks that are written on separate threads, each with a pre-reserved handle range, and
 * then appended in order. The header is written last, into its own writer, because it must name
 * the handle seed, which is known only at the end.
 */
#include "dxf/dxf_document.h"

#include "common/parallel_chunks.h"
#include "dxf/dxf_tag_writer.h"
#include "geometry/outline_shapes.h"

#include <QStringList>

namespace velmora {

namespace {

using dxf::TagWriter;

// Room kept in front of the tables for the header, which is written last.
constexpr qsizetype HEADER_ROOM = 1024;
// Fewer outlines than this are written on one thread.
constexpr std::size_t ENTITY_MIN_CHUNK = 2000;

// Holds the handles that more than one place refers to. dxf_document fills every field before any
// section is written, so that a table record can name its table as owner and a block record can
// name a layout that OBJECTS writes later.
struct Handles {
    QString vport_table, ltype_table, layer_table, style_table, view_table, ucs_table, appid_table, dimstyle_table,
        block_record_table;
    QString model_record, paper_record;
    QString root_dict, group_dict, layout_dict, model_layout, paper_layout;
};

// Opens a symbol table with owner "0". The count must equal the number of records written after
// it; for example, LTYPE passes 3 for its three records.
void table_head(TagWriter& w, const char* name, const QString& handle, int count)
{
    w.tag(0, "TABLE");
    w.tag(2, name);
    w.tag(5, handle);
    w.tag(330, "0");
    w.tag(100, "AcDbSymbolTable");
    w.tag(70, count);
}

// Each record takes a fresh handle from the writer, written under handle_code, which is 5 unless
// the caller passes another code (DIMSTYLE passes 105). The record names its table's handle as
// owner.
void record_head(TagWriter& w, const char* type, const QString& owner, const char* subclass, const QString& name,
                 int handle_code = 5)
{
    w.tag(0, type);
    w.tag(handle_code, w.new_handle());
    w.tag(330, owner);
    w.tag(100, "AcDbSymbolTableRecord");
    w.tag(100, subclass);
    w.tag(2, name);
    w.tag(70, 0);
}

// Writes x under `code` and y under `code + 10`, so code 10 gives tags 10 and 20. Only one decimal
// is kept, which fits the fixed values written through it here.
void point(TagWriter& w, int code, double x, double y)
{
    w.real(code, x, 1);
    w.real(code + 10, y, 1);
}

// Adds z under `code + 20`, so code 10 gives tags 10, 20 and 30.
void point3(TagWriter& w, int code, double x, double y, double z)
{
    point(w, code, x, y);
    w.real(code + 20, z, 1);
}

// The handle seed is passed in as text because it is known only after every other part has taken
// its handles.
void header(TagWriter& w, const QString& handseed)
{
    w.tag(0, "SECTION");
    w.tag(2, "HEADER");
    w.tag(9, "$ACADVER");
    w.tag(1, "AC1015");
    w.tag(9, "$DWGCODEPAGE");
    w.tag(3, "ANSI_1252");
    w.tag(9, "$INSBASE");
    point3(w, 10, 0, 0, 0);
    w.tag(9, "$HANDSEED");
    w.tag(5, handseed);
    w.tag(9, "$MEASUREMENT");
    w.tag(70, 1);
    w.tag(9, "$INSUNITS");
    w.tag(70, 4);
    w.tag(0, "ENDSEC");
}

// Every table names its own handle from `h` as owner of its records. The BLOCK_RECORD table links
// each space to its layout through the handles that objects() later uses for those layouts.
void tables(TagWriter& w, Handles& h)
{
    w.tag(0, "SECTION");
    w.tag(2, "TABLES");

    table_head(w, "VPORT", h.vport_table, 1);
    record_head(w, "VPORT", h.vport_table, "AcDbViewportTableRecord", QStringLiteral("*Active"));
    point(w, 10, 0, 0);
    point(w, 11, 1, 1);
    point(w, 12, 0, 0);
    point(w, 13, 0, 0);
    point(w, 14, 10, 10);
    point(w, 15, 10, 10);
    point3(w, 16, 0, 0, 1);
    point3(w, 17, 0, 0, 0);
    w.real(40, 1000, 1);
    w.real(41, 1.34, 2);
    w.real(42, 50, 1);
    w.real(43, 0, 1);
    w.real(44, 0, 1);
    w.real(50, 0, 1);
    w.real(51, 0, 1);
    w.tag(71, 0);
    w.tag(72, 1000);
    w.tag(73, 1);
    w.tag(74, 3);
    w.tag(75, 0);
    w.tag(76, 0);
    w.tag(77, 0);
    w.tag(78, 0);
    w.tag(0, "ENDTAB");

    table_head(w, "LTYPE", h.ltype_table, 3);
    // Three linetype records; only Continuous gets a description, and the other two get an empty
    // one.
    for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) {
        record_head(w, "LTYPE", h.ltype_table, "AcDbLinetypeTableRecord", QString::fromLatin1(name));
        w.tag(3, QString::fromLatin1(qstrcmp(name, "Continuous") == 0 ? "Solid line" : ""));
        w.tag(72, 65);
        w.tag(73, 0);
        w.real(40, 0, 1);
    }
    w.tag(0, "ENDTAB");

    table_head(w, "LAYER", h.layer_table, 1);
    record_head(w, "LAYER", h.layer_table, "AcDbLayerTableRecord", QStringLiteral("0"));
    w.tag(62, 7);
    w.tag(6, "Continuous");
    w.tag(370, -3);
    w.tag(390, "0");
    w.tag(0, "ENDTAB");

    table_head(w, "STYLE", h.style_table, 1);
    record_head(w, "STYLE", h.style_table, "AcDbTextStyleTableRecord", QStringLiteral("Standard"));
    w.real(40, 0, 1);
    w.real(41, 1, 1);
    w.real(50, 0, 1);
    w.tag(71, 0);
    w.real(42, 2.5, 1);
    w.tag(3, "txt");
    w.tag(4, "");
    w.tag(0, "ENDTAB");

    table_head(w, "VIEW", h.view_table, 0);
    w.tag(0, "ENDTAB");
    table_head(w, "UCS", h.ucs_table, 0);
    w.tag(0, "ENDTAB");

    table_head(w, "APPID", h.appid_table, 1);
    record_head(w, "APPID", h.appid_table, "AcDbRegAppTableRecord", QStringLiteral("ACAD"));
    w.tag(0, "ENDTAB");

    table_head(w, "DIMSTYLE", h.dimstyle_table, 1);
    w.tag(100, "AcDbDimStyleTable");
    // The DIMSTYLE record's handle goes under code 105 instead of 5.
    record_head(w, "DIMSTYLE", h.dimstyle_table, "AcDbDimStyleTableRecord", QStringLiteral("Standard"), 105);
    w.tag(0, "ENDTAB");

    table_head(w, "BLOCK_RECORD", h.block_record_table, 2);
    // Writes one pass for model space and one for paper space. Each record points under 340 at the
    // layout handle that objects() writes under the same name.
    for (const auto& [record, name, layout] : {std::tuple{h.model_record, "*Model_Space", h.model_layout},
                                               std::tuple{h.paper_record, "*Paper_Space", h.paper_layout}}) {
        w.tag(0, "BLOCK_RECORD");
        w.tag(5, record);
        w.tag(330, h.block_record_table);
        w.tag(100, "AcDbSymbolTableRecord");
        w.tag(100, "AcDbBlockTableRecord");
        w.tag(2, name);
        w.tag(340, layout);
    }
    w.tag(0, "ENDTAB");
    w.tag(0, "ENDSEC");
}

// Writes an empty BLOCK and ENDBLK pair for each space, each part with a fresh handle and owned by
// that space's block record. Only the paper-space pair carries 67 = 1, the tag the reader takes as
// paper space.
void blocks(TagWriter& w, const Handles& h)
{
    w.tag(0, "SECTION");
    w.tag(2, "BLOCKS");
    for (const auto& [record, name, paper] : {std::tuple{h.model_record, "*Model_Space", false},
                                              std::tuple{h.paper_record, "*Paper_Space", true}}) {
        w.tag(0, "BLOCK");
        w.tag(5, w.new_handle());
        w.tag(330, record);
        w.tag(100, "AcDbEntity");
        if (paper) w.tag(67, 1);
        w.tag(8, "0");
        w.tag(100, "AcDbBlockBegin");
        w.tag(2, name);
        w.tag(70, 0);
        point3(w, 10, 0, 0, 0);
        w.tag(3, name);
        w.tag(1, "");
        w.tag(0, "ENDBLK");
        w.tag(5, w.new_handle());
        w.tag(330, record);
        w.tag(100, "AcDbEntity");
        if (paper) w.tag(67, 1);
        w.tag(8, "0");
        w.tag(100, "AcDbBlockEnd");
    }
    w.tag(0, "ENDSEC");
}

// Writes the vertex count under 90 and a closed flag under 70, then the coordinates of each
// vertex. A bulge is written only when it is non-zero and belongs to an edge that exists; for
// example, an open path of 3 vertices has shaped = 2, so a bulge on its last vertex is dropped.
void polyline_entity(TagWriter& w, const Handles& h, const BulgePolyline& poly, bool closed)
{
    w.tag(0, "LWPOLYLINE");
    w.new_handle_tag(5);
    // The owner is the model-space block record, so every outline lands in model space.
    w.tag(330, h.model_record);
    w.tag(100, "AcDbEntity");
    w.tag(8, "0");
    w.tag(62, 7);
    w.tag(100, "AcDbPolyline");
    w.tag(90, static_cast<int>(poly.size()));
    w.tag(70, closed ? 1 : 0);
    // An open path's last bulge shapes no edge, so it is left out.
    const std::size_t shaped = closed ? poly.size() : poly.size() - 1;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const BulgeVertex& v = poly[i];
        w.real(10, v.x, COORD_DECIMALS);
        w.real(20, v.y, COORD_DECIMALS);
        if (v.bulge != 0 && i < shaped) w.real(42, v.bulge, BULGE_DECIMALS);
    }
}

// Plasma tables run their hole routines on CIRCLE entities, and CAM programs place lead-ins and
// pierces by them.
void circle_entity(TagWriter& w, const Handles& h, const CircleOutline& c)
{
    w.tag(0, "CIRCLE");
    w.new_handle_tag(5);
    w.tag(330, h.model_record);
    w.tag(100, "AcDbEntity");
    w.tag(8, "0");
    w.tag(62, 7);
    w.tag(100, "AcDbCircle");
    // The centre is written with z = 0, and the radius with the same precision as the coordinates.
    w.real(10, c.cx, COORD_DECIMALS);
    w.real(20, c.cy, COORD_DECIMALS);
    w.real(30, 0, 1);
    w.real(40, c.r, COORD_DECIMALS);
}

// written_circle decides for outline i whether a circle is written; otherwise the polyline is
// written, closed when closes() says so for its shape.
void outline_entity(TagWriter& w, const Handles& h, const ExportGeometry& g, std::size_t i)
{
    if (const std::optional<CircleOutline> c = written_circle(g, i)) circle_entity(w, h, *c);
    else polyline_entity(w, h, g.polylines[i], closes(g.shape(i)));
}

// The handles are reserved from the main writer before the threads start. Each chunk's writer
// starts numbering at first + b, so outline i gets handle first + i however the work is split.
void entities(TagWriter& w, const Handles& h, const ExportGeometry& g, int jobs)
{
    w.tag(0, "SECTION");
    w.tag(2, "ENTITIES");
    // One handle per outline, given out in order before the outlines are written in parts.
    const std::uint64_t first = w.take_handles(g.polylines.size());
    const auto parts = in_chunks(g.polylines.size(), jobs, ENTITY_MIN_CHUNK, [&](std::size_t b, std::size_t e) {
        std::size_t vertices = 0;
        for (std::size_t i = b; i < e; ++i) vertices += g.polylines[i].size();
        // The capacity is estimated from this chunk alone; for example, 100 outlines of 10
        // vertices give 1000 × 56 + 100 × 160 = 72000 bytes.
        TagWriter part(static_cast<qsizetype>(vertices * 56 + (e - b) * 160), 0, first + b);
        for (std::size_t i = b; i < e; ++i) outline_entity(part, h, g, i);
        return part.take_text();
    });
    // The parts are appended in the order in_chunks returns them, which keeps the outlines in
    // geometry order.
    for (const QByteArray& part : parts) w.append_tags(part);
    w.tag(0, "ENDSEC");
}

// Writes a LAYOUT object with fixed plot settings. It is owned by the layout dictionary, `order`
// is its tab position (0 for Model, 1 for Layout1), and the final 330 tag names the block record
// of its space.
void layout(TagWriter& w, const QString& handle, const QString& owner, const char* name, int order,
            const QString& record)
{
    w.tag(0, "LAYOUT");
    w.tag(5, handle);
    w.tag(330, owner);
    w.tag(100, "AcDbPlotSettings");
    w.tag(1, "");
    w.tag(2, "none_device");
    w.tag(4, "");
    w.tag(6, "");
    for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49}) w.real(code, 0, 1);
    w.real(140, 0, 1);
    w.real(141, 0, 1);
    w.real(142, 1, 1);
    w.real(143, 1, 1);
    w.tag(70, 688);
    w.tag(72, 0);
    w.tag(73, 0);
    w.tag(74, 5);
    w.tag(7, "");
    w.tag(75, 16);
    w.real(147, 1, 1);
    w.real(148, 0, 1);
    w.real(149, 0, 1);
    w.tag(100, "AcDbLayout");
    w.tag(1, name);
    w.tag(70, 1);
    w.tag(71, order);
    point(w, 10, 0, 0);
    point(w, 11, 420, 297);
    point3(w, 12, 0, 0, 0);
    point3(w, 14, 0, 0, 0);
    point3(w, 15, 0, 0, 0);
    w.real(146, 0, 1);
    point3(w, 13, 0, 0, 0);
    point3(w, 16, 1, 0, 0);
    point3(w, 17, 0, 1, 0);
    w.tag(76, 0);
    w.tag(330, record);
}

// Writes a root dictionary that names the group and layout dictionaries, an empty group
// dictionary, a layout dictionary that maps both layout names to their handles, and then the two
// layouts. Each handle must match the one the BLOCK_RECORD table already pointed to.
void objects(TagWriter& w, const Handles& h)
{
    w.tag(0, "SECTION");
    w.tag(2, "OBJECTS");
    w.tag(0, "DICTIONARY");
    w.tag(5, h.root_dict);
    w.tag(330, "0");
    w.tag(100, "AcDbDictionary");
    w.tag(281, 1);
    w.tag(3, "ACAD_GROUP");
    w.tag(350, h.group_dict);
    w.tag(3, "ACAD_LAYOUT");
    w.tag(350, h.layout_dict);

    w.tag(0, "DICTIONARY");
    w.tag(5, h.group_dict);
    w.tag(330, h.root_dict);
    w.tag(100, "AcDbDictionary");
    w.tag(281, 1);

    w.tag(0, "DICTIONARY");
    w.tag(5, h.layout_dict);
    w.tag(330, h.root_dict);
    w.tag(100, "AcDbDictionary");
    w.tag(281, 1);
    w.tag(3, "Layout1");
    w.tag(350, h.paper_layout);
    w.tag(3, "Model");
    w.tag(350, h.model_layout);

    layout(w, h.model_layout, h.layout_dict, "Model", 0, h.model_record);
    layout(w, h.paper_layout, h.layout_dict, "Layout1", 1, h.paper_record);
    w.tag(0, "ENDSEC");
}

}  // namespace

// Reserves room first. For example, 2 outlines with 100 vertices in all give 100 × 56 + 2 × 160 +
// 16384 = 22304 bytes; the extra 16384 covers the fixed tables and objects.
QByteArray dxf_document(const ExportGeometry& geometry, int jobs)
{
    std::size_t vertices = 0;
    for (const BulgePolyline& poly : geometry.polylines) vertices += poly.size();
    // About 50 bytes per vertex and 150 per outline; guessing high saves copying a large buffer.
    TagWriter w(static_cast<qsizetype>(vertices * 56 + geometry.polylines.size() * 160 + 16384), HEADER_ROOM);
    Handles h;
    // The shared handles are taken first, in this fixed order. Reordering the list changes every
    // handle in the output, so that equal geometry gives equal files.
    for (QString* handle : {&h.vport_table, &h.ltype_table, &h.layer_table, &h.style_table, &h.view_table, &h.ucs_table,
                            &h.appid_table, &h.dimstyle_table, &h.block_record_table, &h.model_record, &h.paper_record,
                            &h.root_dict, &h.group_dict, &h.layout_dict, &h.model_layout, &h.paper_layout})
        *handle = w.new_handle();

    // The CLASSES section is written empty.
    w.tag(0, "SECTION");
    w.tag(2, "CLASSES");
    w.tag(0, "ENDSEC");
    tables(w, h);
    blocks(w, h);
    entities(w, h, geometry, jobs);
    objects(w, h);
    w.tag(0, "EOF");

    // The header comes first in the file but names the handle seed, known only now.
    TagWriter head;
    // The header goes into a separate writer once EOF has been written, and its text is handed to
    // take_text; this is the only point at which the main writer's handle seed is final.
    header(head, w.handseed());
    return w.take_text(head.take_text());
}

}  // namespace velmora
