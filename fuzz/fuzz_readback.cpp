// The checked export's readers of our own files as they may stand on the disk after someone else
// had them: SVG paths and circles, and HPGL.
#include "export/hpgl_reader.h"
#include "export/svg_outline_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)velmora::read_svg_outlines(text);
    (void)velmora::read_hpgl(text);
    return 0;
}
