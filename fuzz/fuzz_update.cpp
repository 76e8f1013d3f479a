// The version document of the update check.
#include "common/product.h"
#include "update/update_info.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Every input is parsed as the vendor source's version document against the program's own version.
// The last flag follows the input's length parity, so both of its values are exercised.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const velmora::UpdateSource source = velmora::vendor_update_source();
    (void)velmora::parse_update_document(body, source, QString::fromUtf8(velmora::APP_VERSION), size % 2 == 0);
    return 0;
}
