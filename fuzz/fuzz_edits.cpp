// A corrections file for velmora-trace --edits, read and burnt into a small mask.
#include "corrections/edit_strokes_file.h"
#include "corrections/mask_edits.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const velmora::Outcome<std::vector<velmora::EditStroke>> read =
        velmora::parse_edit_strokes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (read && read->size() < 64) {
        const cv::Mat mask(48, 64, CV_8UC1, cv::Scalar(255));
        (void)velmora::apply_mask_edits(mask, velmora::mask_edits(velmora::view_strokes(*read, {}, 2.0), size % 2 == 0));
    }
    return 0;
}
