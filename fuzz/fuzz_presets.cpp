// presets.json as the window and the command line read it, and the session record.
#include "fuzz_input_file.h"
#include "presets/presets_file.h"
#include "presets/session_record.h"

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
    (void)velmora::load_user_presets(velmora::fuzz::input_file(data, size, "presets.json"));
    (void)velmora::parse_session_state(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
