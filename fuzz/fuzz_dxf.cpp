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
    const velmora::Outcome<velmora::dxf::Drawing> read = velmora::dxf::read_drawing(std::string_view(bytes.constData(), size));
    if (read) {
        std::size_t points = 0;
        (void)velmora::dxf::for_each_primitive(
            *read, [&](const velmora::dxf::Primitive& p) { points += p.path.size() + p.extent.size(); }, 20000);
    }
    // The import's own path: read straight into shapes, walked with budgets, kinds left out named.
    const velmora::Outcome<velmora::dxf::DrawingShapes> shapes = velmora::dxf::read_shapes(std::string_view(bytes.constData(), size), 20000);
    if (shapes) {
        std::size_t points = 0;
        (void)shapes->for_each_primitive([&](const velmora::dxf::Primitive& p) { points += p.path.size(); }, 20000);
        (void)velmora::dxf::skipped_list(shapes->skipped());
    }
    (void)velmora::dxf::convert_splines(bytes);
    return 0;
}
