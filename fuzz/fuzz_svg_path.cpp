// The reader of potrace's SVG path data.
#include "vectorize/svg_path_reader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)velmora::parse_path_data(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
