// The picture and PDF decoder, all formats, through the functions the import uses.
#include "fuzz_input_file.h"
#include "import/picture_decoder.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A PDF is chosen by its name, a picture by its content: the bytes go both ways by their start.
    const bool pdf = size >= 4 && data[0] == '%' && data[1] == 'P';
    // A page that renders slowly is given up after a second rather than the import's eight, so
    // that a few such inputs do not hold the run up (the time limit's path is the same).
    if (pdf) (void)velmora::decode_pdf_first_page(velmora::fuzz::input_file(data, size, "input.pdf"), 36.0, 1000, qint64(1) << 20);
    // Pictures and pages up to a million pixels: every path of the decoder, the refusal of larger ones
    // included, without the seconds a 36-byte GIF of a 74-million-pixel canvas costs under the
    // sanitizers (at the import's own limit the run managed 30–400 inputs a second).
    else (void)velmora::decode_picture(velmora::fuzz::input_file(data, size, "input"), qint64(1) << 20);
    return 0;
}
