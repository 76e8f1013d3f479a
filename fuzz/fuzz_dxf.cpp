// DXF reading: tags, the drawing, block expansion with spline flattening, and the spline
// converter, on any bytes.
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_geometry.h"
#include "dxf/spline_converter.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const velmora::dxf::ReadResult read = velmora::dxf::read_drawing(std::string_view(bytes.constData(), size));
    if (read.drawing) {
        std::size_t points = 0;
        velmora::dxf::for_each_primitive(
            *read.drawing, [&](const velmora::dxf::Primitive& p) { points += p.path.size() + p.extent.size(); }, 20000);
    }
    // The import's own path: read straight into shapes, walked with budgets, kinds left out named.
    const velmora::dxf::ShapesRead shapes = velmora::dxf::read_shapes(std::string_view(bytes.constData(), size), 20000);
    if (shapes.shapes) {
        std::size_t points = 0;
        (void)shapes.shapes->for_each_primitive([&](const velmora::dxf::Primitive& p) { points += p.path.size(); }, 20000);
        (void)velmora::dxf::skipped_list(shapes.shapes->skipped());
    }
    (void)velmora::dxf::convert_splines(bytes);
    return 0;
}
